// Dispatch of a property get by DISPID and by name, against a direct call of the getter.
#include "../tests/platform/com/plugin/Gadget.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tavelo::platform;

// The baseline for the dispatched gets: a plain call on the concrete type, its result kept alive
// so that the loop is not optimised away.
void DirectGetter(benchmark::State& state) {
    auto g = std::make_shared<gadget::Gadget>();
    g->setCount(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(g->Count());
}
BENCHMARK(DirectGetter);

void GetByDispId(benchmark::State& state) {
    auto g = std::make_shared<gadget::Gadget>();
    com::Dispatchable& d = *g;
    // The name is resolved once, before timing starts, so the loop measures Invoke alone.
    // GetByName hands over the name on every iteration instead.
    const com::DispId id = d.IdOfName("Count");
    for (auto _ : state)
        benchmark::DoNotOptimize(d.Invoke(id, com::InvokeKind::PropertyGet, {}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GetByDispId);

void GetByName(benchmark::State& state) {
    auto g = std::make_shared<gadget::Gadget>();
    for (auto _ : state)
        benchmark::DoNotOptimize(com::GetProperty(*g, "Count"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GetByName);

void LetByName(benchmark::State& state) {
    auto g = std::make_shared<gadget::Gadget>();
    // Built outside the loop, so constructing the value is not part of the measured time.
    automation::Variant v(std::int32_t{12});
    for (auto _ : state)
        com::SetProperty(*g, "Count", v);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LetByName);

void FireEventToOneSink(benchmark::State& state) {
    com::ConnectionPoint cp(gadget::Library().Interface("__Gadget"));
    int calls = 0;
    // The sink merely counts, which leaves the delivery by Fire as the main cost.
    cp.Advise(std::make_shared<com::FunctionSink>(
        [&](const com::FuncInfo&, std::span<automation::Variant>) { ++calls; }));
    // The same two arguments serve every call, which works because this sink leaves them
    // unchanged.
    automation::Variant args[2] = {automation::Variant(false), automation::Variant("x")};
    for (auto _ : state)
        cp.Fire(2, args);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FireEventToOneSink);

} // namespace

BENCHMARK_MAIN();
