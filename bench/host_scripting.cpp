// The host's costs beside the direct C++ ones, in one run: start-up of the demo headless (load
// the library, register, parse the form, create, first paint), a property get from Lua
// through dispatch, and an event from a control into a Lua handler and back.
#include "host/DemoForm.h"
#include "host/FormSession.h"
#include "host/ServerLibrary.h"

#include "platform/com/Dispatch.h"
#include "platform/locale/Locale.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace com = tavelo::platform::com;
namespace control = tavelo::platform::control;
namespace persist = tavelo::platform::persist;
namespace ui = tavelo::platform::ui;
using tavelo::host::FormSession;
using tavelo::host::ServerLibrary;
using tavelo::platform::automation::Variant;

ServerLibrary& Library() {
    static ServerLibrary library(tavelo::host::DefaultLibraryPath());
    return library;
}

// The demo's form file text, as a user's form file would be read.
const std::string& DemoFormText() {
    static const std::string text =
        persist::SerializeForm(tavelo::host::DemoFormRecord(tavelo::host::AvailableSections()));
    return text;
}

// Everything from the library's registration to the first painted frame, through the host.
void StartupThroughHost(benchmark::State& state) {
    for (auto _ : state) {
        ui::ResetWindowSystem(1024, 768);
        Library().Register();
        FormSession session({true, false, &Library().TypeLibrary()});
        session.Open(persist::ParseForm(DemoFormText()));
        ui::UpdateWindows();
        benchmark::DoNotOptimize(ui::ScreenPixel(200, 60));
    }
}

// The same steps by a container in C++ alone: no script, no session.
void StartupContainerOnly(benchmark::State& state) {
    for (auto _ : state) {
        ui::ResetWindowSystem(1024, 768);
        Library().Register();
        control::Container form;
        form.Load(persist::ParseForm(DemoFormText()));
        form.Show();
        ui::UpdateWindows();
        benchmark::DoNotOptimize(ui::ScreenPixel(200, 60));
    }
}

class OneBox {
  public:
    OneBox() : session_({true, false, &Library().TypeLibrary()}) {
        ui::ResetWindowSystem(1024, 768);
        Library().Register();
        session_.Open(persist::ParseForm(DemoFormText()));
        session_.Script().OnError(
            [](const std::string& e) { std::fprintf(stderr, "%s\n", e.c_str()); });
    }
    FormSession& Session() { return session_; }
    control::SitedControl& Box() { return *session_.Form().Find("DateBox1"); }

  private:
    FormSession session_;
};

// A Lua loop of gets; each benchmark iteration runs 1000 of them.
void LuaPropertyGet(benchmark::State& state) {
    OneBox form;
    auto& script = form.Session().Script();
    script.RunText("function gets(n) local v for i = 1, n do v = DateBox1.SmallChange end "
                   "return v end",
                   "bench.lua");
    lua_State* L = script.State();
    for (auto _ : state) {
        lua_getglobal(L, "gets");
        lua_pushinteger(L, 1000);
        lua_call(L, 1, 1);
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// The same get from C++, by DISPID through dispatch.
void CppPropertyGetByDispId(benchmark::State& state) {
    OneBox form;
    com::Dispatchable& box = form.Box().Object();
    const com::DispId id = box.IdOfName("SmallChange");
    for (auto _ : state)
        benchmark::DoNotOptimize(box.Invoke(id, com::InvokeKind::PropertyGet, {}));
    state.SetItemsProcessed(state.iterations());
}

// The same get from C++ by name.
void CppPropertyGetByName(benchmark::State& state) {
    OneBox form;
    com::Dispatchable& box = form.Box().Object();
    for (auto _ : state)
        benchmark::DoNotOptimize(com::GetProperty(box, "SmallChange"));
    state.SetItemsProcessed(state.iterations());
}

// KeyDown fired at DateBox1's connection point, as the control raises it, once per iteration.
void FireKeyDowns(benchmark::State& state, OneBox& form) {
    com::Dispatchable& box = form.Box().Object();
    com::ConnectionPoint& point = *box.ConnectionPoints()->All().front();
    const com::FuncInfo& keyDown = *point.Interface().Find("KeyDown", com::InvokeKind::Method);
    Variant args[2] = {Variant(std::int16_t{65}), Variant(std::int16_t{0})};
    for (auto _ : state) {
        point.Fire(keyDown, args);
        benchmark::DoNotOptimize(args[0]);
    }
    state.SetItemsProcessed(state.iterations());
}

// Through the container's sink into DateBox1_KeyDown, and its results back into the arguments.
void EventIntoLuaHandler(benchmark::State& state) {
    OneBox form;
    form.Session().Script().RunText("function DateBox1_KeyDown(k, s) return k, s end", "bench.lua");
    FireKeyDowns(state, form);
}

// The same event into a C++ handler of the container.
void EventIntoCppHandler(benchmark::State& state) {
    OneBox form;
    int seen = 0;
    form.Session().Form().OnEvent([&seen](control::SitedControl&, const com::FuncInfo&,
                                          std::span<Variant> a) { seen += a[0].ToInteger(); });
    FireKeyDowns(state, form);
    benchmark::DoNotOptimize(seen);
}

BENCHMARK(StartupThroughHost)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupContainerOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(LuaPropertyGet);
BENCHMARK(CppPropertyGetByDispId);
BENCHMARK(CppPropertyGetByName);
BENCHMARK(EventIntoLuaHandler);
BENCHMARK(EventIntoCppHandler);

} // namespace

int main(int argc, char** argv) {
    // A registry of the benchmark's own, and a pinned locale.
    const auto registry = std::filesystem::temp_directory_path() /
                          ("tavelo-bench-host-" + std::to_string(::getpid()) + ".json");
    ::setenv("TAVELO_REGISTRY", registry.c_str(), 1);
    tavelo::platform::locale::SetLocale("en_US");

    // The library's first load happens once per process; measured here, before the rest.
    const auto start = std::chrono::steady_clock::now();
    Library();
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("first load of %s: %.2f ms\n", Library().Path().c_str(), loadMs);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(registry);
    std::filesystem::remove(registry.string() + ".lock");
    return 0;
}
