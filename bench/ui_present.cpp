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

// One label changes colour each round; with `wholeForm` the form's client area is cleared too.
void BM_Present(benchmark::State& state, bool wholeForm) {
    ShownForm s;
    if (!s.ok) {
        state.SkipWithError("no SDL video driver");
        return;
    }
    unsigned colour = 0;
    for (auto _ : state) {
        s.label->setBackColor(++colour & 0xFFFFFF);
        if (wholeForm) s.form->Cls();
        ui::UpdateWindows();
    }
}
BENCHMARK_CAPTURE(BM_Present, OneLabel, false);
BENCHMARK_CAPTURE(BM_Present, WholeForm, true);

} // namespace

BENCHMARK_MAIN();
