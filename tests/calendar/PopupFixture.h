#pragma once
// The calendar popup opened in the headless window system the way a DateBox opens it: the
// hand-off variables filled, a hidden label as the target whose captions are recorded, the
// popup shown modally with its input fed from the idle hook, one step per idle turn.
#include "calendar/frmMese.h"
#include "calendar/smodHOOK.h"
#include "frame/modControls.h"
#include "platform/dates/Dates.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::calendar::testing {

namespace ui = platform::ui;
namespace gdi = platform::gdi;
namespace dates = platform::dates;
namespace mc = frame::modControls;
using platform::automation::Date;

inline Date Ymd(int y, int m, int d) {
    return dates::DateSerial(y, m, d);
}

class PopupFixture : public ::testing::Test {
  protected:
    // Today is 15 June 2024, noon.
    static constexpr double kNoon = 0.5;

    void SetUp() override {
        gdi::SetTextAntialiasing(false); // exact text colours
        dates::SetNowProvider([] { return Date(Ymd(2024, 6, 15).value() + kNoon); });
        auto& label = harness.Place<ui::Label>(0, 0, 10, 10);
        label.setVisible(false);
        target = std::static_pointer_cast<ui::Label>(label.shared_from_this());
        target->OnChange = [this] { captions.push_back(target->Caption()); };
        // What a DateBox writes before it opens the popup.
        mc::CalendarTarget = target;
        mc::CalendarFont = std::make_shared<gdi::StdFont>();
        mc::CalendarForeColor = 0x80000012u;
        mc::CalendarBackColor = 0x80000005u;
        mc::CalendarFillColor = 0x8000000Fu;
        mc::CalendarHeadingColor = 0x80000008u;
        mc::CalendarDimColor = 0x8000000Fu;
        mc::CalendarMinDate = Ymd(1900, 1, 1);
        mc::CalendarMaxDate = Ymd(9999, 12, 31);
        popup = std::dynamic_pointer_cast<frmMese>(mc::GetCalendarForm());
        ASSERT_TRUE(popup);
        popup->Move(100 * ui::TwipsPerPixel, 80 * ui::TwipsPerPixel);
    }

    void TearDown() override {
        dates::SetNowProvider({});
        gdi::SetTextAntialiasing(true);
        popup.reset();
        mc::CalendarForm.reset();
        mc::CalendarTarget.reset();
    }

    // Shows the popup modally on a hand-off caption; each step runs when the popup has
    // handled everything before it. Captions written by the popup are in `captions`.
    void Open(const std::string& caption, std::vector<std::function<void()>> steps = {}) {
        target->setCaption(caption);
        captions.clear();
        for (auto& step : steps)
            harness.WhenIdle(std::move(step));
        popup->Show(ui::vbModal);
    }

    // Cell width and row height measured here in the DateBox's font.
    struct Metrics {
        int W, H;
    };
    Metrics Measure() const {
        const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
        gdi::SelectObject(dc, mc::CalendarFont->Handle());
        gdi::SIZE w{}, h{};
        gdi::GetTextExtentPoint32A(dc, "www", 3, &w);
        gdi::GetTextExtentPoint32A(dc, "0", 1, &h);
        gdi::DeleteDC(dc);
        return {w.cx, h.cy + 2};
    }
    // Width of a text in the DateBox's font made bold.
    int BoldWidth(const char* text) const {
        gdi::StdFont bold = *mc::CalendarFont;
        bold.setBold(true);
        const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
        gdi::SelectObject(dc, bold.Handle());
        gdi::SIZE s{};
        gdi::GetTextExtentPoint32A(dc, text, static_cast<int>(std::string(text).size()), &s);
        gdi::DeleteDC(dc);
        return s.cx;
    }

    // Screen point of a popup client pixel.
    ui::POINT At(int x, int y) const {
        const ui::POINT o = popup->ClientOriginOnScreen();
        return {o.x + x, o.y + y};
    }
    // Client origin of a day cell (grid row 0..5, column 0..6), as drawn.
    ui::POINT CellOrigin(int row, int column) const {
        const Metrics m = Measure();
        return {3 + column * m.W, (row + 3) * m.H};
    }
    // Queued input at a client pixel of the popup.
    void ClickAt(int x, int y) {
        const ui::POINT p = At(x, y);
        ui::InjectClick(ui::vbLeftButton, p.x, p.y);
    }
    void MoveTo(int x, int y) {
        const ui::POINT p = At(x, y);
        ui::InjectMouseMove(p.x, p.y);
    }
    // The middle of a day cell, in the hit test's columns (counted from x = 0).
    void ClickCell(int row, int column) {
        const Metrics m = Measure();
        ClickAt(column * m.W + m.W / 2 + 3, (row + 3) * m.H + m.H / 2);
    }

    // Whether a day cell shows any pixel of a colour (RGB, red in the low byte).
    bool CellHas(int row, int column, std::int32_t rgb) {
        const Metrics m = Measure();
        const ui::POINT o = CellOrigin(row, column);
        for (int y = o.y; y < o.y + m.H; ++y)
            for (int x = o.x; x < o.x + m.W; ++x)
                if (harness.WindowPixel(*popup, x, y) == rgb) return true;
        return false;
    }

    static std::int32_t Sys(int index) {
        return static_cast<std::int32_t>(gdi::GetSysColor(index));
    }

    testsupport::UiHarness harness;
    std::shared_ptr<ui::Label> target;
    std::shared_ptr<frmMese> popup;
    std::vector<std::string> captions;
};

} // namespace tavelo::calendar::testing
