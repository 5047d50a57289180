/*
 * Records control notifications as text and drives a window system with injected input. Input
 * calls put events in through the ui functions and then pump, so handlers, and the recorder hooked
 * into them, have run by the time the call returns; the Queue* calls leave out the pump. The
 * window system is reached through free functions rather than held by the harness, so constructing
 * a second harness resets it under the first.
 */
#include "support/UiHarness.h"

#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowSystem.h"

#include <sstream>

namespace tavelo::testsupport {

std::string EventRecorder::Joined() const {
    std::string out;
    for (const auto& e : events_) {
        if (!out.empty()) out += ", ";
        out += e;
    }
    return out;
}

namespace {

// Stream formatting keeps whole coordinates short: 12 gives "12" and 12.5 gives "12.5", where
// std::to_string would give "12.000000".
std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Records, then runs what was there before.
template <class Signature, class Record> void Chain(std::function<Signature>& slot, Record record) {
    // The old callback is copied before the slot is overwritten, and may be empty. Arguments go to
    // both calls as lvalues, so the record shows a by-reference key code before an earlier handler
    // can change it. Watching a control twice records each event twice.
    auto previous = slot;
    slot = [record = std::move(record), previous](auto&&... args) {
        record(args...);
        if (previous) previous(args...);
    };
}

} // namespace

void EventRecorder::Watch(ui::Control& c, const std::string& name) {
    // The callbacks hold a pointer to this recorder, so it must outlive their use by the control.
    auto add = [this, name](const std::string& what) { Add(name + "." + what); };
    Chain(c.OnClick, [add] { add("Click"); });
    Chain(c.OnDblClick, [add] { add("DblClick"); });
    Chain(c.OnGotFocus, [add] { add("GotFocus"); });
    Chain(c.OnLostFocus, [add] { add("LostFocus"); });
    Chain(c.OnValidate, [add](bool&) { add("Validate"); });
    Chain(c.OnKeyDown,
          [add](int& k, int s) { add("KeyDown " + std::to_string(k) + " " + std::to_string(s)); });
    Chain(c.OnKeyPress, [add](int& k) { add("KeyPress " + std::to_string(k)); });
    Chain(c.OnKeyUp,
          [add](int& k, int s) { add("KeyUp " + std::to_string(k) + " " + std::to_string(s)); });
    // With name "txt1", button 1, shift 0 and the point (10, 20.5), the text is "txt1.MouseDown 1
    // 0 10 20.5".
    auto mouse = [add](const char* what) {
        return [add, what](int b, int s, float x, float y) {
            add(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                Number(x) + " " + Number(y));
        };
    };
    Chain(c.OnMouseDown, mouse("MouseDown"));
    Chain(c.OnMouseMove, mouse("MouseMove"));
    Chain(c.OnMouseUp, mouse("MouseUp"));
    Chain(c.OnMouseWheel, mouse("MouseWheel")); // the delta in the place of the button
    if (auto* t = dynamic_cast<ui::TextBox*>(&c)) Chain(t->OnChange, [add] { add("Change"); });
    if (auto* l = dynamic_cast<ui::Label*>(&c)) Chain(l->OnChange, [add] { add("Change"); });
    if (auto* t = dynamic_cast<ui::Timer*>(&c)) Chain(t->OnTimer, [add] { add("Timer"); });
}

UiHarness::UiHarness(int screenWidth, int screenHeight) {
    ui::ResetWindowSystem(screenWidth, screenHeight);
    ui::SetIdleHook([this] {
        if (idleSteps_.empty()) return false;
        // The step leaves the queue before it runs, so a step that opens another modal loop or
        // adds steps doesn't meet itself again at the front.
        auto step = std::move(idleSteps_.front());
        idleSteps_.pop_front();
        step();
        return true;
    });
}

UiHarness::~UiHarness() {
    // Members are destroyed in reverse order, which would end events_ before form_. Letting go of
    // the form here keeps the recorder alive for notifications raised while the form closes.
    form_.reset();
    ui::ResetWindowSystem();
}

ui::Form& UiHarness::form() {
    if (!form_) {
        form_ = std::make_shared<ui::Form>();
        form_->setName("Form");
        form_->setBorderStyle(0);
        form_->setScaleMode(ui::ScaleMode::Pixels);
        // The form's own position is given in twips, though its content is scaled in pixels.
        form_->Move(0, 0, 640 * ui::TwipsPerPixel, 480 * ui::TwipsPerPixel);
        form_->Show();
        // Input queued before the first call to form() is pumped here too.
        ui::DoEvents();
    }
    return *form_;
}

void UiHarness::Key(int vk, int shift) {
    ui::InjectKey(vk, shift);
    Pump();
}
void UiHarness::KeyDown(int vk, int shift, bool repeat) {
    ui::InjectKeyDown(vk, shift, repeat);
    Pump();
}
void UiHarness::KeyUp(int vk, int shift) {
    ui::InjectKeyUp(vk, shift);
    Pump();
}
void UiHarness::Type(const std::string& text) {
    ui::InjectText(text);
    Pump();
}
void UiHarness::TypeFromDesktop(const std::string& utf8) {
    std::vector<ui::InputEvent> typed;
    ui::AppendTypedCharacters(utf8, 0, typed);
    // All the characters are queued before the single pump.
    for (const auto& e : typed)
        ui::InjectInput(e);
    Pump();
}
void UiHarness::MouseMove(int x, int y, int shift) {
    ui::InjectMouseMove(x, y, shift);
    Pump();
}
void UiHarness::MouseDown(int button, int x, int y, int shift) {
    ui::InjectMouseDown(button, x, y, shift);
    Pump();
}
void UiHarness::MouseUp(int button, int x, int y, int shift) {
    ui::InjectMouseUp(button, x, y, shift);
    Pump();
}
void UiHarness::Click(int button, int x, int y, int shift) {
    ui::InjectClick(button, x, y, shift);
    Pump();
}

ui::POINT UiHarness::ScreenPointOf(const ui::Window& window, int x, int y) const {
    // A client origin at (100, 50) and the offset (1, 1) give (101, 51).
    const ui::POINT o = window.ClientOriginOnScreen();
    return ui::POINT{o.x + x, o.y + y};
}

void UiHarness::Wheel(int delta, int x, int y, int shift) {
    ui::InjectMouseWheel(delta, x, y, shift);
    Pump();
}

void UiHarness::ClickOn(const ui::Window& window, int x, int y, int button) {
    const ui::POINT p = ScreenPointOf(window, x, y);
    Click(button, p.x, p.y);
}

// No pump here, or the key would be consumed before the modal loop opens.
void UiHarness::QueueKey(int vk, int shift) {
    ui::InjectKey(vk, shift);
}
void UiHarness::QueueType(const std::string& text) {
    ui::InjectText(text);
}
void UiHarness::QueueClick(int button, int x, int y, int shift) {
    ui::InjectClick(button, x, y, shift);
}

void UiHarness::WhenIdle(std::function<void()> step) {
    idleSteps_.push_back(std::move(step));
}

void UiHarness::Pump() {
    ui::DoEvents();
}

void UiHarness::Advance(unsigned milliseconds) {
    ui::AdvanceClock(milliseconds);
}

std::int32_t UiHarness::ScreenPixel(int x, int y) {
    return ui::ScreenPixel(x, y);
}

std::int32_t UiHarness::WindowPixel(const ui::Window& window, int x, int y) {
    return ui::WindowPixel(window.hWnd(), x, y);
}

void UiHarness::Screenshot(const std::string& path) {
    ui::SaveScreenPng(path);
}

} // namespace tavelo::testsupport
