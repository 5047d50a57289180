#pragma once
// Inside the ui layer: small helpers the constituent controls share for drawing text.
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"

#include <string>

namespace tavelo::platform::ui {

// Selects a font into a context for the scope.
class FontScope {
  public:
    FontScope(gdi::HDC dc, const gdi::StdFont& font)
        : dc_(dc), old_(gdi::SelectObject(dc, font.Handle())) {}
    ~FontScope() {
        if (old_) gdi::SelectObject(dc_, old_);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

  private:
    gdi::HDC dc_;
    gdi::HGDIOBJ old_;
};

// Draws text in a rectangle with DrawTextExA in a colour (an OLE colour), transparently.
void DrawCaption(gdi::HDC dc, const gdi::StdFont& font, const std::string& text, gdi::RECT rect,
                 gdi::UINT format, std::uint32_t colour);

} // namespace tavelo::platform::ui
