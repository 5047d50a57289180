// Applying a pattern to a DateBox on a headless form: parsing, measuring every field in the
// control's font (named fields by their widest name), matching the constituent controls,
// sizing them, showing the value, and laying the row out.
#include "datebox/DateBox.h"
#include "platform/control/Container.h"
#include "platform/dates/Dates.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tavelo;
namespace ui = platform::ui;

void BM_ApplyDateFormat(benchmark::State& state) {
    ui::ResetWindowSystem();
    platform::control::Container form;
    form.Show();
    auto box = datebox::DateBox::Create();
    form.AddControl(box, "Tavelo.DateBox", "DateBox1", 150, 150, 3600, 330);
    box->setValue(platform::dates::DateSerial(2004, 3, 5));
    // Two patterns in turn so that every call really rebuilds the field list.
    const std::string patterns[] = {"dd mmmm yyyy hh:nn:ss", "dd mmmm yyyy hh:nn:ss "};
    std::size_t i = 0;
    for (auto _ : state) {
        box->setDateFormat(patterns[i]);
        i ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyDateFormat);

void BM_ParseFormat(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(datebox::ParseFormat("dd mmmm yyyy hh:nn:ss"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseFormat);

} // namespace

BENCHMARK_MAIN();
