// The scrolling of row lists: top row, wheel and the slim scroll bar.
#include "platform/control/PageWidgets.h"

#include "platform/gdi/SysColors.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstdint>

namespace tavelo::platform::control {

namespace {

constexpr int MinThumb = 8; // pixels: a thumb stays big enough to grab

bool Inside(const gdi::RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

ScrolledRows::ScrolledRows(std::string className, bool takesFocus)
    : PaintedBox(std::move(className), takesFocus) {}

int ScrolledRows::VisibleRows() {
    return std::max(1, (PixelHeight() - 2) / std::max(1, RowPixels()));
}

void ScrolledRows::setTopIndex(int top) {
    top = std::clamp(top, 0, std::max(0, RowCount() - VisibleRows()));
    if (top == top_) return;
    top_ = top;
    Invalidate();
    Fire(OnScroll);
}

void ScrolledRows::ShowRow(int row) {
    setTopIndex(TopToShow(row, top_, VisibleRows()));
}

bool ScrolledRows::BarShown() {
    // A box too small to hold a bar beside some text, or a thumb, goes without one.
    return RowCount() > VisibleRows() && PixelWidth() >= 3 * BarWidth &&
           PixelHeight() - 2 >= MinThumb;
}

int ScrolledRows::RowsRight() {
    return PixelWidth() - 1 - (BarShown() ? BarWidth : 0);
}

gdi::RECT ScrolledRows::ScrollBarRect() {
    if (!BarShown()) return {};
    return gdi::RECT{PixelWidth() - 1 - BarWidth, 1, PixelWidth() - 1, PixelHeight() - 1};
}

gdi::RECT ScrolledRows::ThumbRect() {
    const gdi::RECT bar = ScrollBarRect();
    if (bar.bottom <= bar.top) return {};
    // 64-bit products: the track's pixels times a row count.
    const std::int64_t track = bar.bottom - bar.top, count = RowCount(), page = VisibleRows();
    const std::int64_t length = std::clamp<std::int64_t>(track * page / count, MinThumb, track);
    const std::int64_t range = count - page;
    const std::int64_t at = std::clamp<std::int64_t>(top_, 0, range);
    const int top = bar.top + static_cast<int>((track - length) * at / range);
    return gdi::RECT{bar.left, top, bar.right, top + static_cast<int>(length)};
}

void ScrolledRows::DrawScrollBar(gdi::HDC dc) {
    const gdi::RECT bar = ScrollBarRect();
    if (bar.bottom <= bar.top) return;
    gdi::FillBox(dc, bar.left, bar.top, bar.right - 1, bar.bottom - 1,
                 gdi::GetSysColor(gdi::COLOR_SCROLLBAR));
    const gdi::RECT thumb = ThumbRect();
    gdi::FillBox(dc, thumb.left + 1, thumb.top, thumb.right - 2, thumb.bottom - 1,
                 gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
}

ui::LRESULT ScrolledRows::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The bar works the view, not the rows: a press on it leaves the focus where it is (an
    // editor keeps its typing), selects nothing, and a quick second one is no double click.
    if ((msg == ui::WM_LBUTTONDOWN || msg == ui::WM_LBUTTONDBLCLK) &&
        Inside(ScrollBarRect(), ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam))) {
        PressBar(ui::GET_Y_LPARAM(lParam));
        return 0;
    }
    return PaintedBox::WindowProc(msg, wParam, lParam);
}

void ScrolledRows::PressBar(int y) {
    const gdi::RECT thumb = ThumbRect();
    if (y < thumb.top)
        setTopIndex(top_ - VisibleRows());
    else if (y >= thumb.bottom)
        setTopIndex(top_ + VisibleRows());
    else
        grab_ = y - thumb.top;
}

bool ScrolledRows::DefaultMouseWheel(int Delta, int, int, int) {
    if (RowCount() <= VisibleRows()) return false;
    // WheelRows rows per notch; what a fine wheel turns short of a row waits for the next turn.
    constexpr int perRow = ui::WHEEL_DELTA / WheelRows;
    const std::int64_t turned = static_cast<std::int64_t>(wheelRest_) + Delta;
    const std::int64_t rows = turned / perRow;
    wheelRest_ = static_cast<int>(turned - rows * perRow);
    // Away from the user scrolls up.
    const std::int64_t top = std::clamp<std::int64_t>(top_ - rows, 0, RowCount());
    setTopIndex(static_cast<int>(top));
    return true;
}

void ScrolledRows::DefaultMouseMove(int Button, int Shift, int x, int y) {
    PaintedBox::DefaultMouseMove(Button, Shift, x, y);
    if (grab_ < 0) return;
    if (!(Button & ui::vbLeftButton)) {
        grab_ = -1; // the release went elsewhere
        return;
    }
    const gdi::RECT bar = ScrollBarRect(), thumb = ThumbRect();
    const std::int64_t free = (bar.bottom - bar.top) - (thumb.bottom - thumb.top);
    if (free <= 0) return;
    // The thumb's top follows the pointer; the top row is where that puts it, to the nearest.
    const std::int64_t range = RowCount() - VisibleRows();
    const std::int64_t offset = std::clamp<std::int64_t>(y - grab_ - bar.top, 0, free);
    setTopIndex(static_cast<int>((offset * range + free / 2) / free));
}

void ScrolledRows::DefaultMouseUp(int Button, int Shift, int x, int y) {
    PaintedBox::DefaultMouseUp(Button, Shift, x, y);
    if (Button == ui::vbLeftButton) grab_ = -1;
}

} // namespace tavelo::platform::control
