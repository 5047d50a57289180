// Messages dispatched per second through the queue, and frames per second for a typed key that
// changes one text box on a 640 x 480 form of 20 controls: dispatch, Change, repaint of the box,
// composition and present.
#include "platform/ui/CheckBox.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/Form.h"
#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace ui = tavelo::platform::ui;

namespace {

class Counter : public ui::Window {
  public:
    Counter() : ui::Window("Counter") {}
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
        if (msg == ui::WM_USER) {
            ++count;
            return 0;
        }
        return ui::Window::WindowProc(msg, w, l);
    }
    std::uint64_t count = 0;
};

void BM_PostedMessages(benchmark::State& state) {
    ui::ResetWindowSystem();
    auto w = std::make_shared<Counter>();
    w->Create();
    const auto batch = state.range(0);
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            ui::PostMessageA(w->hWnd(), ui::WM_USER, 0, 0);
        ui::DoEvents();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    benchmark::DoNotOptimize(w->count);
    w.reset();
    ui::ResetWindowSystem();
}
BENCHMARK(BM_PostedMessages)->Arg(1000);

void BM_SentMessages(benchmark::State& state) {
    ui::ResetWindowSystem();
    auto w = std::make_shared<Counter>();
    w->Create();
    for (auto _ : state)
        ui::SendMessageA(w->hWnd(), ui::WM_USER, 0, 0);
    state.SetItemsProcessed(state.iterations());
    w.reset();
    ui::ResetWindowSystem();
}
BENCHMARK(BM_SentMessages);

// A 640 x 480 form with 20 controls; the first text box has the focus.
struct TwentyControls {
    std::shared_ptr<ui::Form> form = std::make_shared<ui::Form>();
    ui::TextBox* typed = nullptr;
    TwentyControls() {
        ui::ResetWindowSystem();
        form->setBorderStyle(0);
        form->setScaleMode(ui::ScaleMode::Pixels);
        form->Move(0, 0, 640 * 15, 480 * 15);
        for (int i = 0; i < 10; ++i) {
            auto& t = form->Add<ui::TextBox>();
            t.Move(10, 10 + i * 30, 200, 24);
            t.setText("text box " + std::to_string(i));
            if (i == 0) typed = &t;
        }
        for (int i = 0; i < 5; ++i) {
            auto& l = form->Add<ui::Label>();
            l.Move(230, 10 + i * 30, 150, 20);
            l.setCaption("Label number " + std::to_string(i));
        }
        for (int i = 0; i < 3; ++i) {
            auto& b = form->Add<ui::CommandButton>();
            b.Move(400, 10 + i * 40, 100, 30);
            b.setCaption("Button " + std::to_string(i));
        }
        for (int i = 0; i < 2; ++i) {
            auto& c = form->Add<ui::CheckBox>();
            c.Move(400, 140 + i * 30, 150, 22);
            c.setCaption("Option " + std::to_string(i));
        }
        form->Show();
        typed->SetFocus();
        ui::DoEvents();
    }
    ~TwentyControls() {
        form.reset();
        ui::ResetWindowSystem();
    }
    // One frame: a typed key (alternately a letter and Backspace, so the text stays short).
    void Frame(bool wholeForm, bool& letter) {
        ui::InjectKey(letter ? 'A' : ui::VK_BACK);
        letter = !letter;
        if (wholeForm) form->Invalidate(); // recompose all 640 x 480, not just the box
        ui::DoEvents();
    }
};

void BM_KeyFrameWholeForm(benchmark::State& state) {
    TwentyControls f;
    bool letter = true;
    for (auto _ : state)
        f.Frame(true, letter);
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KeyFrameWholeForm);

void BM_KeyFrameDirtyRect(benchmark::State& state) {
    TwentyControls f;
    bool letter = true;
    for (auto _ : state)
        f.Frame(false, letter);
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KeyFrameDirtyRect);

} // namespace

// Adopting n controls onto one window, as a date pattern of n fields does: the time per
// child should not grow with the number of siblings already there.
void BM_AdoptChildren(benchmark::State& state) {
    ui::ResetWindowSystem();
    const auto n = state.range(0);
    for (auto _ : state) {
        auto parent = std::make_shared<ui::Window>("Parent");
        for (std::int64_t i = 0; i < n; ++i)
            benchmark::DoNotOptimize(parent->Add<ui::Label>().TabIndex());
        state.PauseTiming();
        parent.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AdoptChildren)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
