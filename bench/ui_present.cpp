// Presenting to a real window (SDL's dummy driver, so no display is needed): a change to one
// label sends only its rectangle, beside a repaint of the whole form. The gap is what dirty
// rectangles save on every keystroke.
#include "platform/automation/RuntimeError.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

namespace ui = tavelo::platform::ui;

struct ShownForm {
    std::shared_ptr<ui::Form> form = std::make_shared<ui::Form>();
    ui::Label* label = nullptr;
    bool ok = false;

    ShownForm() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        try {
            ui::StartWindowSystem(ui::CreateBackend("sdl"));
        } catch (const tavelo::platform::automation::RuntimeError&) {
            return;
        }
        form->Move(0, 0, 640 * ui::TwipsPerPixel, 480 * ui::TwipsPerPixel);
        label = &form->Add<ui::Label>();
        label->Move(300, 300, 1500, 300);
        label->setVisible(true);
        form->Show();
        ui::UpdateWindows();
        ok = true;
    }
    ~ShownForm() { ui::ResetWindowSystem(); }
};

void BM_PresentOneLabel(benchmark::State& state) {
    ShownForm s;
    if (!s.ok) {
        state.SkipWithError("no SDL video driver");
        return;
    }
    unsigned colour = 0;
    for (auto _ : state) {
        s.label->setBackColor(++colour & 0xFFFFFF);
        ui::UpdateWindows();
    }
}
BENCHMARK(BM_PresentOneLabel);

void BM_PresentWholeForm(benchmark::State& state) {
    ShownForm s;
    if (!s.ok) {
        state.SkipWithError("no SDL video driver");
        return;
    }
    unsigned colour = 0;
    for (auto _ : state) {
        s.label->setBackColor(++colour & 0xFFFFFF);
        s.form->Cls(); // the whole client area changes
        ui::UpdateWindows();
    }
}
BENCHMARK(BM_PresentWholeForm);

} // namespace

BENCHMARK_MAIN();
