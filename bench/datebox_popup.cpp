// The DateBox's side of the calendar popup: the popup hands its selected date back on every
// complete redraw (a hover onto another day included), so each redraw also pays for the take-
// over: caption read, three part updates rewriting the field boxes, Change raised. Measured
// with the hand-off label set as the popup sets it, alternating between two dates, and with
// the date the control already shows (nothing changes, no Change).
#include "datebox/DateBox.h"
#include "datebox/DateBoxHost.h"
#include "frame/modControls.h"
#include "platform/control/Container.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tavelo;
namespace ui = platform::ui;

void BM_TakeOver(benchmark::State& state) {
    ui::ResetWindowSystem();
    platform::control::Container form;
    form.Show();
    auto box = datebox::DateBox::Create();
    form.AddControl(box, "Tavelo.DateBox", "DateBox1", 150, 150, 1800, 330);
    int changes = 0;
    form.OnEvent([&](platform::control::SitedControl&, const platform::com::FuncInfo& e,
                     std::span<platform::automation::Variant>) {
        if (e.name == "Change") ++changes;
    });
    ui::Label& label = *box->Controls()->lblValueChanged;
    const bool alternate = state.range(0) != 0;
    const char* dates[2] = {"05/03/2004", alternate ? "06/03/2004" : "05/03/2004"};
    label.setCaption(dates[0]);
    ui::DoEvents();
    changes = 0;
    int i = 0;
    for (auto _ : state) {
        frame::modControls::RaiseChangeOnPartChange = true;
        frame::modControls::ForceChangeEvent = false;
        i ^= 1;
        label.setCaption(dates[i]);
    }
    ui::DoEvents();
    if (alternate && changes != static_cast<int>(state.iterations()))
        state.SkipWithError("a changed date did not raise Change once");
    if (!alternate && changes != 0) state.SkipWithError("an unchanged date raised Change");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TakeOver)->ArgName("changes")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
