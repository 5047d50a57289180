// Loading a 200-control form from its file: read and parse the file, create and site every
// control (Initialize, ReadProperties, Resize, Show), show the form and compose it once.
#include "../tests/platform/control/Probe.h"

#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace tavelo::platform;

std::filesystem::path WriteSampleForm(int controls) {
    persist::FormRecord form;
    form.width = 9600;
    form.height = 7200;
    for (int i = 0; i < controls; ++i) {
        persist::ControlRecord c;
        c.progId = "Probe.Probe";
        c.name = "P" + std::to_string(i);
        // Ten controls to a row: i = 23 gives column 3 and row 2, so 2700 and 660. Sizes are 30
        // below the steps of 900 and 330, so neighbours do not touch, and 200 controls stay within
        // 9600 by 7200.
        c.extender = {(i % 10) * 900, (i / 10) * 330, 870, 300, true, i, true};
        c.properties.Put("Caption", automation::Variant("Control " + std::to_string(i)));
        c.properties.Put("Value", automation::Variant(i * 0.25));
        // Every third control also stores a font, 67 of 200, so the file mixes short and longer
        // records.
        if (i % 3 == 0)
            c.properties.Put("Font",
                             com::FontVariant(std::make_shared<gdi::StdFont>("Arial", 9.75, true)));
        form.controls.push_back(std::move(c));
    }
    // The process id keeps benchmarks running at the same time from overwriting each other's file.
    auto path = std::filesystem::temp_directory_path() /
                ("tavelo-bench-form-" + std::to_string(::getpid()) + ".json");
    persist::WriteFormFile(path, form);
    return path;
}

void LoadAndShowForm(benchmark::State& state) {
    ui::ResetWindowSystem();
    const auto path = WriteSampleForm(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto form = std::make_unique<control::Container>();
        // The creator ignores the requested ProgID and makes a Probe directly.
        form->SetObjectCreator([](std::string_view) { return std::make_shared<probe::Probe>(); });
        form->LoadFile(path);
        form->Show();
        // Teardown is kept out of the measurement. The form goes before the window system it was
        // shown in is reset, and the next iteration starts from a fresh one.
        state.PauseTiming();
        form.reset();
        ui::ResetWindowSystem();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(LoadAndShowForm)->Arg(200)->Unit(benchmark::kMillisecond);

void ParseFormFileOnly(benchmark::State& state) {
    // The same 200 controls as in LoadAndShowForm, so the difference between the two shows what
    // creating and showing them costs.
    const auto path = WriteSampleForm(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(persist::ReadFormFile(path));
    std::filesystem::remove(path);
}
BENCHMARK(ParseFormFileOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
