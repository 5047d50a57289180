// The popup driven by real input: keys and mouse at screen points, while it runs modally.
#include "PopupFixture.h"

#include <cmath>

namespace tavelo::calendar::testing {
namespace {

using Interaction = PopupFixture;

TEST_F(Interaction, KeysMoveTheCursorAndEnterPicksIt) {
    struct Case {
        const char* opening;
        std::vector<int> keys;
        const char* picked;
    };
    const Case cases[] = {
        {"31/03/2024", {ui::VK_PRIOR}, "29/02/2024"}, // month end clamped
        {"31/01/2024", {ui::VK_NEXT}, "29/02/2024"},
        {"10/06/2024", {ui::VK_DOWN, ui::VK_DOWN}, "24/06/2024"},
        {"10/06/2024", {ui::VK_UP, ui::VK_LEFT, ui::VK_RIGHT, ui::VK_RIGHT}, "04/06/2024"},
        {"10/06/2024", {'A', ui::VK_SHIFT}, "10/06/2024"}, // other keys leave the date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        std::vector<std::function<void()>> steps;
        steps.push_back([&] {
            for (int key : c.keys)
                ui::InjectKey(key);
            ui::InjectKey(ui::VK_RETURN);
        });
        Open(c.opening, steps);
        EXPECT_FALSE(popup->IsLoaded());
        // The load's redraw hands the opening date back first, the pick comes last.
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.front(), c.opening);
        EXPECT_EQ(captions.back(), c.picked);
        EXPECT_TRUE(mc::RaiseChangeOnPartChange);
        EXPECT_FALSE(mc::ForceChangeEvent);
    }
}

TEST_F(Interaction, KeysStopAtTheLimitsAndTheShownMonthFollows) {
    mc::CalendarMinDate = Ymd(2024, 6, 5);
    mc::CalendarMaxDate = Ymd(2024, 7, 3);
    Open("20/06/2024", {[&] {
                            for (int i = 0; i < 3; ++i)
                                ui::InjectKey(ui::VK_UP);
                        },
                        [&] {
                            EXPECT_EQ(popup->CursorDate(), Ymd(2024, 6, 5));
                            ui::InjectKey(ui::VK_PRIOR);
                            ui::InjectKey(ui::VK_DOWN);
                            ui::InjectKey(ui::VK_NEXT);
                        },
                        [&] {
                            EXPECT_EQ(popup->CursorDate(), Ymd(2024, 7, 3));
                            EXPECT_EQ(popup->ShownMonth(), 7);
                            ui::InjectKey(ui::VK_RETURN);
                        }});
    EXPECT_EQ(captions.back(), "03/07/2024");
}

TEST_F(Interaction, HoverMovesTheCursorOnlyOverDaysOfTheShownMonth) {
    // June 2024: row 0 holds 27..31 May, then 1 and 2 June; row 5 holds 1..7 July.
    const Metrics m = Measure();
    auto hover = [&](int row, int column) {
        MoveTo(column * m.W + m.W / 2 + 3, (row + 3) * m.H + m.H / 2);
    };
    Open("10/06/2024", {[&] {
                            hover(5, 0); // 1 July
                        },
                        [&] {
                            EXPECT_EQ(popup->CursorDate(), Ymd(2024, 6, 10));
                            hover(0, 6); // 2 June
                        },
                        [&] {
                            EXPECT_EQ(popup->CursorDate(), Ymd(2024, 6, 2));
                            hover(0, 0); // 27 May
                        },
                        [&] {
                            EXPECT_EQ(popup->CursorDate(), Ymd(2024, 6, 2));
                            ClickCell(5, 1); // 2 July: picked all the same
                        }});
    EXPECT_FALSE(popup->IsLoaded());
    EXPECT_EQ(captions.back(), "02/07/2024");
}

TEST_F(Interaction, PicksWithTheMouseAndIgnoresWhatLiesOutsideTheLimits) {
    mc::CalendarMinDate = Ymd(2024, 6, 8);
    mc::CalendarMaxDate = Ymd(2024, 6, 15); // midnight: noon today is already past it
    const Metrics m = Measure();
    Open("10/06/2024", {[&] {
                            ClickCell(1, 1);                         // 4 June: before the limit
                            ClickAt(m.W / 2, 9 * m.H + m.H / 2);     // today line, now > max
                            ClickAt(7 * m.W + 3, 4 * m.H + m.H / 2); // right margin, column 8
                        },
                        [&] {
                            EXPECT_TRUE(popup->IsLoaded());
                            // Only redraws (hovering 4 June moved the cursor to 8 June) wrote.
                            for (const auto& c : captions)
                                EXPECT_EQ(c, "10/06/2024");
                            // x = 4W + 1 lies in the drawn Thursday cell, but columns count from x
                            // = 0: Friday 14 June.
                            ClickAt(4 * m.W + 1, 5 * m.H + m.H / 2);
                        }});
    EXPECT_FALSE(popup->IsLoaded());
    EXPECT_EQ(captions.back(), "14/06/2024");
    // Within the limits the today line picks the current moment, shown as its date.
    mc::CalendarMaxDate = Ymd(2024, 6, 30);
    Open("10/06/2024", {[&] { ClickAt(m.W / 2, 9 * m.H + m.H / 2); }});
    EXPECT_FALSE(popup->IsLoaded());
    EXPECT_EQ(captions.back(), "15/06/2024");
}

TEST_F(Interaction, EscapeWritesTheOpeningCaptionBack) {
    struct Case {
        const char* opening;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"-1/-1/-1", {"15/06/2024", "-1/-1/-1"}}, // an empty DateBox becomes empty again
        {"05/03/2004", {"05/03/2004", "05/03/2004"}},
        {"-1/03/2004", {"15/03/2004", "-1/03/2004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        Open(c.opening, {[&] {
                 ui::InjectKey(ui::VK_RIGHT);
                 ui::InjectKey(ui::VK_ESCAPE);
             }});
        EXPECT_FALSE(popup->IsLoaded());
        // The redraw after the key hands the selected date again.
        EXPECT_EQ(captions.front(), c.written.front());
        EXPECT_EQ(captions.back(), c.written.back());
    }
}

TEST_F(Interaction, PressOutsideOrAnotherWindowActivatedClosesWithoutWritingBack) {
    mc::CalendarMinDate = Ymd(2024, 6, 12);
    // Opening before the limit: the first drawing hands the clamped date, and that stays.
    Open("01/06/2024", {[&] {
             const ui::POINT outside = At(-20, 40);
             ui::InjectClick(ui::vbLeftButton, outside.x, outside.y);
         }});
    EXPECT_FALSE(popup->IsLoaded());
    EXPECT_EQ(captions, std::vector<std::string>{"12/06/2024"});
    EXPECT_EQ(popup->ShownMonth(), 6);

    Open("20/06/2024", {[&] { ui::InjectKey(ui::VK_DOWN); },
                        [&] {
                            captions.clear();
                            ui::SetActiveWindow(harness.form().hWnd());
                        }});
    EXPECT_FALSE(popup->IsLoaded());
    EXPECT_TRUE(captions.empty());
    EXPECT_EQ(smodHOOK::m_PrevWndProc, 0);
}

TEST_F(Interaction, HeaderButtonsStepMonthAndYearFromTheirHitBoxes) {
    const Metrics m = Measure();
    const int wPlus = BoldWidth("+");
    const double SW = 7 * m.W + 6;
    const int X0h = static_cast<int>(std::nearbyint(
        SW / 2 - (wPlus + 5 + BoldWidth("novembre") + 5 + BoldWidth("0000") + 5 + wPlus) / 2.0));
    const int X1h = X0h + wPlus + 5 + BoldWidth("novembre") + 5 + BoldWidth("0000") + 5;
    const int upper = m.H - 1, lower = m.H + 2;
    struct Case {
        int x, y;
        const char* cursor; // after the release, from 31 January 2024
    };
    const Case cases[] = {
        {X0h, upper, "29/02/2024"},
        {X0h + wPlus, lower, "31/12/2023"},
        {X1h, upper, "31/01/2025"},
        {X1h + wPlus, lower, "31/01/2023"},
        {X0h - 1, upper, "31/01/2024"}, // the drawn button's left edge is no longer in it
        {X0h, m.H, "29/02/2024"},       // y = H belongs to the upper button
        {X1h + wPlus + 1, upper, "31/01/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        Open("31/01/2024", {[&] { ClickAt(c.x, c.y); },
                            [&] {
                                EXPECT_TRUE(popup->IsLoaded());
                                ui::InjectKey(ui::VK_RETURN);
                            }});
        EXPECT_EQ(captions.back(), c.cursor);
    }
}

TEST_F(Interaction, HeaderButtonLooksPressedWhileHeld) {
    const Metrics m = Measure();
    const int wPlus = BoldWidth("+");
    const double SW = 7 * m.W + 6;
    const int X0 = static_cast<int>(std::nearbyint(
        SW / 2 - (wPlus + 5 + BoldWidth("novembre") + 5 + BoldWidth("0000") + 5 + wPlus) / 2.0 -
        2));
    // The frame of the left "+" starts at Yp = H - h+ + 1 = 3; its top-left corner is lit
    // when up, shadowed when pressed.
    const int x1 = X0 - wPlus / 2;
    const ui::POINT press = At(X0 + 2, m.H - 1);
    Open("10/06/2024", {[&] {
                            EXPECT_EQ(harness.WindowPixel(*popup, x1, 3), Sys(20));
                            ui::InjectMouseMove(press.x, press.y);
                            ui::InjectMouseDown(ui::vbLeftButton, press.x, press.y);
                        },
                        [&] {
                            EXPECT_EQ(harness.WindowPixel(*popup, x1, 3), Sys(16));
                            EXPECT_EQ(popup->ShownMonth(), 6);
                            ui::InjectMouseUp(ui::vbLeftButton, press.x, press.y);
                        },
                        [&] {
                            EXPECT_EQ(harness.WindowPixel(*popup, x1, 3), Sys(20));
                            EXPECT_EQ(popup->ShownMonth(), 7);
                            ui::InjectKey(ui::VK_ESCAPE);
                        }});
}

TEST_F(Interaction, ReopeningReusesOneFormAndLeavesNoStaleHook) {
    const auto first = mc::GetCalendarForm();
    for (int i = 0; i < 25; ++i) {
        ui::HWND shown;
        Open("10/06/2024", {[&] {
                 shown = popup->hWnd();
                 ASSERT_EQ(mc::GetCalendarForm(), first);
                 EXPECT_EQ(ui::GetWindowLongA(popup->hWnd(), ui::GWL_WNDPROC),
                           reinterpret_cast<ui::LONG_PTR>(&smodHOOK::HookWindowProc));
                 EXPECT_NE(smodHOOK::m_PrevWndProc,
                           reinterpret_cast<ui::LONG_PTR>(&smodHOOK::HookWindowProc));
                 EXPECT_EQ(ui::GetCapture(), popup->hWnd());
                 ui::InjectKey(i % 2 ? ui::VK_ESCAPE : ui::VK_RETURN);
             }});
        EXPECT_EQ(smodHOOK::m_PrevWndProc, 0);
        EXPECT_TRUE(smodHOOK::m_HookedForm.expired());
        EXPECT_NE(ui::GetCapture(), shown);
    }
}

} // namespace
} // namespace tavelo::calendar::testing
