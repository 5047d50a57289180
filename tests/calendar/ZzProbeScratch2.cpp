/*
 * Recomputes the popup header's layout from measured text at four font sizes and compares it with
 * pixels of the shown window: the month and year, button frames, the last weekday heading, and a
 * button held down. Expected text positions combine a computed origin with the ink offset found by
 * drawing the same text off screen. The first step reads the resting state and presses the mouse;
 * a second, queued from inside it, reads the pressed state, releases and picks the date.
 */
#include "PopupFixture.h"
#include "platform/automation/Runtime.h"
#include <cmath>
namespace tavelo::calendar::testing {
namespace {
using Probe2 = PopupFixture;
struct Ink { int left, top; };
// Draws the text in black at (50, 20) on white and returns how far its leftmost and topmost ink
// lie from that origin; a leftmost black pixel at x = 52 gives left = 2. Only pure black counts,
// so antialiasing has to stay off, as the fixture sets it.
Ink InkOf(const gdi::StdFont& f, const std::string& text) {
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
TEST_F(Probe2, Header) {
    for (double size : {8.25, 10.0, 13.0, 20.0}) {
    mc::CalendarFont->setSize(size);
    SCOPED_TRACE(size);
    gdi::StdFont bold = *mc::CalendarFont; bold.setBold(true);
    Open("10/06/2024", {[&] {
        const Metrics m = Measure();
        const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
        gdi::SelectObject(dc, bold.Handle());
        auto ext = [&](const char* t) { gdi::SIZE s{}; gdi::GetTextExtentPoint32A(dc, t, (int)strlen(t), &s); return s; };
        using platform::automation::Round;
        double wp = ext("+").cx, wm = ext("-").cx, wN = ext("novembre").cx, wY = ext("0000").cx, hp = ext("+").cy, ha = ext("a").cy;
        double H = Round(ext("0").cy + 2);
        double wName = ext("June").cx;
        gdi::DeleteDC(dc);
        double SW = 7 * m.W + 6;
        double X0 = Round(SW / 2 - (wp + 5 + wN + 5 + wY + 5 + wp) / 2 - 2);
        double Yp = Round(H - hp + 1), Ym = H + 1;
        double X1 = Round(wp + X0 + 5 + wN + 5 + wY + 5 + 2);
        // The shown month is centred in the width of "novembre": widths of 60 and 31 leave 29, and
        // integer halving shifts the name by 14.
        int monthX = (int)(wp + X0 + 5 + ((int)Round(wN - wName)) / 2);
        int yearX = (int)(wp + X0 + 5 + wN + 5);
        int yText = (int)Round(H - ha / 2);
        const Ink mi = InkOf(bold, "June"), yi = InkOf(bold, "2024");
        const std::int32_t fore = Sys(18);
        auto firstInk = [&](int xa, int xb, int* topOut) {
            int best = 10000, top = 10000;
            for (int y = 1; y < 2 * H; ++y) for (int x = xa; x < xb; ++x)
                if (harness.WindowPixel(*popup, x, y) == fore) { best = std::min(best, x); top = std::min(top, y); }
            *topOut = top; return best;
        };
        // Right edge of the left button pair; the month scan starts one pixel past it, so the
        // buttons' own drawing cannot count as ink.
        int leftX2 = (int)Round(2 * wp + (X0 - ((int)Round(wp)) / 2) - 1);
        int t1, t2;
        EXPECT_EQ(firstInk(leftX2 + 1, yearX - 1, &t1), monthX + mi.left);
        EXPECT_EQ(t1, yText + mi.top);
        int rx1 = (int)X1 - ((int)Round(wp)) / 2;
        EXPECT_EQ(firstInk(yearX - 1, rx1, &t2), yearX + yi.left);
        EXPECT_EQ(t2, yText + yi.top);
        // right pair frames
        int rx2 = (int)Round(2 * wp + rx1 - 1);
        EXPECT_EQ(harness.WindowPixel(*popup, rx1, (int)Yp), Sys(20));
        EXPECT_EQ(harness.WindowPixel(*popup, rx2, (int)Round(ha + Yp - 1)), Sys(16));
        EXPECT_EQ(harness.WindowPixel(*popup, rx1, (int)Ym), Sys(20));
        EXPECT_EQ(harness.WindowPixel(*popup, rx2, (int)Round(ha + Ym - 1)), Sys(16));
        EXPECT_EQ(harness.WindowPixel(*popup, rx2 + 1, (int)Round(ha + Ym - 1)), Sys(15));
        // weekday row: "Mon" ink at 3 + (round(W - w) div 2)
        {
          gdi::StdFont plain = *mc::CalendarFont;
          const gdi::HDC d2 = gdi::CreateCompatibleDC(gdi::HDC{});
          gdi::SelectObject(d2, plain.Handle());
          gdi::SIZE s{}; gdi::GetTextExtentPoint32A(d2, "Sun", 3, &s); gdi::DeleteDC(d2);
          const Ink si = InkOf(plain, "Sun");
          int x = 3 + 6 * m.W + ((int)Round(m.W - s.cx)) / 2;
          int best = 10000, top = 10000;
          for (int y = 2 * m.H; y < 3 * m.H - 1; ++y) for (int xx = 3 + 6 * m.W; xx < 3 + 7 * m.W; ++xx)
              if (harness.WindowPixel(*popup, xx, y) == Sys(8)) { best = std::min(best, xx); top = std::min(top, y); }
          EXPECT_EQ(best, x + si.left);
          EXPECT_EQ(top, 2 * m.H + si.top);
        }
        // right "-" pressed
        const ui::POINT p = At((int)X1 + 1, (int)H + 2);
        ui::InjectMouseDown(ui::vbLeftButton, p.x, p.y);
        const ui::POINT q = p;
        // The press must be handled before the pressed frame can be read, hence a new idle step.
        // It runs after this lambda has returned, so the locals it uses are copied.
        harness.WhenIdle([&, rx1, rx2, Ym, ha, q] {
            EXPECT_EQ(harness.WindowPixel(*popup, rx1, (int)Ym), Sys(16));
            EXPECT_EQ(harness.WindowPixel(*popup, rx2, (int)Round(ha + Ym - 1)), Sys(20));
            ui::InjectMouseUp(ui::vbLeftButton, q.x, q.y);
            ui::InjectKey(ui::VK_RETURN);
        });
    }});
    // Releasing over the lower right button steps 2024 back to 2023, and Return then picks that
    // date.
    EXPECT_EQ(captions.back(), "10/06/2023");
    }
}
}
}
