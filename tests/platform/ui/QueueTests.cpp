// The message queue: posting, sending, DoEvents, nested modal loops, timers and the clock.
#include "support/UiHarness.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Timers.h"

#include <gtest/gtest.h>

namespace ui = tavelo::platform::ui;
using tavelo::platform::automation::RuntimeError;
using tavelo::testsupport::UiHarness;

namespace {

// Checks the order in which messages, modal loops and timers run, mostly by having handlers append
// to a trace or raise a counter that is compared at the end. Input is queued first and handled
// when the harness pumps, DoEvents runs or a modal Show starts its own loop, and Show returns only
// once its form is hidden or unloaded or the loop fails. Time moves only through Advance, so timer
// results are exact. Popup supplies a borderless form, not yet shown, placed in twips at pixel
// (300, 300); a test keeps the shared pointer so that the object outlives Unload.
std::shared_ptr<ui::Form> Popup() {
    auto f = std::make_shared<ui::Form>();
    f->setBorderStyle(0);
    f->setScaleMode(ui::ScaleMode::Pixels);
    f->Move(300 * 15, 300 * 15, 200 * 15, 150 * 15);
    return f;
}

} // namespace

TEST(Queue, ModalLoopInsideKeyHandlerTakesTheInputQueuedBehindTheKey) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(10, 10, 100, 20);
    box.SetFocus();
    auto popup = Popup();
    std::string trace;
    popup->OnKeyDown = [&](int& key, int) {
        trace += "popup:" + std::to_string(key) + " ";
        if (key == ui::VK_RETURN) popup->Unload();
    };
    popup->OnUnload = [&](int&) { trace += "unload "; };
    box.OnKeyDown = [&](int& key, int) {
        if (key != ui::VK_F4) return;
        trace += "open ";
        popup->Show(ui::vbModal);
        trace += "back ";
        // Runs only after the popup has closed, because Show blocks inside this handler. The code
        // is passed by reference, so the handler can clear it.
        key = 0;
    };
    // F4, then two keys the popup must take, then a key for the box again.
    ui::InjectKey(ui::VK_F4);
    // These keys are queued while the box has the focus, yet the popup receives them: the target
    // is settled when a key is taken from the queue, not when it is injected.
    ui::InjectKey(ui::VK_DOWN);
    ui::InjectKey(ui::VK_RETURN);
    ui::InjectText("z");
    h.Pump();
    EXPECT_EQ(trace, "open popup:40 popup:13 unload back ");
    EXPECT_EQ(box.Text(), "z");
    EXPECT_TRUE(box.HasFocus());
    EXPECT_EQ(ui::ModalDepth(), 0);
}

TEST(Queue, IdleModalLoopWithoutHookFailsInsteadOfHanging) {
    UiHarness h;
    ui::SetIdleHook(nullptr);
    auto popup = Popup();
    try {
        popup->Show(ui::vbModal);
        // Reached only if Show returns normally. FAIL leaves the test by returning, so the handler
        // below does not catch it.
        FAIL() << "a modal loop with nothing to do returned";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    // The exception leaves Show from inside the loop, so the modal depth and the form's modal
    // state must be restored on that path too.
    EXPECT_EQ(ui::ModalDepth(), 0);
    EXPECT_FALSE(popup->IsModal());
    // A hook that runs out of input fails the same way.
    ui::SetIdleHook([] { return false; });
    auto again = Popup();
    EXPECT_THROW(again->Show(ui::vbModal), RuntimeError);
}

TEST(Queue, NestedModalLoopsUnwindInOrderAndBlockOtherForms) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(10, 10, 100, 20);
    int boxPresses = 0;
    box.OnMouseDown = [&](int, int, float, float) { ++boxPresses; };
    auto outer = Popup();
    auto inner = Popup();
    inner->Move(500 * 15, 500 * 15, 100 * 15, 100 * 15);
    std::string trace;
    h.WhenIdle([&] {
        trace += "outer-idle ";
        // The point (15, 15) lies inside the text box, so only the modal form keeps the press from
        // it. The click is queued ahead of the key and so is dealt with before the inner form
        // opens.
        h.QueueClick(1, 15, 15); // on the main form: refused while a modal form runs
        h.QueueKey(ui::VK_SPACE);
    });
    outer->OnKeyDown = [&](int& key, int) {
        if (key != ui::VK_SPACE) return;
        // Must be registered before the inner Show, which does not return until something unloads
        // that form.
        h.WhenIdle([&] {
            trace += "inner-idle ";
            inner->Unload();
        });
        inner->Show(ui::vbModal);
        trace += "inner-done ";
        outer->Unload();
    };
    outer->Show(ui::vbModal);
    EXPECT_EQ(trace, "outer-idle inner-idle inner-done ");
    EXPECT_EQ(boxPresses, 0);
    EXPECT_FALSE(inner->IsLoaded());
    EXPECT_FALSE(outer->IsLoaded());
}

TEST(Queue, ModalShowReturnsWhenTheFormHides) {
    UiHarness h;
    auto popup = Popup();
    h.WhenIdle([&] { popup->Hide(); });
    popup->Show(ui::vbModal);
    // Hiding ends the loop as unloading does, but the form stays loaded.
    EXPECT_TRUE(popup->IsLoaded());
    EXPECT_FALSE(popup->Visible());
}

TEST(Queue, PostedMessagesRunInOrderAndSendRunsAtOnce) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(0, 0, 100, 20);
    box.SetFocus();
    ui::PostMessageA(box.hWnd(), ui::WM_CHAR, 'a', 0);
    ui::PostMessageA(box.hWnd(), ui::WM_CHAR, 'b', 0);
    ui::SendMessageA(box.hWnd(), ui::WM_CHAR, 'c', 0);
    // The sent character has already been handled while the two posted ones still wait, hence
    // "cab" once DoEvents has run them.
    EXPECT_EQ(box.Text(), "c");
    EXPECT_EQ(ui::PendingMessages(), 2u);
    EXPECT_EQ(ui::DoEvents(), 2u);
    EXPECT_EQ(box.Text(), "cab");
}

TEST(Queue, DoEventsReturnsEvenWhenAHandlerKeepsReposting) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(0, 0, 100, 20);
    int seen = 0;
    box.OnKeyPress = [&](int& ascii) {
        ++seen;
        // Cancels the character so that the text does not grow with each round. One message
        // replaces the one just handled, so the queue never runs empty and DoEvents needs a limit
        // of its own.
        ascii = 0;
        ui::PostMessageA(box.hWnd(), ui::WM_CHAR, 'x', 0);
    };
    ui::PostMessageA(box.hWnd(), ui::WM_CHAR, 'x', 0);
    const auto n = ui::DoEvents();
    EXPECT_GT(n, 1000u);
    // Each message counted by DoEvents is matched by one call of the handler.
    EXPECT_EQ(static_cast<std::size_t>(seen), n);
}

TEST(Queue, TimersFireInOrderOfDueTimeRepeatedly) {
    UiHarness h;
    std::string trace;
    auto& fast = h.Place<ui::Timer>(0, 0, 0, 0);
    auto& slow = h.Place<ui::Timer>(0, 0, 0, 0);
    fast.OnTimer = [&] { trace += "f" + std::to_string(ui::GetTickCount()) + " "; };
    slow.OnTimer = [&] { trace += "s" + std::to_string(ui::GetTickCount()) + " "; };
    slow.setInterval(250);
    fast.setInterval(100);
    h.Advance(99);
    EXPECT_EQ(trace, "");
    h.Advance(401);
    // The clock stops at each due time on the way from 99 to 500, so a handler sees its own due
    // time and not the end of the step. At 500 both timers are due and the slow one is expected
    // first.
    EXPECT_EQ(trace, "f100 f200 s250 f300 f400 s500 f500 ");
    trace.clear();
    fast.setTimerEnabled(false);
    h.Advance(500);
    EXPECT_EQ(trace, "s750 s1000 ");
}

TEST(Queue, TimerHandlerMayStopItselfAndIntervalZeroStops) {
    UiHarness h;
    auto& t = h.Place<ui::Timer>(0, 0, 0, 0);
    int ticks = 0;
    t.OnTimer = [&] {
        if (++ticks == 3) t.setTimerEnabled(false);
    };
    t.setInterval(50);
    h.Advance(1000);
    // 1000 ms would hold 20 ticks of 50 ms, so a stop made inside the handler has to take effect
    // at once.
    EXPECT_EQ(ticks, 3);
    t.setTimerEnabled(true);
    // The timer is enabled here, so the zero interval alone keeps it from ticking.
    t.setInterval(0);
    h.Advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_THROW(t.setInterval(65536), RuntimeError);
    EXPECT_THROW(t.setInterval(-1), RuntimeError);
}

TEST(Queue, EnablingOrSettingTheIntervalRestartsTheCount) {
    UiHarness h;
    auto& t = h.Place<ui::Timer>(0, 0, 0, 0);
    std::vector<unsigned> at;
    t.OnTimer = [&] { at.push_back(ui::GetTickCount()); };
    t.setInterval(100);
    h.Advance(60);
    t.setInterval(100); // restarts at 60
    h.Advance(100);
    // Without the restart the tick would have come at 100.
    EXPECT_EQ(at, (std::vector<unsigned>{160}));
}

TEST(Queue, TickCountWrapsAt32BitsAndSecondsSinceMidnightFollowTheClock) {
    UiHarness h;
    const double start = ui::SecondsSinceMidnight();
    h.Advance(1500);
    EXPECT_DOUBLE_EQ(ui::SecondsSinceMidnight() - start, 1.5);
    h.Advance(0xFFFFFFFFu);
    // The step before took the count from 1500 to 1499, one short of a full turn, and these ten
    // bring it to 1509.
    h.Advance(10);
    // 1500 + (2^32 - 1) + 10 milliseconds: the count has wrapped.
    EXPECT_EQ(ui::GetTickCount(), 1509u);
    const auto before = ui::GetTickCount();
    h.Advance(20);
    // Unsigned 32-bit subtraction gives the elapsed time even when the count wraps between the two
    // readings.
    EXPECT_EQ(static_cast<std::uint32_t>(ui::GetTickCount() - before), 20u);
}

TEST(Queue, TimerOfAnUnloadedFormStopsTicking) {
    UiHarness h;
    auto f = Popup();
    auto& t = f->Add<ui::Timer>();
    int ticks = 0;
    t.OnTimer = [&] {
        if (++ticks == 2) f->Unload(); // unloads the form the timer lives on
    };
    t.setInterval(10);
    f->Show();
    h.Advance(100);
    // The 100 ms leave room for ten ticks, but the second one unloads the form and with it the
    // timer's schedule.
    EXPECT_EQ(ticks, 2);
    f->Show(); // loaded again: the timer runs again
    h.Advance(10);
    EXPECT_EQ(ticks, 3);
}
