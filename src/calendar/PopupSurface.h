#pragma once
// The handful of drawing operations the calendar popup draws with, over a device context:
// clear, fill and outline a rectangle (both corners included), a line (end point left out),
// text at a point with a transparent background, and text measuring in the current font.
// Colours are OLE colours, resolved by the drawing layer. The font is the popup font: the
// attributes copied from the DateBox's font, with a bold switch on top. Both faces (as copied,
// and made bold) are kept ready, so switching bold inside a drawing costs nothing.
#include "platform/automation/OleColor.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"

#include <string_view>

namespace tavelo::calendar {

using platform::automation::OLE_COLOR;

class PopupFont {
  public:
    // Copies Bold, Charset, Italic, Name, Size, Strikethrough, Underline and Weight; the bold
    // switch goes back to the copied font's own Bold.
    void CopyFrom(const platform::gdi::StdFont& font);
    const platform::gdi::StdFont& Copied() const noexcept { return copied_; }
    bool Bold() const noexcept { return bold_; }
    void setBold(bool bold) noexcept { bold_ = bold; }
    // The face in effect: the copied one when the switch equals its Bold, else the bold one.
    platform::gdi::HFONT Handle() const;

  private:
    platform::gdi::StdFont copied_;
    platform::gdi::StdFont emboldened_;
    bool bold_ = false;
    bool ready_ = false;
};

class PopupSurface {
  public:
    PopupSurface(platform::gdi::HDC dc, const PopupFont& font) : dc_(dc), font_(font) {}

    void Clear(OLE_COLOR colour);
    void FillBox(int x1, int y1, int x2, int y2, OLE_COLOR colour);
    void Box(int x1, int y1, int x2, int y2, OLE_COLOR colour);
    void Line(int x1, int y1, int x2, int y2, OLE_COLOR colour);
    // Text in the system code page, its cell's top-left corner at (x, y).
    void Text(int x, int y, std::string_view text, OLE_COLOR colour);
    // Measured in the popup font as it stands (bold switch included), in pixels.
    double TextWidth(std::string_view text);
    double TextHeight(std::string_view text);

  private:
    void SelectFont();
    platform::gdi::HDC dc_;
    const PopupFont& font_;
};

} // namespace tavelo::calendar
