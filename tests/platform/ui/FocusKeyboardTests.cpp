// Focus, Validate, tab order, keys and access keys, as a user drives them.
#include "support/UiHarness.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/Form.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace ui = tavelo::platform::ui;
using tavelo::testsupport::EventRecorder;
using tavelo::testsupport::UiHarness;

TEST(Focus, ValidateWithCancelKeepsTheFocus) {
    UiHarness h;
    auto& a = h.Place<ui::TextBox>(10, 10, 100, 20);
    auto& b = h.Place<ui::TextBox>(10, 40, 100, 20);
    EventRecorder& rec = h.events();
    rec.Watch(a, "a");
    rec.Watch(b, "b");
    bool refuse = true;
    // The capture copies the recorder's handler before the assignment replaces it, so calls are
    // still recorded. This has to come after Watch, and cancel is set after the inner call so that
    // the test has the last word.
    a.OnValidate = [&, inner = a.OnValidate](bool& cancel) {
        inner(cancel);
        cancel = refuse;
    };
    a.SetFocus();
    // Drops the events of the first focus change, so that the joined text starts at the Tab.
    rec.Clear();
    h.Key(ui::VK_TAB);          // Tab: refused
    h.ClickOn(b, 5, 5);         // the mouse: refused too
    EXPECT_FALSE(b.SetFocus()); // and the method
    EXPECT_TRUE(a.HasFocus());
    // A refused press is swallowed whole: the other control hears nothing of it.
    EXPECT_EQ(rec.Joined(), "a.Validate, a.KeyUp 9 0, b.MouseMove 0 0 5 5, a.Validate, a.Validate");
    refuse = false;
    rec.Clear();
    h.Key(ui::VK_TAB);
    EXPECT_TRUE(b.HasFocus());
    // The focus moves while Tab goes down, so its KeyUp arrives at the new control. In the refused
    // case above it went to the old one.
    EXPECT_EQ(rec.Joined(), "a.Validate, a.LostFocus, b.GotFocus, b.KeyUp 9 0");
}

TEST(Focus, TargetWithoutCausesValidationSkipsValidate) {
    UiHarness h;
    auto& a = h.Place<ui::TextBox>(10, 10, 100, 20);
    auto& cancel = h.Place<ui::CommandButton>(10, 40, 100, 20);
    // The property is set on the control that is to receive the focus, not on the one that would
    // be validated.
    cancel.setCausesValidation(false);
    int validations = 0;
    a.OnValidate = [&](bool& c) {
        ++validations;
        // Any Validate call would refuse the move, so the button getting the focus already proves
        // that none was made.
        c = true;
    };
    a.SetFocus();
    h.ClickOn(cancel);
    EXPECT_TRUE(cancel.HasFocus());
    EXPECT_EQ(validations, 0);
}

TEST(Focus, SetFocusToNoWindowAndTheRawCallSkipValidate) {
    UiHarness h;
    auto& a = h.Place<ui::TextBox>(10, 10, 100, 20);
    auto& b = h.Place<ui::TextBox>(10, 40, 100, 20);
    int validations = 0, lost = 0;
    a.OnValidate = [&](bool&) { ++validations; };
    a.OnLostFocus = [&] { ++lost; };
    a.SetFocus();
    // The free function returns the window that had the focus before. Unlike the SetFocus method
    // it does not ask Validate, yet LostFocus is still raised.
    EXPECT_EQ(ui::SetFocus(0), a.hWnd());
    EXPECT_FALSE(ui::GetFocus());
    EXPECT_EQ(lost, 1);
    ui::SetFocus(b.hWnd());
    EXPECT_TRUE(b.HasFocus());
    EXPECT_EQ(validations, 0);
}

TEST(Focus, TabOrderFollowsTabIndexAndSkipsNonStopsHiddenAndDisabled) {
    UiHarness h;
    auto& first = h.Place<ui::TextBox>(0, 0, 50, 20);
    auto& second = h.Place<ui::TextBox>(0, 30, 50, 20);
    auto& third = h.Place<ui::TextBox>(0, 60, 50, 20);
    auto& frame = h.Place<ui::Frame>(100, 0, 200, 100);
    auto& inFrame = frame.Add<ui::CheckBox>();
    inFrame.Move(10, 20, 100, 20);
    auto& skipped = h.Place<ui::TextBox>(0, 90, 50, 20);
    skipped.setTabStop(false);
    // Creation order gave 0 to 4. Moving third from 2 to 0 pushes first and second up by one,
    // while frame and skipped keep 3 and 4.
    third.setTabIndex(0); // moves to the front: third, first, second, frame, skipped
    EXPECT_EQ(first.TabIndex(), 1);
    EXPECT_EQ(frame.TabIndex(), 3);
    third.SetFocus();
    h.Key(ui::VK_TAB);
    EXPECT_TRUE(first.HasFocus());
    second.setEnabled(false);
    // From first, Tab passes the disabled second and goes through the frame, which takes no focus
    // itself, to the check box inside it.
    h.Key(ui::VK_TAB);
    EXPECT_TRUE(inFrame.HasFocus());
    h.Key(ui::VK_TAB); // wraps, past the non-stop
    EXPECT_TRUE(third.HasFocus());
    // Going backwards from the first stop wraps to the last one, which is again the check box,
    // since the non-stop is passed over in both directions.
    h.Key(ui::VK_TAB, ui::vbShiftMask);
    EXPECT_TRUE(inFrame.HasFocus());
    EXPECT_TRUE(skipped.SetFocus()); // not a tab stop, still focusable
}

TEST(Keyboard, KeyDownPressUpReachTheFocusedControlAndZeroSwallows) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(0, 0, 100, 20);
    box.setText("abc");
    box.SetFocus();
    EventRecorder& rec = h.events();
    rec.Watch(box, "t");
    h.Type("X");
    // A capital X is typed with Shift, hence the 1, and 88 is both its key code and its character
    // code. Change falls between KeyPress and KeyUp because the character is inserted once
    // KeyPress has let it through.
    EXPECT_EQ(rec.Joined(), "t.KeyDown 88 1, t.KeyPress 88, t.Change, t.KeyUp 88 1");
    EXPECT_EQ(box.Text(), "Xabc");
    // KeyAscii 0 keeps the character out; KeyCode 0 keeps the box's own key handling out.
    box.OnKeyPress = [](int& ascii) { ascii = 0; };
    h.Type("q");
    EXPECT_EQ(box.Text(), "Xabc");
    // The handler zeroes Delete alone, so other keys keep working in the box.
    box.OnKeyDown = [](int& code, int) {
        if (code == ui::VK_DELETE) code = 0;
    };
    h.Key(ui::VK_DELETE);
    EXPECT_EQ(box.Text(), "Xabc");
    // With the handler removed, the same key deletes the "a" after the caret, which shows that the
    // handler was what held it back.
    box.OnKeyDown = nullptr;
    h.Key(ui::VK_DELETE);
    EXPECT_EQ(box.Text(), "Xbc");
}

TEST(Keyboard, RepeatedKeyDownsArriveEachTime) {
    UiHarness h;
    auto& button = h.Place<ui::CommandButton>(0, 0, 80, 25);
    button.SetFocus();
    int clicks = 0, downs = 0, ups = 0;
    button.OnClick = [&] { ++clicks; };
    button.OnKeyDown = [&](int&, int) { ++downs; };
    button.OnKeyUp = [&](int&, int) { ++ups; };
    h.KeyDown(ui::VK_RETURN);
    h.KeyDown(ui::VK_RETURN, 0, true);
    h.KeyDown(ui::VK_RETURN, 0, true);
    h.KeyUp(ui::VK_RETURN);
    // Enter clicks the button as the key goes down, and held-down repeats count too: three downs,
    // three clicks, one up.
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(ups, 1);
    // Space: pressed while down, Click when it comes up.
    h.KeyDown(ui::VK_SPACE);
    EXPECT_TRUE(button.Pressed());
    EXPECT_EQ(clicks, 3);
    h.KeyUp(ui::VK_SPACE);
    EXPECT_FALSE(button.Pressed());
    EXPECT_EQ(clicks, 4);
}

TEST(Keyboard, AccessKeysWithAltAndPlainLettersOutsideTextBoxes) {
    UiHarness h;
    auto& label = h.Place<ui::Label>(0, 0, 60, 20);
    label.setCaption("&Name");
    auto& name = h.Place<ui::TextBox>(70, 0, 100, 20);
    auto& ok = h.Place<ui::CommandButton>(0, 40, 80, 25);
    ok.setCaption("&OK");
    auto& check = h.Place<ui::CheckBox>(0, 80, 120, 20);
    // A doubled ampersand stands for a literal one, so the access key here is C, from the first
    // single ampersand.
    check.setCaption("&Check && go");
    int clicks = 0;
    ok.OnClick = [&] { ++clicks; };
    ok.SetFocus();
    h.Key('N', ui::vbAltMask); // the label hands the focus to the next control
    EXPECT_TRUE(name.HasFocus());
    h.Type("o"); // a text box takes letters as text
    EXPECT_EQ(name.Text(), "o");
    EXPECT_EQ(clicks, 0);
    // An access key on a button both clicks it and moves the focus to it, which the plain letter
    // below relies on: with the focus still in the text box, "c" would be typed as text.
    h.Key('O', ui::vbAltMask);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ok.HasFocus());
    h.Type("c"); // a button does not: the plain letter is an access key
    EXPECT_EQ(check.Value(), 1);
    EXPECT_TRUE(check.HasFocus());
    // A disabled button ignores its access key, so the count stays at 1.
    ok.setEnabled(false);
    h.Key('O', ui::vbAltMask);
    EXPECT_EQ(clicks, 1);
    // The doubled ampersand is skipped and the letter after the single one is returned in upper
    // case; a caption without an access key gives 0.
    EXPECT_EQ(ui::AccessKeyOf("Save && &exit"), 'E');
    EXPECT_EQ(ui::AccessKeyOf("no key &&"), 0);
}

TEST(Keyboard, HideCaretLastsUntilTheFocusLeaves) {
    UiHarness h;
    auto& a = h.Place<ui::TextBox>(0, 0, 100, 20);
    auto& b = h.Place<ui::TextBox>(0, 30, 100, 20);
    EXPECT_FALSE(ui::HideCaret(a.hWnd())); // not focused: no caret to hide
    a.OnGotFocus = [&] { ui::HideCaret(a.hWnd()); };
    a.SetFocus();
    EXPECT_TRUE(a.CaretHidden());
    // Without the handler nothing hides the caret on the next visit, so a caret that shows again
    // means the hidden state was dropped when the focus left.
    a.OnGotFocus = nullptr;
    b.SetFocus();
    a.SetFocus();
    EXPECT_FALSE(a.CaretHidden());
}

TEST(Focus, ActivatingAFormRestoresItsLastFocusedControl) {
    UiHarness h;
    auto& a = h.Place<ui::TextBox>(0, 0, 100, 20);
    auto& b = h.Place<ui::TextBox>(0, 30, 100, 20);
    b.SetFocus();
    auto other = std::make_shared<ui::Form>();
    // Positions are in twips, 15 to the pixel. The form starts at pixel 700, clear of the point
    // clicked on the first form below.
    other->Move(700 * 15, 10 * 15, 100 * 15, 100 * 15);
    std::string trace;
    h.form().OnDeactivate = [&] { trace += "deactivate "; };
    h.form().OnActivate = [&] { trace += "activate "; };
    b.OnLostFocus = [&] { trace += "b-lost "; };
    b.OnGotFocus = [&] { trace += "b-got "; };
    other->Show();
    EXPECT_EQ(ui::GetActiveWindow(), other->hWnd());
    EXPECT_EQ(ui::GetFocus(), other->hWnd()); // a form without controls takes it itself
    // No control lies at this point, so b gets the focus back from the form's activation and not
    // from being clicked.
    h.ClickOn(h.form(), 300, 300);
    EXPECT_TRUE(b.HasFocus());
    EXPECT_FALSE(a.HasFocus());
    // The two directions mirror each other: Deactivate comes before the control loses the focus,
    // and Activate after it has the focus again.
    EXPECT_EQ(trace, "deactivate b-lost b-got activate ");
}

namespace {
// A container that hears the focus entering and leaving it, as a control's host object does.
class Host : public ui::Control {
  public:
    Host() : ui::Control("Host") {}
    std::string trace;
    void RaiseEnterFocus() override { trace += "enter "; }
    void RaiseExitFocus() override { trace += "exit "; }
};
} // namespace

TEST(Focus, EnterAndExitFocusMarkTheFocusCrossingAContainersEdge) {
    UiHarness h;
    auto& host = h.Place<Host>(0, 0, 300, 100);
    auto& first = host.Add<ui::TextBox>();
    first.Move(0, 0, 100, 20);
    auto& second = host.Add<ui::TextBox>();
    second.Move(0, 30, 100, 20);
    auto& outside = h.Place<ui::TextBox>(0, 200, 100, 20);
    std::string order;
    // Takes a copy of the host's trace at the moment the first box gets the focus, which proves
    // that the host hears "enter" before its child's GotFocus.
    first.OnGotFocus = [&] { order = host.trace; };
    host.SetFocus(); // a container passes the focus to its first control
    EXPECT_TRUE(first.HasFocus());
    EXPECT_EQ(order, "enter ");
    // A move between two children stays inside the host and adds nothing to the trace; the move to
    // the outside box adds the single "exit".
    second.SetFocus();
    outside.SetFocus();
    EXPECT_EQ(host.trace, "enter exit ");
}
