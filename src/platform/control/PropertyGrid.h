#pragma once
// A two-column grid of name/value rows, the way a property browser lists properties: group
// headers across both columns, a current row (mouse and arrow keys), read-only values in
// grey, a colour swatch before a colour value and a "..." mark on the current row when its
// value is edited in a dialog. A press on a value, or Enter or F2, asks the owner to edit the
// current row (OnEdit); a press on a header, or Enter on one, asks it to fold or unfold the
// group (OnToggle). The wheel and a scroll bar scroll it (ScrolledRows) without moving the
// current row. The grid only shows: what the rows say is the owner's to decide.
#include "platform/control/PageWidgets.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavelo::platform::control {

struct GridRow {
    std::string name;
    std::string value;
    bool header = false; // a group caption across both columns
    bool folded = false; // of a header: the group's rows are hidden
    bool readOnly = false;
    bool dialog = false;                 // edited through a dialog
    std::optional<std::uint32_t> swatch; // OLE colour drawn before the value
};

class PropertyGrid : public ScrolledRows {
  public:
    PropertyGrid();
    const std::vector<GridRow>& Rows() const noexcept { return rows_; }
    // Replaces the rows; no row is current afterwards, the scroll position stays where it
    // still fits.
    void setRows(std::vector<GridRow> rows);
    // -1 for none.
    int Current() const noexcept { return current_; }
    // Outside the rows: none. Keeps the row in view; raises OnSelect when it changes.
    void setCurrent(int row);
    int RowHeight();
    // The name column's width in client pixels.
    int NameWidth() const noexcept;
    // Client-pixel rectangles of a row and of its value cell; empty when out of view.
    gdi::RECT RowRect(int row);
    gdi::RECT ValueRect(int row);

    std::function<void()> OnSelect;
    std::function<void(int row)> OnEdit;
    std::function<void(int row)> OnToggle;

  protected:
    void DefaultKeyDown(int KeyCode, int Shift) override;
    // A quick second press is a press again: it opens the editor the first one closed.
    bool WantsDoubleClicks() const noexcept override { return false; }
    int RowCount() const noexcept override;
    int RowPixels() override { return RowHeight(); }

  private:
    void Draw(gdi::HDC dc, int w, int h);
    void Press(int x, int y);
    void Activate(int row, bool onValue);
    std::vector<GridRow> rows_;
    int current_ = -1;
};

} // namespace tavelo::platform::control
