// A ProgressBox moved in a loop: each Value update redraws a 400 x 24 bar (surface, columns,
// copy onto the control, caption, repaint and composition), beside a plain copy of the bar's
// pixels for scale. The bar's own drawing (its Paint, without the window system's repaint) is
// measured too. Every benchmark counts the allocations made per iteration once warm, with a
// counting operator new: the bar's own drawing must make none.
#include "progressbox/ProgressBox.h"

#include "platform/control/Container.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC sees these frees meet pointers of the library's own operator new at inlined call sites;
// both ends are the replacements here, which pair malloc with free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace tavelo;
namespace ui = platform::ui;

constexpr int Width = 400, Height = 24;

struct Bar {
    Bar(int style, bool caption) {
        ui::ResetWindowSystem();
        form = std::make_unique<platform::control::Container>();
        form->Show();
        bar = progressbox::ProgressBox::Create();
        form->AddControl(bar, "Tavelo.ProgressBox", "ProgressBox1", 150, 150, Width * 15,
                         Height * 15);
        bar->setStartColor(0x0000FF);
        bar->setFinishColor(0xFF0000);
        bar->setPivotColor(0x00FFFF);
        bar->setGradientStyle(style);
        bar->setShowPercentual(caption);
        bar->setText(caption ? "Copia" : "");
        ui::DoEvents();
    }
    std::unique_ptr<platform::control::Container> form;
    std::shared_ptr<progressbox::ProgressBox> bar;
};

// Allocations per iteration after a warm-up of a few steps.
template <class F> void Measure(benchmark::State& state, F step) {
    for (int i = 0; i < 8; ++i)
        step(i);
    const long before = allocations.load();
    int i = 0;
    for (auto _ : state)
        step(++i);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                  static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

// Value steps through the range, so every update moves the bar.
double ValueAt(int i) {
    return static_cast<double>(i % 101);
}

void BM_ValueRedraw(benchmark::State& state) {
    Bar b(static_cast<int>(state.range(0)), state.range(1) != 0);
    Measure(state, [&](int i) { b.bar->setValue(ValueAt(i)); });
}
BENCHMARK(BM_ValueRedraw)
    ->ArgNames({"style", "caption"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 0})
    ->Args({2, 0});

// The bar's own drawing, as its Paint notification runs it, without the window system's
// repaint and composition around it.
void BM_BarPaint(benchmark::State& state) {
    Bar b(static_cast<int>(state.range(0)), state.range(1) != 0);
    Measure(state, [&](int) { b.bar->Paint(); });
}
BENCHMARK(BM_BarPaint)->ArgNames({"style", "caption"})->Args({0, 1})->Args({2, 1})->Args({2, 0});

// A plain copy of the bar's pixels (32-bit, as the control's surface holds them).
void BM_BarPixelsMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> from(Width * Height, 0x336699), to(Width * Height);
    Measure(state, [&](int i) {
        from[static_cast<std::size_t>(i) % from.size()] = static_cast<std::uint32_t>(i);
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_BarPixelsMemcpy);

} // namespace

BENCHMARK_MAIN();
