// The calendar popup's redraws: every change of the cursor clears and redraws the whole
// popup (42 cells, weekday names, header and today line) and hands the selected date back to
// the target label. DrawMonth alone, a hover onto another day through the mouse-move handler
// (hit test and full redraw), and the same hover as real input through the message queue,
// with the screen composed.
#include "calendar/frmMese.h"
#include "frame/modControls.h"
#include "platform/dates/Dates.h"
#include "platform/ui/Form.h"
#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tavelo;
namespace ui = platform::ui;
namespace mc = frame::modControls;
using platform::automation::Date;

// The hand-off variables as a DateBox leaves them, and a loaded, shown popup on 10 June 2024.
struct OpenPopup {
    std::shared_ptr<ui::Form> owner = std::make_shared<ui::Form>();
    std::shared_ptr<ui::Label> target;
    std::shared_ptr<calendar::frmMese> popup = std::make_shared<calendar::frmMese>();

    OpenPopup() {
        ui::ResetWindowSystem();
        owner->setBorderStyle(0);
        owner->Show();
        target = std::static_pointer_cast<ui::Label>(owner->Add<ui::Label>().shared_from_this());
        target->setCaption("10/06/2024");
        mc::CalendarTarget = target;
        mc::CalendarFont = std::make_shared<platform::gdi::StdFont>();
        mc::CalendarForeColor = 0x80000012u;
        mc::CalendarBackColor = 0x80000005u;
        mc::CalendarFillColor = mc::CalendarDimColor = 0x8000000Fu;
        mc::CalendarHeadingColor = 0x80000008u;
        mc::CalendarMinDate = platform::dates::DateSerial(1900, 1, 1);
        mc::CalendarMaxDate = platform::dates::DateSerial(9999, 12, 31);
        popup->Move(100 * ui::TwipsPerPixel, 100 * ui::TwipsPerPixel);
        popup->Show(); // loads: hook, capture, first drawing
        ui::DoEvents();
    }
    ~OpenPopup() {
        popup->Unload();
        mc::CalendarTarget.reset();
        ui::ResetWindowSystem();
    }
    // Client point of the middle of a day cell in the hit test's columns.
    void CellCentre(int row, int column, int& x, int& y) {
        const auto m = popup->MeasureGrid();
        x = column * m.W + m.W / 2 + 3;
        y = (row + 3) * m.H + m.H / 2;
    }
};

void BM_DrawMonth(benchmark::State& state) {
    OpenPopup open;
    for (auto _ : state)
        open.popup->DrawMonth();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawMonth);

// Alternates between 11 and 12 June: each move changes the cursor and redraws.
void BM_HoverOntoAnotherDay(benchmark::State& state) {
    OpenPopup open;
    int x[2], y[2];
    open.CellCentre(2, 1, x[0], y[0]);
    open.CellCentre(2, 2, x[1], y[1]);
    int i = 0;
    for (auto _ : state) {
        open.popup->RaiseMouseMove(0, 0, static_cast<float>(x[i]), static_cast<float>(y[i]));
        i ^= 1;
    }
    if (open.popup->CursorDate() != platform::dates::DateSerial(2024, 6, 11 + (i ^ 1)))
        state.SkipWithError("hovering does not move the cursor");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HoverOntoAnotherDay);

// The same as injected pointer moves, routed through the queue and composed on the screen.
void BM_HoverOntoAnotherDayAsInput(benchmark::State& state) {
    OpenPopup open;
    int x[2], y[2];
    open.CellCentre(2, 1, x[0], y[0]);
    open.CellCentre(2, 2, x[1], y[1]);
    const ui::POINT o = open.popup->ClientOriginOnScreen();
    int i = 0;
    for (auto _ : state) {
        ui::InjectMouseMove(o.x + x[i], o.y + y[i]);
        ui::DoEvents();
        i ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HoverOntoAnotherDayAsInput);

} // namespace

BENCHMARK_MAIN();
