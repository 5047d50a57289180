/*
 * Turns a list of rows into a painted two-column grid and turns presses and keys into requests to
 * the owner. A press is mapped from pixels to a row, made current, then passed to Activate, which
 * Enter and F2 also reach. Drawing, hit testing and the rectangles handed to the owner share the
 * row height, the column split and the top row kept by ScrolledRows, so a change to one must be
 * matched in the others. Handlers may replace the rows while running, so indexes are checked again
 * afterwards.
 */
#include "platform/control/PropertyGrid.h"

#include "platform/gdi/SysColors.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <climits>

namespace tavelo::platform::control {

namespace {

constexpr int Swatch = 14;    // pixels: the colour box before a colour value
constexpr int MarkWidth = 16; // pixels: the "..." box at the right of a value

bool Inside(const gdi::RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

PropertyGrid::PropertyGrid() : ScrolledRows("PropertyGrid", true) {
    setBackColor(0x80000000u | gdi::COLOR_WINDOW);
    OnPaint = [this](gdi::HDC dc, int w, int h) { Draw(dc, w, h); };
    OnPress = [this](int x, int y) { Press(x, y); };
}

// Resets current_ directly instead of through setCurrent, so replacing the rows raises no
// OnSelect. OnScroll can still fire if a shorter list forces the top row up.
void PropertyGrid::setRows(std::vector<GridRow> rows) {
    rows_ = std::move(rows);
    current_ = -1;
    setTopIndex(TopIndex()); // where it still fits
    Invalidate();
}

int PropertyGrid::RowCount() const noexcept {
    return static_cast<int>(std::min<std::size_t>(rows_.size(), INT_MAX));
}

int PropertyGrid::RowHeight() {
    return LineHeight() + 2;
}

// 45 percent of the width but at least 40 pixels: a 200 pixel grid gives 90, a 60 pixel one gives
// 40 rather than 27.
int PropertyGrid::NameWidth() const noexcept {
    return std::max(40, PixelWidth() * 9 / 20);
}

// OnSelect fires last, when the new row is stored and scrolled into view, so a handler can ask for
// its rectangle. Setting the row that is already current does nothing, not even scroll.
void PropertyGrid::setCurrent(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) row = -1;
    if (row == current_) return;
    current_ = row;
    ShowRow(current_);
    Invalidate();
    Fire(OnSelect);
}

gdi::RECT PropertyGrid::RowRect(int row) {
    const int top = TopIndex();
    if (row < top || row >= static_cast<int>(rows_.size()) || row - top >= VisibleRows()) return {};
    // The 1 skips the frame. With rows 18 pixels high and top row 3, row 5 spans y 37 to 55.
    const int y = 1 + (row - top) * RowHeight();
    return gdi::RECT{1, y, RowsRight(), y + RowHeight()};
}

gdi::RECT PropertyGrid::ValueRect(int row) {
    gdi::RECT r = RowRect(row);
    // An out-of-view row keeps its empty rectangle; moving its left edge would break that.
    if (r.right > r.left) r.left = NameWidth() + 1;
    return r;
}

void PropertyGrid::Press(int x, int y) {
    if (y < 1) return;
    const int row = TopIndex() + (y - 1) / RowHeight();
    if (row >= static_cast<int>(rows_.size())) return;
    setCurrent(row);
    // OnSelect may have replaced the rows by now, so Activate checks the index afresh.
    Activate(row, Inside(ValueRect(row), x, y));
}

void PropertyGrid::Activate(int row, bool onValue) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // The owner places its editor over the row: a row scrolled away comes back first.
    ShowRow(row);
    if (row >= static_cast<int>(rows_.size())) return; // the owner replaced the rows meanwhile
    // The header test comes first, so a press anywhere on a header toggles it, while a press on a
    // property's name only selects the row.
    if (rows_[static_cast<std::size_t>(row)].header)
        Fire(OnToggle, row);
    else if (onValue)
        Fire(OnEdit, row);
}

void PropertyGrid::DefaultKeyDown(int KeyCode, int Shift) {
    // Movement keys are tried first. With no current row, Enter and F2 do nothing, because
    // Activate rejects -1.
    if (const auto row =
            RowAfterKey(KeyCode, current_, static_cast<int>(rows_.size()), VisibleRows()))
        setCurrent(*row);
    else if (KeyCode == ui::VK_RETURN || KeyCode == ui::VK_F1 + 1) // Enter or F2
        Activate(current_, true);
    else
        PaintedBox::DefaultKeyDown(KeyCode, Shift);
}

void PropertyGrid::Draw(gdi::HDC dc, int width, int h) {
    const std::uint32_t face = gdi::GetSysColor(gdi::COLOR_BTNFACE);
    const std::uint32_t text = gdi::GetSysColor(gdi::COLOR_WINDOWTEXT);
    const int line = RowHeight(), split = NameWidth(), w = RowsRight() + 1;
    // Only rows that fit whole are drawn: at height 100 and 18 pixels a row, the fifth ends at 91
    // and a sixth would end at 109, past 99.
    for (int row = TopIndex(), y = 1; row < static_cast<int>(rows_.size()) && y + line <= h - 1;
         ++row, y += line) {
        const GridRow& r = rows_[static_cast<std::size_t>(row)];
        const bool current = row == current_;
        if (r.header) {
            gdi::FillBox(dc, 1, y, w - 2, y + line - 1, face);
            DrawLabel(dc, (r.folded ? "+ " : "- ") + r.name, gdi::RECT{4, y, w - 2, y + line},
                      gdi::GetSysColor(current ? gdi::COLOR_HIGHLIGHT : gdi::COLOR_BTNTEXT));
            // Skips the column line below, so a header runs across both columns.
            continue;
        }
        if (current)
            gdi::FillBox(dc, 1, y, split - 1, y + line - 2, gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
        DrawLabel(dc, r.name, gdi::RECT{12, y, split - 2, y + line - 1},
                  current ? gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT) : text);
        int x = split + 4;
        if (r.swatch) {
            const int top = y + (line - Swatch) / 2;
            gdi::FillBox(dc, x, top, x + Swatch - 1, top + Swatch - 2,
                         gdi::ResolveColor(*r.swatch));
            gdi::DrawBox(dc, x, top, x + Swatch - 1, top + Swatch - 2, text);
            // Moves the text past the box: with the split at 90, the value starts at 112 instead
            // of 94.
            x += Swatch + 4;
        }
        // Ends the text early only where the mark is drawn, so the two don't overlap.
        const int right = current && r.dialog ? w - 2 - MarkWidth : w - 2;
        DrawLabel(dc, r.value, gdi::RECT{x, y, right, y + line - 1},
                  r.readOnly ? gdi::GetSysColor(gdi::COLOR_GRAYTEXT) : text);
        if (current && r.dialog) {
            gdi::FillBox(dc, right, y + 1, w - 3, y + line - 3, face);
            gdi::DrawBox(dc, right, y + 1, w - 3, y + line - 3,
                         gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
            DrawLabel(dc, "...", gdi::RECT{right, y, w - 2, y + line - 2},
                      gdi::GetSysColor(gdi::COLOR_BTNTEXT), gdi::DT_CENTER);
        }
        gdi::DrawLine(dc, 1, y + line - 1, w - 2, y + line - 1, face);
        gdi::DrawLine(dc, split, y, split, y + line - 1, face);
    }
    DrawScrollBar(dc);
    // Uses the full width, not w, which stops short of the scroll bar.
    gdi::DrawBox(dc, 0, 0, width - 1, h - 1, gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
}

} // namespace tavelo::platform::control
