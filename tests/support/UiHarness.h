#pragma once
// The headless test harness: a fresh window system per harness, a container form, controls
// placed on it, input injected at screen points or aimed at a window, the virtual clock, an
// event recorder and pixel reads. Input is pumped at once unless a modal loop is to consume it:
// queue it with the Queue* calls (or script the idle hook with WhenIdle) before the call that
// opens the modal form.
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Messages.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::testsupport {

namespace ui = tavelo::platform::ui;

// Records notifications as short texts ("txt1.KeyDown 65 0", "Form.Load") in order.
class EventRecorder {
  public:
    void Add(std::string event) { events_.push_back(std::move(event)); }
    const std::vector<std::string>& Events() const noexcept { return events_; }
    // The events joined with ", " — convenient for EXPECT_EQ on a sequence.
    std::string Joined() const;
    void Clear() noexcept { events_.clear(); }
    // Hooks every common notification of a control (keys, mouse, click, focus, Validate) to
    // record "<name>.<Event> <args>" (the wheel: "<name>.MouseWheel <delta> <shift> <x> <y>")
    // — and, for text boxes, labels and timers, Change / Timer.
    // Existing callbacks are kept and run after the record.
    void Watch(ui::Control& control, const std::string& name);

  private:
    std::vector<std::string> events_;
};

class UiHarness {
  public:
    // Resets the window system (screen width x height pixels, clock at 0).
    explicit UiHarness(int screenWidth = 1024, int screenHeight = 768);
    ~UiHarness();
    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    // A borderless 640 x 480 pixel form at the screen's top-left, in pixel scale, shown
    // (modeless) and active on first use.
    ui::Form& form();
    // A control on the form at a rectangle in the form's scale (pixels), visible.
    template <class T> T& Place(double left, double top, double width, double height) {
        T& c = form().template Add<T>();
        c.Move(left, top, width, height);
        c.setVisible(true);
        return c;
    }

    // Input at once: each call injects and pumps.
    void Key(int virtualKey, int shift = 0);
    void KeyDown(int virtualKey, int shift = 0, bool repeat = false);
    void KeyUp(int virtualKey, int shift = 0);
    void Type(const std::string& text);
    // UTF-8 text as the desktop's text input delivers it: characters of the system code page.
    void TypeFromDesktop(const std::string& utf8);
    void MouseMove(int x, int y, int shift = 0);
    void MouseDown(int button, int x, int y, int shift = 0);
    void MouseUp(int button, int x, int y, int shift = 0);
    void Click(int button, int x, int y, int shift = 0);
    // The wheel turned by delta (WHEEL_DELTA per notch, positive away from the user) at a
    // screen point.
    void Wheel(int delta, int x, int y, int shift = 0);
    // Left click at client pixel (x, y) of a window.
    void ClickOn(const ui::Window& window, int x = 1, int y = 1, int button = 1);
    ui::POINT ScreenPointOf(const ui::Window& window, int x = 0, int y = 0) const;

    // Input queued only: a modal loop opened next (or the next Pump) consumes it in order.
    void QueueKey(int virtualKey, int shift = 0);
    void QueueType(const std::string& text);
    void QueueClick(int button, int x, int y, int shift = 0);

    // Steps the idle hook runs, one per time a modal loop finds its queue empty. When they run
    // out the loop fails (as with no hook at all).
    void WhenIdle(std::function<void()> step);

    void Pump();
    void Advance(unsigned milliseconds);

    // RGB (red in the low byte) of a composed screen pixel / a window's surface pixel.
    std::int32_t ScreenPixel(int x, int y);
    std::int32_t WindowPixel(const ui::Window& window, int x, int y);
    void Screenshot(const std::string& path);

    EventRecorder& events() noexcept { return events_; }

  private:
    std::shared_ptr<ui::Form> form_;
    std::deque<std::function<void()>> idleSteps_;
    EventRecorder events_;
};

} // namespace tavelo::testsupport
