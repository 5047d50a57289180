// Lists that hold more rows than they show, the one-column list and the property grid alike:
// the wheel scrolls them without touching the selection, and a slim scroll bar shows the part
// in view, pages on a press beside its thumb and follows a drag of the thumb.
#include "support/UiHarness.h"

#include "platform/control/PageWidgets.h"
#include "platform/control/PropertyGrid.h"
#include "platform/gdi/SysColors.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tavelo::platform;
using control::ScrolledRows;
using tavelo::testsupport::UiHarness;

// A list of `count` rows on the harness's form, 200 x 150 pixels, its first row selected.
struct Subject {
    const char* name;
    std::function<ScrolledRows&(UiHarness&, int count)> make;
    std::function<int(ScrolledRows&)> selected;
};

const Subject subjects[] = {
    {"ItemList",
     [](UiHarness& h, int count) -> ScrolledRows& {
         auto& list = h.Place<control::ItemList>(20, 20, 200, 150);
         std::vector<std::string> items;
         for (int i = 0; i < count; ++i)
             items.push_back("Item " + std::to_string(i));
         list.setItems(items);
         list.setListIndex(0);
         return list;
     },
     [](ScrolledRows& s) { return static_cast<control::ItemList&>(s).ListIndex(); }},
    {"PropertyGrid",
     [](UiHarness& h, int count) -> ScrolledRows& {
         auto& grid = h.Place<control::PropertyGrid>(20, 20, 200, 150);
         std::vector<control::GridRow> rows(static_cast<std::size_t>(count));
         for (int i = 0; i < count; ++i) {
             rows[static_cast<std::size_t>(i)].name = "Property" + std::to_string(i);
             rows[static_cast<std::size_t>(i)].value = std::to_string(i);
         }
         grid.setRows(rows);
         grid.setCurrent(0);
         return grid;
     },
     [](ScrolledRows& s) { return static_cast<control::PropertyGrid&>(s).Current(); }},
};

constexpr int Count = 40;

TEST(ScrolledRows, TheWheelScrollsThreeRowsANotchAndLeavesTheSelection) {
    const struct {
        std::vector<int> deltas;
        int top; // -1: the last page
    } cases[] = {
        {{-120}, 3},       {{-120, -120}, 6},
        {{-40}, 1},        {{-20, -20}, 1}, // a finer wheel adds up to a row
        {{-120, 120}, 0},  {{120}, 0},      // nothing above the first row
        {{-120 * 30}, -1},                  // nothing below the last page
    };
    for (const Subject& s : subjects) {
        UiHarness h;
        ScrolledRows& list = s.make(h, Count);
        h.Pump();
        const ui::POINT over = h.ScreenPointOf(list, 50, 50);
        for (const auto& c : cases) {
            list.setTopIndex(0);
            for (int delta : c.deltas)
                h.Wheel(delta, over.x, over.y);
            const int expected = c.top < 0 ? Count - list.VisibleRows() : c.top;
            EXPECT_EQ(list.TopIndex(), expected) << s.name << " after " << c.deltas.front();
            EXPECT_EQ(s.selected(list), 0) << s.name;
        }
    }
}

TEST(ScrolledRows, TheBarPagesOnAPressBesideItsThumbAndFollowsItsDrag) {
    for (const Subject& s : subjects) {
        UiHarness h;
        ScrolledRows& list = s.make(h, Count);
        int scrolls = 0;
        list.OnScroll = [&] { ++scrolls; };
        h.Pump();
        const int page = list.VisibleRows(), last = Count - page;
        const ui::RECT bar = list.ScrollBarRect();
        ASSERT_GT(bar.bottom, bar.top) << s.name;
        const int x = (bar.left + bar.right) / 2;
        // The thumb's length is the share of the rows in view, and it is drawn so.
        ui::RECT thumb = list.ThumbRect();
        const int track = bar.bottom - bar.top;
        EXPECT_NEAR(thumb.bottom - thumb.top, track * page / Count, 1) << s.name;
        EXPECT_EQ(thumb.top, bar.top) << s.name;
        const ui::POINT onThumb = h.ScreenPointOf(list, x, (thumb.top + thumb.bottom) / 2);
        const ui::POINT onTrack = h.ScreenPointOf(list, x, bar.bottom - 2);
        EXPECT_EQ(h.ScreenPixel(onThumb.x, onThumb.y),
                  static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_BTNSHADOW)))
            << s.name;
        EXPECT_EQ(h.ScreenPixel(onTrack.x, onTrack.y),
                  static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_SCROLLBAR)))
            << s.name;

        // Presses below and above the thumb page; none of them selects a row or takes the
        // focus from where it is.
        auto& field = h.Place<ui::TextBox>(300, 20, 100, 24);
        field.SetFocus();
        h.ClickOn(list, x, bar.bottom - 2);
        EXPECT_EQ(list.TopIndex(), page) << s.name;
        h.ClickOn(list, x, bar.bottom - 2);
        EXPECT_EQ(list.TopIndex(), std::min(2 * page, last)) << s.name;
        h.ClickOn(list, x, bar.top + 1);
        EXPECT_EQ(list.TopIndex(), std::min(2 * page, last) - page) << s.name;
        EXPECT_EQ(s.selected(list), 0) << s.name;
        EXPECT_TRUE(field.HasFocus()) << s.name;
        EXPECT_EQ(scrolls, 3) << s.name;

        // The thumb dragged to the end of the track shows the last page, half-way the middle,
        // and back where it started the first; once released, moves scroll nothing.
        list.setTopIndex(0);
        thumb = list.ThumbRect();
        const int free = track - (thumb.bottom - thumb.top);
        const ui::POINT grip = h.ScreenPointOf(list, x, thumb.top + 2);
        h.MouseMove(grip.x, grip.y);
        h.MouseDown(1, grip.x, grip.y);
        h.MouseMove(grip.x, grip.y + free + 30); // past the end: the thumb stops there
        EXPECT_EQ(list.TopIndex(), last) << s.name;
        h.MouseMove(grip.x + 40, grip.y + free / 2); // beside the bar: still the drag's
        EXPECT_NEAR(list.TopIndex(), last / 2, 1) << s.name;
        h.MouseMove(grip.x, grip.y);
        EXPECT_EQ(list.TopIndex(), 0) << s.name;
        h.MouseUp(1, grip.x, grip.y);
        h.MouseMove(grip.x, grip.y + free);
        EXPECT_EQ(list.TopIndex(), 0) << s.name;
        EXPECT_EQ(s.selected(list), 0) << s.name;
    }
}

// When every row fits there is no bar, the rows take the whole width, and the wheel goes on to
// the container.
TEST(ScrolledRows, RowsThatFitShowNoBarAndPassTheWheelOn) {
    for (const Subject& s : subjects) {
        UiHarness h;
        ScrolledRows& list = s.make(h, 3);
        std::vector<int> formHeard;
        h.form().OnMouseWheel = [&](int Delta, int, float, float) { formHeard.push_back(Delta); };
        h.Pump();
        EXPECT_EQ(list.ScrollBarRect().bottom, 0) << s.name;
        const ui::POINT over = h.ScreenPointOf(list, 50, 20);
        h.Wheel(-120, over.x, over.y);
        EXPECT_EQ(list.TopIndex(), 0) << s.name;
        EXPECT_EQ(formHeard, std::vector<int>{-120}) << s.name;
        // A colour at the right edge of the first row is the row's, not a bar's.
        const ui::POINT edge = h.ScreenPointOf(list, list.PixelWidth() - 4, list.PixelHeight() - 5);
        EXPECT_EQ(h.ScreenPixel(edge.x, edge.y),
                  static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_WINDOW)))
            << s.name;
    }
}

} // namespace
