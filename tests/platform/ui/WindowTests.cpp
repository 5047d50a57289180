// Windows by handle: life cycle, styles, window procedures, hit-testing, capture, activation.
#include "support/UiHarness.h"

#include "platform/ui/CommandButton.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui = tavelo::platform::ui;
using tavelo::testsupport::UiHarness;

namespace {

// What the replacement window procedure saw, and where it chains to.
struct HookLog {
    // Message number and wParam in order of arrival; lParam is not kept.
    std::vector<std::pair<ui::UINT, ui::WPARAM>> messages;
    // Holds what SetWindowLongA returned when the hook went in. RecordingProc passes each message
    // on to it.
    ui::LONG_PTR previous = 0;
};
// A window procedure is a plain function pointer and carries no context, so the log is reached
// through this global. It must point to a live HookLog for as long as RecordingProc is installed.
HookLog* g_hook = nullptr;

// Records before chaining, so a message sent from inside the chained procedure is listed after the
// one that caused it.
ui::LRESULT RecordingProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    g_hook->messages.emplace_back(msg, wParam);
    return ui::CallWindowProcA(g_hook->previous, hwnd, msg, wParam, lParam);
}

// Takes pixels and converts them to the twips that Move expects, 15 to the pixel: a width of 100
// becomes 1500. Without a border the client area starts at the window's corner, which the
// coordinate checks below build on. The form is not shown yet.
std::shared_ptr<ui::Form> MakeForm(int x, int y, int w, int h) {
    auto f = std::make_shared<ui::Form>();
    f->setBorderStyle(0);
    f->setScaleMode(ui::ScaleMode::Pixels);
    f->Move(x * 15.0, y * 15.0, w * 15.0, h * 15.0);
    return f;
}

} // namespace

TEST(Window, StaleHandlesFailAndTheirMessagesAreDropped) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(10, 10, 100, 20);
    // The handle is copied while the box still exists; after the removal only this copy is used.
    const ui::HWND hwnd = box.hWnd();
    ASSERT_TRUE(ui::IsWindow(hwnd));
    int changes = 0;
    box.OnChange = [&] { ++changes; };
    ASSERT_TRUE(ui::PostMessageA(hwnd, ui::WM_CHAR, 'a', 0));
    h.form().RemoveChild(box); // destroyed with a message still queued for it
    EXPECT_FALSE(ui::IsWindow(hwnd));
    // The queued character would be delivered here. The change count staying at 0 shows it was
    // dropped and not handed to the old handler.
    h.Pump();
    EXPECT_EQ(changes, 0);
    ui::RECT r{};
    ui::POINT p{};
    EXPECT_FALSE(ui::GetWindowRect(hwnd, &r));
    EXPECT_FALSE(ui::ClientToScreen(hwnd, &p));
    // For a dead handle the calls that return a value answer 0, the ones that report success
    // answer false, and WindowPixel answers -1.
    EXPECT_EQ(ui::GetWindowLongA(hwnd, ui::GWL_STYLE), 0);
    EXPECT_EQ(ui::SetWindowLongA(hwnd, ui::GWL_STYLE, 0), 0);
    EXPECT_EQ(ui::SendMessageA(hwnd, ui::WM_CHAR, 'a', 0), 0);
    EXPECT_FALSE(ui::PostMessageA(hwnd, ui::WM_CHAR, 'a', 0));
    EXPECT_FALSE(ui::SetFocus(hwnd));
    EXPECT_FALSE(ui::SetCapture(hwnd));
    EXPECT_EQ(ui::WindowPixel(hwnd, 0, 0), -1);
}

TEST(Window, HandlesAreNeverReused) {
    UiHarness h;
    auto& first = h.Place<ui::TextBox>(0, 0, 10, 10);
    const ui::HWND old = first.hWnd();
    h.form().RemoveChild(first);
    // Same type, place and size as the box just removed, so a handle given out again would be
    // caught here.
    auto& second = h.Place<ui::TextBox>(0, 0, 10, 10);
    EXPECT_NE(second.hWnd(), old);
    EXPECT_FALSE(ui::IsWindow(old));
}

TEST(Window, ClientToScreenAddsEveryParentsOffsetAndFrame) {
    UiHarness h;
    auto framed = std::make_shared<ui::Form>(); // framed: 3-pixel border, caption bar
    framed->setScaleMode(ui::ScaleMode::Pixels);
    framed->Move(100 * 15, 50 * 15, 300 * 15, 200 * 15);
    auto& box = framed->Add<ui::TextBox>();
    box.Move(10, 20, 50, 20);
    framed->Show();
    ui::POINT p{1, 2};
    ASSERT_TRUE(ui::ClientToScreen(box.hWnd(), &p));
    // The frame offset is read from the form, so the sums below hold whatever the caption height:
    // form position, plus client offset, plus box position, plus the point itself.
    const ui::RECT client = framed->ClientRect();
    EXPECT_EQ(p.x, 100 + client.left + 10 + 1);
    EXPECT_EQ(p.y, 50 + client.top + 20 + 2);
    // The way back must undo the same offsets and return the starting point 1, 2.
    ui::ScreenToClient(box.hWnd(), &p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
}

TEST(Window, FormsAreSizedInTwipsAndTheScreenMeasuresInTwips) {
    UiHarness h(800, 600);
    EXPECT_EQ(ui::ScreenWidthTwips(), 800 * 15);
    EXPECT_EQ(ui::ScreenHeightTwips(), 600 * 15);
    auto f = std::make_shared<ui::Form>();
    // At 15 twips to the pixel this is position 100, 50 and size 200 by 100. The size covers the
    // whole window with its frame, since GetWindowRect is what gets compared.
    f->Move(1500, 750, 3000, 1500);
    f->Show();
    ui::RECT r{};
    ASSERT_TRUE(ui::GetWindowRect(f->hWnd(), &r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 100);
}

TEST(Window, StyleBitsCanBeReadAndClearedThroughGetWindowLong) {
    UiHarness h;
    auto& other = h.Place<ui::TextBox>(0, 0, 50, 20);
    auto& button = h.Place<ui::CommandButton>(60, 0, 50, 20);
    // A focused push button carries the default style; an owner may clear it in GotFocus.
    button.OnGotFocus = [&] {
        const auto style = ui::GetWindowLongA(button.hWnd(), ui::GWL_STYLE);
        // Masks out bit 1 alone and writes the rest back; the WS_VISIBLE check at the end would
        // catch a style that was overwritten as a whole.
        ui::SetWindowLongA(button.hWnd(), ui::GWL_STYLE, style & ~ui::LONG_PTR{1});
    };
    // Focus goes elsewhere first, so that the next line is a real change of focus and runs the
    // GotFocus handler.
    other.SetFocus();
    button.SetFocus();
    EXPECT_EQ(ui::GetWindowLongA(button.hWnd(), ui::GWL_STYLE) & 1, 0);
    EXPECT_NE(ui::GetWindowLongA(button.hWnd(), ui::GWL_STYLE) & ui::WS_VISIBLE, 0);
}

TEST(Window, ReplacedWindowProcedureSeesMessagesAndChains) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(0, 0, 80, 20);
    box.SetFocus();
    HookLog log;
    // Set before the procedure is swapped, because the first message through RecordingProc already
    // needs it.
    g_hook = &log;
    log.previous = ui::SetWindowLongA(box.hWnd(), ui::GWL_WNDPROC,
                                      reinterpret_cast<ui::LONG_PTR>(&RecordingProc));
    ASSERT_NE(log.previous, 0);
    h.Type("x");
    EXPECT_EQ(box.Text(), "x"); // chained to the box's own procedure
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.front().first, ui::WM_KEYDOWN);
    // The old procedure goes back before the log is cleared, so anything recorded up to the swap
    // cannot count against the check on "y".
    ui::SetWindowLongA(box.hWnd(), ui::GWL_WNDPROC, log.previous);
    log.messages.clear();
    h.Type("y");
    EXPECT_TRUE(log.messages.empty());
    g_hook = nullptr;
}

TEST(Window, NcActivateWithZeroReachesHookedWindowWhenAnotherIsActivated) {
    UiHarness h;
    auto popup = MakeForm(10, 10, 100, 100);
    auto other = MakeForm(300, 300, 100, 100);
    other->Show();
    // Shown last, so the popup is the active form when the hook goes in.
    popup->Show();
    ASSERT_EQ(ui::GetActiveWindow(), popup->hWnd());
    HookLog log;
    g_hook = &log;
    log.previous = ui::SetWindowLongA(popup->hWnd(), ui::GWL_WNDPROC,
                                      reinterpret_cast<ui::LONG_PTR>(&RecordingProc));
    // The point lies inside the other form (300 to 400) and outside the popup (10 to 110).
    h.Click(1, 350, 350); // a press on the other form activates it
    EXPECT_EQ(ui::GetActiveWindow(), other->hWnd());
    // A wParam of 0 in WM_NCACTIVATE means the window is being deactivated. Other messages may
    // surround it, so the log is searched instead of compared whole.
    const auto nc = std::find(log.messages.begin(), log.messages.end(),
                              std::make_pair(ui::WM_NCACTIVATE, ui::WPARAM{0}));
    EXPECT_NE(nc, log.messages.end());
    // The log is declared after the popup and so destroyed before it. With the hook still in
    // place, a message during the popup's teardown would reach a dead log.
    ui::SetWindowLongA(popup->hWnd(), ui::GWL_WNDPROC, log.previous);
    g_hook = nullptr;
}

TEST(Window, HookClosingItsFormOnDeactivationIsSafe) {
    UiHarness h;
    // The hook is a lambda turned into a plain function pointer, which cannot capture, so the form
    // and the previous procedure are static.
    static std::shared_ptr<ui::Form> popup;
    static ui::LONG_PTR previous = 0;
    popup = MakeForm(10, 10, 100, 100);
    auto other = MakeForm(300, 300, 100, 100);
    other->Show();
    bool modalReturned = false;
    // Hooking happens on load because unloading destroys the window and its procedure with it. The
    // second Show below loads the form again and runs this once more.
    popup->OnLoad = [] {
        previous = ui::SetWindowLongA(
            popup->hWnd(), ui::GWL_WNDPROC,
            reinterpret_cast<ui::LONG_PTR>(
                +[](ui::HWND hwnd, ui::UINT msg, ui::WPARAM w, ui::LPARAM l) -> ui::LRESULT {
                    if (msg == ui::WM_NCACTIVATE && w == 0) {
                        popup->Unload(); // the window is gone: the message goes no further
                        // Returns without chaining, since hwnd no longer names a window after
                        // Unload.
                        return 0;
                    }
                    return ui::CallWindowProcA(previous, hwnd, msg, w, l);
                }));
    };
    // Queued before the modal Show, which does not return until the form closes. The callback runs
    // inside the modal loop and activates the other form; the hook then unloads the popup, and
    // that ends the loop.
    h.WhenIdle([&] { ui::SetActiveWindow(other->hWnd()); });
    popup->Show(ui::vbModal);
    modalReturned = true;
    EXPECT_TRUE(modalReturned);
    EXPECT_FALSE(popup->IsLoaded());
    EXPECT_EQ(ui::GetActiveWindow(), other->hWnd());
    // Reloading hooks a fresh window.
    h.WhenIdle([&] { ui::SetActiveWindow(other->hWnd()); });
    popup->Show(ui::vbModal);
    EXPECT_FALSE(popup->IsLoaded());
    // A static would keep the form past the end of the test and its harness, so it is let go here.
    popup.reset();
}

TEST(Window, WindowFromPointFindsTopmostChildAndLooksThroughLabels) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(10, 10, 100, 40);
    auto& button = h.Place<ui::CommandButton>(50, 20, 100, 40); // above the box
    auto& label = h.Place<ui::Label>(200, 10, 50, 20);
    // The box spans 10 to 110 by 10 to 50 and the button 50 to 150 by 20 to 60. Point 20, 15 hits
    // the box alone, while 60, 30 lies in both and goes to the button, which was placed later.
    EXPECT_EQ(ui::WindowFromPoint(h.ScreenPointOf(h.form(), 20, 15)), box.hWnd());
    EXPECT_EQ(ui::WindowFromPoint(h.ScreenPointOf(h.form(), 60, 30)), button.hWnd());
    EXPECT_EQ(ui::WindowFromPoint(h.ScreenPointOf(h.form(), 210, 15)), h.form().hWnd());
    // A hidden window is passed over in hit-testing, so the same point now finds the box beneath.
    button.setVisible(false);
    EXPECT_EQ(ui::WindowFromPoint(h.ScreenPointOf(h.form(), 60, 30)), box.hWnd());
    EXPECT_EQ(ui::WindowFromPoint(ui::POINT{900, 700}), ui::GetDesktopWindow());
    h.MouseMove(123, 45);
    ui::POINT cursor{};
    ASSERT_TRUE(ui::GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 123);
    EXPECT_EQ(cursor.y, 45);
    // The label still hears the mouse itself.
    int downs = 0;
    label.OnMouseDown = [&](int, int, float, float) { ++downs; };
    // Hit-testing named the form at the label's place, yet the press must still end up in the
    // label's own handler.
    h.ClickOn(label, 5, 5);
    EXPECT_EQ(downs, 1);
}

TEST(Window, CaptureGetsPressesOutsideInItsOwnCoordinates) {
    UiHarness h;
    auto popup = MakeForm(100, 100, 200, 150);
    std::vector<std::pair<float, float>> downs;
    popup->OnMouseDown = [&](int button, int, float x, float y) {
        EXPECT_EQ(button, 1);
        downs.emplace_back(x, y);
    };
    popup->Show();
    ui::SetCapture(popup->hWnd());
    EXPECT_EQ(ui::GetCapture(), popup->hWnd());
    h.Click(1, 20, 30);   // left of and above the popup
    h.Click(1, 500, 400); // right of and below it
    ASSERT_EQ(downs.size(), 2u);
    // Screen 20, 30 less the popup's corner at 100, 100 gives -80, -70; the second press, 500,
    // 400, gives 400, 300. Points outside are neither clamped nor dropped.
    EXPECT_EQ(downs[0], std::make_pair(-80.0f, -70.0f));
    EXPECT_EQ(downs[1], std::make_pair(400.0f, 300.0f));
    ui::ReleaseCapture();
    // The first press again, now without capture: the count must stay at 2.
    h.Click(1, 20, 30);
    EXPECT_EQ(downs.size(), 2u);
}

TEST(Window, HeldButtonKeepsDeliveringToThePressedWindow) {
    UiHarness h;
    auto& button = h.Place<ui::CommandButton>(10, 10, 80, 30);
    tavelo::testsupport::EventRecorder rec;
    rec.Watch(button, "cmd");
    // Screen position of point 5, 5 in the button, so moving 200 pixels right reads as x = 205 in
    // the button's own coordinates.
    const auto p = h.ScreenPointOf(button, 5, 5);
    h.MouseDown(1, p.x, p.y);
    EXPECT_TRUE(button.Pressed());
    h.MouseMove(p.x + 200, p.y); // outside, button held
    // The pressed look follows the pointer while the button is held, although the moves keep going
    // to the same control.
    EXPECT_FALSE(button.Pressed());
    h.MouseMove(p.x, p.y);
    EXPECT_TRUE(button.Pressed());
    h.MouseUp(1, p.x + 200, p.y); // released outside: no Click
    EXPECT_EQ(
        rec.Joined(),
        "cmd.GotFocus, cmd.MouseDown 1 0 5 5, cmd.MouseMove 1 0 205 5, cmd.MouseMove 1 0 5 5, "
        "cmd.MouseUp 1 0 205 5");
}

namespace {

// A control that takes the wheel (a scrolling list) or lets it pass, and takes the focus.
template <bool Takes> class WheelBox : public ui::Control {
  public:
    WheelBox() : ui::Control("WheelBox") {}
    bool CanTakeFocus() const noexcept override { return true; }

  protected:
    // Returning true ends the climb at this control, false passes the wheel on to the parent. The
    // MouseWheel event is heard in both cases.
    bool DefaultMouseWheel(int, int, int, int) override { return Takes; }
};

} // namespace

// The wheel goes to the window under the mouse whatever holds the focus, climbs from a window
// that does not take it to the parent that does (each hears it in its own coordinates), and
// over the bare screen goes to the focused window's chain.
TEST(Window, TheWheelGoesToTheWindowUnderTheMouseAndUpToAParentThatTakesIt) {
    UiHarness h;
    auto& taker = h.Place<WheelBox<true>>(100, 100, 200, 200);
    auto& inner = taker.Add<WheelBox<false>>();
    // Relative to the taker at 100, 100, so the inner box starts at screen 120, 130. Screen point
    // 125, 135 is therefore 5, 5 in it and 25, 35 in the taker.
    inner.Move(20, 30, 50, 50);
    auto& plain = h.Place<WheelBox<false>>(400, 100, 100, 100);
    tavelo::testsupport::EventRecorder rec;
    rec.Watch(taker, "taker");
    rec.Watch(inner, "inner");
    rec.Watch(plain, "plain");
    rec.Watch(h.form(), "Form");
    const struct {
        // On the form, each row focuses a control other than the one under the mouse, so a wheel
        // sent to the focus would show up in the recording.
        ui::Control* focus;
        ui::POINT at; // screen pixels: the form lies at the screen's top-left
        int delta, shift;
        const char* heard;
    } cases[] = {
        {&plain, {250, 250}, -120, 0, "taker.MouseWheel -120 0 150 150"},
        {&plain,
         {125, 135},
         240,
         ui::vbShiftMask,
         "inner.MouseWheel 240 1 5 5, taker.MouseWheel 240 1 25 35"},
        {&inner,
         {410, 120},
         40,
         ui::vbCtrlMask,
         "plain.MouseWheel 40 2 10 20, Form.MouseWheel 40 2 410 120"},
        // Off the form: the focused control's chain, at the point in its coordinates.
        {&inner,
         {700, 600},
         -120,
         0,
         "inner.MouseWheel -120 0 580 470, taker.MouseWheel -120 0 600 500"},
        {&plain,
         {700, 600},
         -120,
         0,
         "plain.MouseWheel -120 0 300 500, Form.MouseWheel -120 0 700 600"},
    };
    for (const auto& c : cases) {
        c.focus->SetFocus();
        // Cleared after SetFocus, so that focus events stay out of the comparison.
        rec.Clear();
        h.Wheel(c.delta, c.at.x, c.at.y, c.shift);
        EXPECT_EQ(rec.Joined(), c.heard) << c.at.x << "," << c.at.y;
        EXPECT_EQ(ui::GetFocus(), c.focus->hWnd()) << "the wheel moves no focus";
    }
    // A delta beyond what the message holds arrives clamped, not wrapped round.
    rec.Clear();
    // 1 << 20 is 1048576, and the message holds the delta in a signed 16-bit half, whose top value
    // is 32767. Cutting it to the low 16 bits would give 0.
    h.Wheel(1 << 20, 250, 250);
    EXPECT_EQ(rec.Joined(), "taker.MouseWheel 32767 0 150 150");
}
