// End-to-end typing in a DateBox on a headless form: each digit is injected as a key, routed
// to the focused field box, handled (field rewritten, part stored, Change raised, focus moved
// on the last digit), then the form is repainted and the screen composed.
#include "datebox/DateBox.h"
#include "datebox/DateBoxHost.h"
#include "platform/control/Container.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tavelo;
namespace ui = platform::ui;

void BM_TypedDigit(benchmark::State& state) {
    ui::ResetWindowSystem();
    platform::control::Container form;
    form.Show();
    auto box = datebox::DateBox::Create();
    form.AddControl(box, "Tavelo.DateBox", "DateBox1", 150, 150, 1800, 330);
    // Every field numeric, so that every digit edits a field.
    box->setDateFormat(state.range(0) ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy");
    auto& first = box->Controls()->txtData(1);
    first.SetFocus();
    ui::DoEvents();
    ui::InjectKey('7');
    ui::DoEvents();
    if (first.Text() != "7_") {
        state.SkipWithError("typed digits do not reach the field box");
        return;
    }
    int digit = 0;
    for (auto _ : state) {
        ui::InjectKey('0' + digit);
        ui::DoEvents();
        digit = (digit + 3) % 10;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedDigit)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
