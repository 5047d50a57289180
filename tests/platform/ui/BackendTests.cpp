// The window system over an interactive backend: input that the backend pumps, the real-clock
// timer path, and a modal loop that waits for events instead of asking an idle hook.
#include "platform/automation/RuntimeError.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Form.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

namespace ui = tavelo::platform::ui;

namespace {

// Time moves only while the system waits; input arrives when pumped.
class ScriptedBackend final : public ui::Backend {
  public:
    std::deque<ui::InputEvent> input;
    std::uint64_t now = 0;
    int waits = 0, created = 0, destroyed = 0, presents = 0;

    const char* Name() const noexcept override { return "scripted"; }
    void CreateNativeWindow(ui::HWND, const ui::RECT&) override { ++created; }
    void DestroyNativeWindow(ui::HWND) override { ++destroyed; }
    void SetNativeWindowRect(ui::HWND, const ui::RECT&) override {}
    void Present(ui::HDC, const std::vector<ui::RECT>&) override { ++presents; }
    void PumpEvents(std::vector<ui::InputEvent>& out) override {
        while (!input.empty()) {
            out.push_back(input.front());
            input.pop_front();
        }
    }
    std::uint64_t NowMilliseconds() const noexcept override { return now; }
    std::uint64_t StartMillisecondsOfDay() const noexcept override { return 0; }
    bool IsVirtual() const noexcept override { return false; }
    void WaitForEvents(int timeout) override {
        ++waits;
        now += static_cast<std::uint64_t>(timeout);
    }
    int ScreenWidth() const noexcept override { return 320; }
    int ScreenHeight() const noexcept override { return 240; }
    void SetClipboardText(std::string_view utf8) override { clipboard = utf8; }
    std::string ClipboardText() override { return clipboard; }
    std::string clipboard;
};

struct Restore {
    ~Restore() { ui::ResetWindowSystem(); }
};

} // namespace

TEST(Backend, InteractiveBackendFeedsInputAndTheRealClockRunsTimers) {
    Restore restore;
    auto owned = std::make_unique<ScriptedBackend>();
    ScriptedBackend& backend = *owned;
    ui::StartWindowSystem(std::move(owned));
    auto form = std::make_shared<ui::Form>();
    form->setBorderStyle(0);
    auto& box = form->Add<ui::TextBox>();
    box.Move(0, 0, 1500, 300);
    auto& timer = form->Add<ui::Timer>();
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 3) form->Unload(); // ends the modal loop below
    };
    timer.setInterval(100);
    ui::InputEvent key;
    key.kind = ui::InputEvent::Kind::Char;
    key.key = 'k';
    backend.input.push_back(key);
    form->Show(ui::vbModal); // waits on the backend, never on an idle hook
    EXPECT_EQ(box.Text(), "k");
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(backend.now, 300u);
    EXPECT_GT(backend.waits, 0);
    EXPECT_EQ(backend.created, 1); // one native window: the form, not its controls
    EXPECT_EQ(backend.destroyed, 1);
    EXPECT_GT(backend.presents, 0);
    EXPECT_EQ(ui::ScreenWidthTwips(), 320 * 15);
    EXPECT_THROW(ui::AdvanceClock(10), tavelo::platform::automation::RuntimeError);
}

TEST(Backend, FactoryRefusesUnknownNamesAndFallsBackToHeadlessWithoutADisplay) {
    using tavelo::platform::automation::RuntimeError;
    EXPECT_STREQ(ui::CreateBackend("headless", 640, 480)->Name(), "headless");
    EXPECT_THROW(ui::CreateBackend("sdl2"), RuntimeError);
    EXPECT_THROW(ui::CreateBackend("headless", 0, 480), RuntimeError);
    // Each test runs in a process of its own, so the environment is ours to set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_FALSE(ui::DisplayAvailable());
    EXPECT_STREQ(ui::CreateBackend("auto", 640, 480)->Name(), "headless");
    if (!ui::HasInteractiveBackend()) {
        EXPECT_THROW(ui::CreateBackend("sdl"), RuntimeError);
    }
}
