// The month grid as drawn: which days the cells hold, and how each kind of day looks.
#include "PopupFixture.h"

#include <algorithm>
#include <cmath>

namespace tavelo::calendar::testing {
namespace {

using Grid = PopupFixture;

// A click on the first cell picks the day it holds (within the limits), so the caption tells
// which day the grid starts with.
TEST_F(Grid, FirstCellIsTheMondayBeforeTheFirstOfTheMonth) {
    struct Case {
        const char* opening;
        const char* firstCell;
    };
    const Case cases[] = {
        {"10/04/2024", "25/03/2024"}, // 1 April is a Monday: the whole week before is shown
        {"10/09/2024", "26/08/2024"}, // 1 September is a Sunday: six days before
        {"10/05/2024", "29/04/2024"}, // 1 May is a Wednesday
        {"10/02/2100", "25/01/2100"}, // 1 February 2100 is a Monday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        Open(c.opening, {[&] { ClickCell(0, 0); }});
        EXPECT_FALSE(popup->IsLoaded());
        EXPECT_EQ(captions.back(), c.firstCell);
        // 42 cells always reach into the next month.
        const auto last = popup->CellDate(42).YearMonthDay();
        EXPECT_NE(static_cast<unsigned>(last.month()), static_cast<unsigned>(popup->ShownMonth()));
    }
}

TEST_F(Grid, EachKindOfDayHasItsColour) {
    mc::CalendarMinDate = Ymd(2024, 6, 5);
    // June 2024 starts on a Saturday: row 0 runs 27 May .. 2 June.
    Open("10/06/2024", {[&] {
             const Metrics m = Measure();
             const ui::POINT selected = CellOrigin(2, 0); // Monday 10 June
             // The selected day: filled in the selection colour, its number in selection text,
             // the cursor outline one pixel outside the fill.
             EXPECT_EQ(harness.WindowPixel(*popup, selected.x + 3, selected.y), Sys(13));
             EXPECT_EQ(harness.WindowPixel(*popup, selected.x + 2, selected.y - 1), Sys(13));
             EXPECT_EQ(harness.WindowPixel(*popup, selected.x + 1, selected.y), Sys(5));
             EXPECT_TRUE(CellHas(2, 0, Sys(14)));
             EXPECT_TRUE(CellHas(2, 5, 0x0000FF)); // today, 15 June: red
             EXPECT_TRUE(CellHas(2, 6, Sys(18)));  // 16 June: an ordinary day in the fore colour
             EXPECT_FALSE(CellHas(2, 6, Sys(15)));
             EXPECT_TRUE(CellHas(1, 1, Sys(15))); // 4 June, before the minimum: dimmed
             EXPECT_FALSE(CellHas(1, 1, Sys(18)));
             EXPECT_TRUE(CellHas(0, 0, Sys(15))); // 27 May, another month: dimmed
             EXPECT_TRUE(CellHas(5, 0, Sys(15))); // 1 July
             // Weekday names and the separator line under them.
             EXPECT_EQ(harness.WindowPixel(*popup, 10, 3 * m.H - 1), Sys(18));
             EXPECT_EQ(harness.WindowPixel(*popup, 7 * m.W + 3, 3 * m.H - 1), Sys(5));
             // The border: black outside, white inside along the top and left.
             EXPECT_EQ(harness.WindowPixel(*popup, 0, 50), 0);
             EXPECT_EQ(harness.WindowPixel(*popup, 1, 50), 0xFFFFFF);
             EXPECT_EQ(harness.WindowPixel(*popup, 7 * m.W + 5, 50), 0);
             EXPECT_EQ(harness.WindowPixel(*popup, 7 * m.W + 4, 50), Sys(5));
             ui::InjectKey(ui::VK_ESCAPE);
         }});
}

TEST_F(Grid, TodayIsRedOnlyInItsMonthAndLosesToTheSelectedLook) {
    // Today outside the limits is still red.
    mc::CalendarMaxDate = Ymd(2024, 6, 12);
    Open("10/06/2024", {[&] {
             EXPECT_TRUE(CellHas(2, 5, 0x0000FF));
             ui::InjectKey(ui::VK_ESCAPE);
         }});
    mc::CalendarMaxDate = Ymd(9999, 12, 31);
    // Selected today: the selection look, no red.
    Open("15/06/2024", {[&] {
             EXPECT_FALSE(CellHas(2, 5, 0x0000FF));
             EXPECT_TRUE(CellHas(2, 5, Sys(14)));
             ui::InjectKey(ui::VK_ESCAPE);
         }});
    // 15 July shown in its own month's grid is not today; June days there are dimmed.
    Open("10/07/2024", {[&] {
             for (int row = 0; row < 6; ++row)
                 for (int column = 0; column < 7; ++column)
                     EXPECT_FALSE(CellHas(row, column, 0x0000FF));
             ui::InjectKey(ui::VK_ESCAPE);
         }});
}

TEST_F(Grid, SelectedDayIsFilledInAnotherMonthsRow) {
    // Cursor moved a month on: the selected 31 May still shows filled in June's first row.
    Open("31/05/2024", {[&] { ui::InjectKey(ui::VK_NEXT); },
                        [&] {
                            EXPECT_EQ(popup->ShownMonth(), 6);
                            const ui::POINT may31 = CellOrigin(0, 4);
                            EXPECT_EQ(harness.WindowPixel(*popup, may31.x + 3, may31.y), Sys(13));
                            ui::InjectKey(ui::VK_ESCAPE);
                        }});
}

// Where a text's first inked pixel falls, relative to the point it is drawn at.
ui::POINT InkOffset(const gdi::StdFont& font, const std::string& text) {
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, 300, 80);
    gdi::SelectObject(dc, bitmap);
    gdi::ClearDC(dc, 0xFFFFFF);
    gdi::SelectObject(dc, font.Handle());
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, 0);
    gdi::TextOutA(dc, 40, 20, text.data(), static_cast<int>(text.size()));
    ui::POINT ink{1000, 1000};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 300; ++x)
            if (gdi::GetPixel(dc, x, y) == 0) ink = {std::min(ink.x, x), std::min(ink.y, y)};
    gdi::DeleteDC(dc);
    gdi::DeleteObject(bitmap);
    return {ink.x - 40, ink.y - 20};
}

// The month name is centred in a slot as wide as "novembre" (a longer name overflows it on
// both sides, the half-difference truncated toward zero), the year starts after that slot,
// both centred on the header's middle line; "Oggi: " and today's date share the bottom line.
TEST_F(Grid, HeaderAndTodayTextsSitInTheirSlots) {
    mc::CalendarForeColor = 0x00008000u; // told apart from the black border
    gdi::StdFont bold = *mc::CalendarFont;
    bold.setBold(true);
    const Metrics m = Measure();
    const int wPlus = BoldWidth("+"), wN = BoldWidth("novembre");
    const int X0 = static_cast<int>(std::nearbyint(
        (7 * m.W + 6) / 2.0 - (wPlus + 5 + wN + 5 + BoldWidth("0000") + 5 + wPlus) / 2.0 - 2));
    const int yearX = wPlus + X0 + 5 + wN + 5;
    const int rightPairStart = yearX + BoldWidth("0000") + 7 - wPlus / 2;
    // Month name and year are drawn at y = H - ha / 2, ha the height of "a".
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    gdi::SelectObject(dc, bold.Handle());
    gdi::SIZE a{};
    gdi::GetTextExtentPoint32A(dc, "a", 1, &a);
    gdi::DeleteDC(dc);
    const int yText = static_cast<int>(std::nearbyint(m.H - a.cy / 2.0));
    // The first pixel of the fore colour within a box of the popup.
    auto firstInk = [&](int x1, int x2, int y1, int y2, std::int32_t rgb = 0x008000) {
        ui::POINT first{1000, 1000};
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if (harness.WindowPixel(*popup, x, y) == rgb)
                    first = {std::min(first.x, x), std::min(first.y, y)};
        return first;
    };
    for (const char* opening : {"10/05/2024", "10/09/2024"}) {
        SCOPED_TRACE(opening);
        Open(opening, {[&] {
                 const std::string name = dates::MonthName(popup->ShownMonth());
                 const ui::POINT nameInk = InkOffset(bold, name);
                 // A long name runs over the button frame, not over the "+" itself.
                 const ui::POINT shown = firstInk(X0 + wPlus, yearX - 1, 1, 2 * m.H);
                 EXPECT_EQ(shown.x,
                           wPlus + X0 + 5 + (wN - BoldWidth(name.c_str())) / 2 + nameInk.x);
                 EXPECT_EQ(shown.y, yText + nameInk.y);
                 if (popup->ShownMonth() == 5) { // a short name leaves the year's slot free
                     const ui::POINT yearInk = InkOffset(bold, "2024");
                     const ui::POINT year = firstInk(yearX - 1, rightPairStart, 1, 2 * m.H);
                     EXPECT_EQ(year.x, yearX + yearInk.x);
                     EXPECT_EQ(year.y, yText + yearInk.y);
                 }
                 const ui::POINT oggi = InkOffset(bold, "Oggi: ");
                 const ui::POINT date = InkOffset(bold, "15/06/2024");
                 const ui::POINT red = firstInk(1, 7 * m.W + 5, 9 * m.H, 10 * m.H - 1, 0x0000FF);
                 EXPECT_EQ(red.x, 13 + oggi.x);
                 EXPECT_EQ(red.y, 9 * m.H + oggi.y);
                 const ui::POINT today = firstInk(1, 7 * m.W + 5, 9 * m.H, 10 * m.H - 1);
                 EXPECT_EQ(today.x, 13 + BoldWidth("Oggi: ") + date.x);
                 EXPECT_EQ(today.y, 9 * m.H + date.y);
                 ui::InjectKey(ui::VK_ESCAPE);
             }});
    }
}

TEST_F(Grid, WindowFitsSevenCellsAndTenRows) {
    const Metrics m = Measure();
    // Already sized when made, so an opener can place it before it loads.
    EXPECT_EQ(popup->Width(), (7 * m.W + 6) * 15);
    EXPECT_EQ(popup->Height(), 10 * m.H * 15);
    Open("10/06/2024", {[&] { ui::InjectKey(ui::VK_ESCAPE); }});
    EXPECT_EQ(popup->PixelWidth(), 7 * m.W + 6);
    EXPECT_EQ(popup->PixelHeight(), 10 * m.H);
    EXPECT_EQ(popup->Width(), (7 * m.W + 6) * 15);
    // A larger font makes a larger popup at the next opening.
    mc::CalendarFont->setSize(14);
    const Metrics big = Measure();
    ASSERT_GT(big.W, m.W);
    Open("10/06/2024", {[&] {
             EXPECT_EQ(popup->PixelWidth(), 7 * big.W + 6);
             EXPECT_EQ(popup->PixelHeight(), 10 * big.H);
             ui::InjectKey(ui::VK_ESCAPE);
         }});
}

TEST_F(Grid, LastMonthOfTheCalendarNeverLetsAnErrorOut) {
    // The grid of December 9999 runs into January 10000; stepping past the end stays put.
    Open("15/12/9999", {[&] {
                            ClickCell(5, 6); // a day of January 10000: not a date
                        },
                        [&] {
                            EXPECT_TRUE(popup->IsLoaded());
                            EXPECT_TRUE(CellHas(5, 6, Sys(15)));
                            ui::InjectKey(ui::VK_NEXT);
                            ui::InjectKey(ui::VK_DOWN);
                            ui::InjectKey(ui::VK_DOWN);
                            ui::InjectKey(ui::VK_DOWN);
                        },
                        [&] {
                            EXPECT_EQ(popup->CursorDate(), Ymd(9999, 12, 31));
                            ui::InjectKey(ui::VK_RETURN);
                        }});
    EXPECT_EQ(captions.back(), "31/12/9999");
    // And the first: 1 February 100 is as early as the cursor goes.
    mc::CalendarMinDate = Ymd(100, 1, 1);
    Open("01/02/0100", {[&] {
             ui::InjectKey(ui::VK_PRIOR);
             ui::InjectKey(ui::VK_UP);
             ui::InjectKey(ui::VK_RETURN);
         }});
    EXPECT_EQ(captions.back(), "01/02/0100");
}

TEST_F(Grid, ClampDateKeepsDatesInTheLimitsOnTheTimeAxis) {
    mc::CalendarMinDate = Date(-1.25); // 29 December 1899, 06:00
    mc::CalendarMaxDate = Ymd(2024, 6, 30);
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {0, 0},                                              // the empty date stays empty
        {-1.5, -1.5},                                        // 12:00 the same day: after 06:00
        {-1.1, -1.25},                                       // 02:24 the same day: before it
        {Ymd(2024, 7, 1).value(), Ymd(2024, 6, 30).value()}, // after the maximum
        {Ymd(2024, 6, 30).value(), Ymd(2024, 6, 30).value()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmMese::ClampDate(Date(c.in)).value(), c.out) << c.in;
    // Before 1 February 100 the result is that day, even with a later minimum.
    mc::CalendarMinDate = Ymd(2000, 1, 1);
    EXPECT_EQ(frmMese::ClampDate(Ymd(100, 1, 20)).value(), Ymd(100, 2, 1).value());
}

} // namespace
} // namespace tavelo::calendar::testing
