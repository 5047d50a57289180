#pragma once
// Small owner-drawn controls the property dialog and the standard pages are made of: a box
// that paints through a callback and reports presses in client pixels, the scrolling box that
// lists are made of, a one-column list with a selection (mouse and arrow keys), a row of tabs,
// and a grid of colour swatches.
// Each raises OnSelect when the user changes its selection; setting it from code does too,
// like the constituent controls whose values raise their notification either way. Beside
// them, the modal message in which a dialog shows a runtime error.
#include "platform/automation/RuntimeError.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavelo::platform::control {

// A new control on `parent`, named and placed in the parent's units.
template <class T>
T& PlaceOn(ui::Window& parent, std::string name, double left, double top, double width,
           double height) {
    T& c = parent.Add<T>();
    c.setName(std::move(name));
    c.Move(left, top, width, height);
    return c;
}

// A label with its caption, placed the same way.
ui::Label& PlaceLabel(ui::Window& parent, std::string name, std::string caption, double left,
                      double top, double width, double height);

// Sizes a form so that its client area is width x height twips.
void SizeClientArea(ui::Form& form, double left, double top, double width, double height);

// "Run-time error '13':" and the error's text, as a dialog shows a failed property edit.
std::string RuntimeErrorMessage(const automation::RuntimeError& error);
// A modal message with an OK button near `owner` (Enter, Escape or OK close it); returns
// when it closes.
void ShowMessageBox(const ui::Form& owner, const std::string& caption, const std::string& text);

// The row a navigation key (arrows, Page Up and Down, Home, End) moves a list's current row
// to, among `count` rows with `page` of them in view; nullopt for any other key.
std::optional<int> RowAfterKey(int KeyCode, int current, int count, int page) noexcept;
// The first row a list shows so that `row` (-1: none) is in view with `page` rows showing,
// scrolling from `top` as little as it can.
int TopToShow(int row, int top, int page) noexcept;

class PaintedBox : public ui::Control {
  public:
    explicit PaintedBox(std::string className = "PaintedBox", bool takesFocus = false);
    // Paints the client area (w x h pixels); nothing drawn stays between paints.
    std::function<void(gdi::HDC dc, int w, int h)> OnPaint;
    // A left press at client pixel (x, y).
    std::function<void(int x, int y)> OnPress;

    bool CanTakeFocus() const noexcept override { return takesFocus_; }
    void Paint(gdi::HDC dc) override;
    // The height of a line of text in the control's font, in pixels (a list's row).
    int LineHeight();

  protected:
    void DefaultMouseDown(int Button, int Shift, int x, int y) override;
    // Text in the control's font, in one line inside `r`.
    void DrawLabel(gdi::HDC dc, const std::string& text, gdi::RECT r, std::uint32_t rgb,
                   gdi::UINT align = gdi::DT_LEFT);

  private:
    bool takesFocus_;
};

// A painted box that shows rows of one height from TopIndex() down. The wheel scrolls it by
// WheelRows rows a notch; while the rows do not all fit, a slim scroll bar inside its right
// edge shows which part is in view (the thumb's length is the share of the rows shown), a press
// above or below the thumb scrolls by a page and dragging the thumb scrolls along; the bar
// neither takes the focus nor selects. When the rows all fit the wheel passes on to the
// container. OnScroll follows every change of the top row,
// whatever moved it (wheel, bar, keys or code).
class ScrolledRows : public PaintedBox {
  public:
    static constexpr int WheelRows = 3;
    static constexpr int BarWidth = 10; // pixels, inside the frame

    int TopIndex() const noexcept { return top_; }
    // Clamped so that the rows fill the view down to the last one.
    void setTopIndex(int top);
    // The rows the view holds whole (at least 1).
    int VisibleRows();
    // Client-pixel rectangles of the bar and of its thumb; empty while the bar is not shown.
    gdi::RECT ScrollBarRect();
    gdi::RECT ThumbRect();
    std::function<void()> OnScroll;

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    ScrolledRows(std::string className, bool takesFocus);
    virtual int RowCount() const noexcept = 0;
    virtual int RowPixels() = 0;
    // Where the rows end on the right (client pixels, exclusive): short of the bar when shown.
    int RowsRight();
    // Scrolls as little as it can to bring `row` (-1: none) into view.
    void ShowRow(int row);
    void DrawScrollBar(gdi::HDC dc);

    bool DefaultMouseWheel(int Delta, int Shift, int x, int y) override;
    void DefaultMouseMove(int Button, int Shift, int x, int y) override;
    void DefaultMouseUp(int Button, int Shift, int x, int y) override;

  private:
    bool BarShown();
    void PressBar(int y);
    int top_ = 0;
    int grab_ = -1;     // while the thumb is dragged: the pixel of it that was pressed
    int wheelRest_ = 0; // a part of a notch not scrolled yet (wheels finer than a notch)
};

class ItemList : public ScrolledRows {
  public:
    ItemList();
    const std::vector<std::string>& Items() const noexcept { return items_; }
    void setItems(std::vector<std::string> items); // clears the selection
    // -1 for none.
    int ListIndex() const noexcept { return index_; }
    void setListIndex(int index); // outside the items: none
    std::string Text() const;     // the selected item, "" for none
    // Selects the first item equal to `text` (any ASCII case); false when there is none.
    bool Select(const std::string& text);
    std::function<void()> OnSelect;

  protected:
    void DefaultKeyDown(int KeyCode, int Shift) override;
    int RowCount() const noexcept override;
    int RowPixels() override { return LineHeight(); }

  private:
    void Draw(gdi::HDC dc, int w, int h);
    std::vector<std::string> items_;
    int index_ = -1;
};

class TabStrip : public PaintedBox {
  public:
    TabStrip();
    void setCaptions(std::vector<std::string> captions);
    const std::vector<std::string>& Captions() const noexcept { return captions_; }
    int Current() const noexcept { return current_; }
    void setCurrent(int index); // raises OnSelect when it changes
    // The tab's rectangle in client pixels (for tests and hit-testing).
    gdi::RECT TabRect(int index);
    std::function<void()> OnSelect;

  private:
    void Draw(gdi::HDC dc, int w, int h);
    std::vector<std::string> captions_;
    int current_ = 0;
};

class ColorGrid : public PaintedBox {
  public:
    static constexpr int Columns = 8, Rows = 6;
    ColorGrid();
    // The swatch colours, RGB (red in the low byte), left to right, top to bottom.
    static const std::vector<std::uint32_t>& Palette();
    // The swatch's rectangle in client pixels.
    gdi::RECT SwatchRect(int index) const noexcept;
    // The colour picked last, -1 before any.
    std::int64_t Picked() const noexcept { return picked_; }
    std::function<void(std::uint32_t rgb)> OnPick;

  private:
    std::int64_t picked_ = -1;
};

} // namespace tavelo::platform::control
