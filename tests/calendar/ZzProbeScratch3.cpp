/*
 * Checks where the today line, in row 9 of the popup, places its label and its date at two font
 * sizes. Each expected position adds the text's origin to the ink offset of the same text drawn
 * off screen in the bold font. Label and date differ in colour, so one scan function can find each
 * of them separately.
 */
#include "PopupFixture.h"
#include "platform/automation/Runtime.h"
namespace tavelo::calendar::testing {
namespace {
using Probe3 = PopupFixture;
struct Ink { int left, top; };
Ink InkOf3(const gdi::StdFont& f, const std::string& text) {
    gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(dc, 400, 100);
    gdi::SelectObject(dc, bmp);
    gdi::ClearDC(dc, 0xFFFFFF);
    gdi::SelectObject(dc, f.Handle());
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, 0);
    gdi::TextOutA(dc, 50, 20, text.data(), (int)text.size());
    Ink ink{1000, 1000};
    for (int y = 0; y < 100; ++y) for (int x = 0; x < 400; ++x)
        if (gdi::GetPixel(dc, x, y) == 0) { ink.left = std::min(ink.left, x); ink.top = std::min(ink.top, y); }
    gdi::DeleteDC(dc); gdi::DeleteObject(bmp);
    ink.left -= 50; ink.top -= 20;
    return ink;
}
TEST_F(Probe3, TodayLine) {
    mc::CalendarForeColor = 0x00008000; // green to tell from border
    for (double size : {8.25, 13.0}) {
    mc::CalendarFont->setSize(size);
    gdi::StdFont bold = *mc::CalendarFont; bold.setBold(true);
    Open("10/06/2024", {[&] {
        const Metrics m = Measure();
        const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
        gdi::SelectObject(dc, bold.Handle());
        gdi::SIZE s{}; gdi::GetTextExtentPoint32A(dc, "Oggi: ", 6, &s); gdi::DeleteDC(dc);
        auto first = [&](std::int32_t colour, int* top) {
            int best = 10000; *top = 10000;
            // Leaves out column 0 and the row's last pixel line; with W = 20, x runs from 1 to
            // 144.
            for (int y = 9 * m.H; y < 10 * m.H - 1; ++y) for (int x = 1; x < 7 * m.W + 5; ++x)
                if (harness.WindowPixel(*popup, x, y) == colour) { best = std::min(best, x); *top = std::min(*top, y); }
            return best;
        };
        int t;
        EXPECT_EQ(first(0x0000FF, &t), 13 + InkOf3(bold, "Oggi: ").left);
        EXPECT_EQ(t, 9 * m.H + InkOf3(bold, "Oggi: ").top);
        // The date starts where the label's measured width ends, trailing space included, so its
        // origin is 13 plus s.cx.
        EXPECT_EQ(first(0x008000, &t), 13 + s.cx + InkOf3(bold, "15/06/2024").left);
        EXPECT_EQ(t, 9 * m.H + InkOf3(bold, "15/06/2024").top);
        ui::InjectKey(ui::VK_ESCAPE);
    }});
    }
}
}
}
