// Mouse, keys, access keys, focus and hover through the headless window system with real
// input, as a person at the screen would drive the button.
#include "ButtonFixture.h"

#include "platform/ui/Form.h"
#include "platform/ui/Messages.h"

namespace tavelo::commandbox::testing {
namespace {

using control::vbAltMask;

// One row of the table: act plays the input and heard is the complete log it must leave. The text
// is compared as a whole, so an extra event or a different order fails just like a missing one.
struct InputCase {
    const char* name;
    std::function<void(ButtonFixture&, CommandBox&)> act;
    const char* heard; // MouseMove left out
};

class Input : public ButtonFixture {
  public:
    // The point is taken inside the button, so the events report it back as 30 20 whatever the
    // button's place on the screen.
    void Press(CommandBox& b, int button) {
        const ui::POINT p = At(b, 30, 20);
        harness.MouseDown(button, p.x, p.y);
    }
    void Release(CommandBox& b, int button) {
        const ui::POINT p = At(b, 30, 20);
        harness.MouseUp(button, p.x, p.y);
    }
};

TEST_F(Input, EventSequences) {
    const std::vector<InputCase> cases = {
        {"LeftClick",
         [](ButtonFixture& f, CommandBox& b) {
             // The cast down holds because the loop passes *this, and every TEST_F body here runs
             // in a class derived from Input.
             auto& in = static_cast<Input&>(f);
             in.Press(b, 1);
             EXPECT_TRUE(b.Pressed());
             in.Release(b, 1);
             EXPECT_FALSE(b.Pressed());
         },
         "CommandBox1.MouseDown 1 0 30 20, CommandBox1.MouseUp 1 0 30 20, CommandBox1.Click"},
        {"RightClickIsNoClickAndNoPress",
         [](ButtonFixture& f, CommandBox& b) {
             auto& in = static_cast<Input&>(f);
             in.Press(b, 2);
             EXPECT_FALSE(b.Pressed());
             in.Release(b, 2);
         },
         "CommandBox1.MouseDown 2 0 30 20, CommandBox1.MouseUp 2 0 30 20"},
        {"EnterWithRepeatClicksOncePerKeyDown",
         [](ButtonFixture& f, CommandBox&) {
             // The third argument marks a repeat of a key held down. Each of the three downs gives
             // its own Click and KeyPress 13, and the release adds nothing to the log.
             f.harness.KeyDown(ui::VK_RETURN);
             f.harness.KeyDown(ui::VK_RETURN, 0, true);
             f.harness.KeyDown(ui::VK_RETURN, 0, true);
             f.harness.KeyUp(ui::VK_RETURN);
         },
         "CommandBox1.Click, CommandBox1.KeyPress 13, CommandBox1.Click, CommandBox1.KeyPress 13, "
         "CommandBox1.Click, CommandBox1.KeyPress 13"},
        {"SpaceClicksWhenItComesUp",
         [](ButtonFixture& f, CommandBox& b) {
             f.harness.KeyDown(ui::VK_SPACE);
             EXPECT_TRUE(b.Pressed());
             EXPECT_EQ(f.events.size(), 1u); // only the character
             f.harness.KeyUp(ui::VK_SPACE);
             EXPECT_FALSE(b.Pressed());
         },
         "CommandBox1.KeyPress 32, CommandBox1.Click, CommandBox1.KeyUp 32 0"},
        {"OtherKeysPassThrough", [](ButtonFixture& f, CommandBox&) { f.harness.Key('A', 1); },
         "CommandBox1.KeyDown 65 1, CommandBox1.KeyPress 65, CommandBox1.KeyUp 65 1"},
        {"AccessKeyClicksWithoutAPressedLook",
         [](ButtonFixture& f, CommandBox& b) {
             // The caption is "&Save", so Alt+S is the access key. The click comes on the way down
             // without a KeyDown event; only the release is heard, as 83 for 'S' and 4 for
             // vbAltMask.
             const auto before = b.RedrawCount();
             f.harness.KeyDown('S', vbAltMask);
             EXPECT_EQ(b.RedrawCount(), before);
             EXPECT_FALSE(b.Pressed());
             f.harness.KeyUp('S', vbAltMask);
         },
         "CommandBox1.Click, CommandBox1.KeyUp 83 4"},
        {"AccessKeyOfADisabledButtonDoesNothing",
         [](ButtonFixture& f, CommandBox& b) {
             // Focus moves and the button is disabled before the log is cleared, so neither can
             // add to it. Both key events must then reach Other as plain keys, with no Click
             // anywhere.
             f.form.Find("Other")->Host()->Window().SetFocus();
             b.setEnabled(false);
             f.events.clear();
             f.harness.Key('S', vbAltMask);
         },
         "Other.KeyDown 83 4, Other.KeyUp 83 4"},
        {"DoubleClick",
         [](ButtonFixture& f, CommandBox& b) {
             const ui::POINT p = f.harness.ScreenPointOf(ButtonFixture::Surface(b), 30, 20);
             // The clock does not advance between the two clicks and the point is the same, so the
             // second press counts as a double click: DblClick stands where MouseDown would, and
             // no second Click follows.
             f.harness.Click(1, p.x, p.y);
             f.harness.Click(1, p.x, p.y);
         },
         "CommandBox1.MouseDown 1 0 30 20, CommandBox1.MouseUp 1 0 30 20, CommandBox1.Click, "
         "CommandBox1.DblClick, CommandBox1.MouseUp 1 0 30 20"},
    };
    // Every case gets its own pair of buttons under the same names, which is why form and sites
    // are emptied at the end of each pass.
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        CommandBox& b = Place(120, 40, "CommandBox1", 10, 10);
        Place(120, 40, "Other", 10, 60);
        b.setText("&Save");
        harness.Advance(1000); // no double click with the previous case
        // Focus comes before events.clear(), so what placing and focusing log stays out of the
        // comparison. The key cases need it, as they send keys without clicking first.
        ASSERT_TRUE(Surface(b).SetFocus());
        events.clear();
        c.act(*this, b);
        EXPECT_EQ(Heard(), c.heard);
        form.Clear();
        sites.clear();
    }
}

// Two pixels tell the looks apart: (2, 2) lies on the default outline of a Double Border button,
// (5, 5) on the corner of its focus rectangle. The captions are emptied so that no text can cover
// them.
TEST_F(Input, FocusDrawsTheDefaultLookAndLosingItRemovesIt) {
    CommandBox& a = Place(100, 30, "A", 10, 10);
    CommandBox& b = Place(100, 30, "B", 10, 60);
    a.setText("");
    b.setText("");
    const std::int32_t face = Sys(ColorFace);
    ASSERT_EQ(Pixel(a, 2, 2), Sys(ColorHighlight)); // Double Border, not default

    ASSERT_TRUE(Surface(a).SetFocus());
    EXPECT_TRUE(a.HasFocus());
    EXPECT_EQ(Pixel(a, 2, 2), 0);               // the black outline
    // The focus rectangle inverts what is under it: a face of 0xC0C0C0, for instance, would read
    // 0x3F3F3F here.
    EXPECT_EQ(Pixel(a, 5, 5), face ^ 0xFFFFFF); // the focus rectangle

    ASSERT_TRUE(Surface(b).SetFocus());
    EXPECT_EQ(Pixel(a, 2, 2), Sys(ColorHighlight));
    EXPECT_EQ(Pixel(a, 5, 5), face);
    EXPECT_EQ(Pixel(b, 2, 2), 0);

    // The form's default button keeps its outline while no other button has the focus.
    form.SetDefaultButton(&Site(0));
    EXPECT_EQ(Pixel(a, 2, 2), Sys(ColorHighlight)); // B has the focus and shows as default
    // With the focus taken from B, the default look has to return to A, the form's default button,
    // without A being focused.
    ui::SetFocus(nullptr);
    EXPECT_EQ(Pixel(a, 2, 2), 0);
    EXPECT_EQ(Pixel(a, 5, 5), face); // default, but no focus rectangle
    EXPECT_EQ(Pixel(b, 2, 2), Sys(ColorHighlight));
}

TEST_F(Input, DefaultAndCancelButtonsTakeEnterAndEscape) {
    Place(100, 30, "Ok", 10, 10);
    Place(100, 30, "Cancel", 10, 60);
    CommandBox& third = Place(100, 30, "Third", 10, 110);
    form.SetDefaultButton(&Site(0));
    form.SetCancelButton(&Site(1));
    // Focus on a button: Enter is that button's own, Escape the cancel button's.
    ASSERT_TRUE(Surface(third).SetFocus());
    events.clear();
    // Enter is consumed on the way down, so Third logs no KeyUp 13. Escape clicks Cancel, but its
    // release still goes to Third, which kept the focus.
    harness.Key(ui::VK_RETURN);
    harness.Key(ui::VK_ESCAPE);
    EXPECT_EQ(Heard(), "Third.Click, Third.KeyPress 13, Cancel.Click, Third.KeyUp 27 0");
    // Focus on the form itself: Enter reaches the default button.
    ui::SetFocus(nullptr);
    // No clear stands between the comparisons in this test: each Heard() has to leave an empty log
    // behind, so the next one sees only its own key.
    harness.Key(ui::VK_RETURN);
    EXPECT_EQ(Heard(), "Ok.Click");
    // A disabled default button takes nothing.
    boxes[0]->setEnabled(false);
    harness.Key(ui::VK_RETURN);
    EXPECT_EQ(Heard(), "");
}

TEST_F(Input, AmbientChangeNamesCompareExactly) {
    CommandBox& b = Place(100, 30);
    // Neither a known name in the wrong case nor another ambient property may repaint; the exact
    // name repaints once.
    const auto before = b.RedrawCount();
    b.AmbientChanged("displayasdefault");
    b.AmbientChanged("Font");
    EXPECT_EQ(b.RedrawCount(), before);
    b.AmbientChanged("DisplayAsDefault");
    EXPECT_EQ(b.RedrawCount(), before + 1);
}

// ---- hover on the virtual clock ----

class Hover : public ButtonFixture {
  protected:
    // The picture is what makes hovering visible: a button without one stays in StateNoPicture and
    // never turns hot.
    CommandBox& Hot() {
        CommandBox& b = Place(120, 40, "CommandBox1", 10, 10);
        b.setPicture(Solid(16, 16, 0x0000FF));
        return b;
    }
    // The point is outside the buttons these tests place, which end at x = 130, so the move goes
    // to the form itself.
    void Off() {
        const ui::POINT p = harness.ScreenPointOf(form.Form(), 300, 200);
        harness.MouseMove(p.x, p.y);
    }
};

TEST_F(Hover, FirstMoveTurnsHotAndLeavingTurnsNormalWithin50Ms) {
    CommandBox& b = Hot();
    ASSERT_EQ(b.State(), CommandBox::StateNormal);
    MoveTo(b, 60, 20);
    EXPECT_EQ(b.State(), CommandBox::StateHot);
    EXPECT_TRUE(b.HoverTracking());
    Off(); // the form hears this move, not the button
    EXPECT_EQ(b.State(), CommandBox::StateHot);
    // Leaving is noticed by a timer tick every 50 ms, not by a mouse event, so the button is still
    // hot until the clock moves.
    harness.Advance(50);
    EXPECT_EQ(b.State(), CommandBox::StateNormal);
    EXPECT_FALSE(b.HoverTracking());
}

TEST_F(Hover, ATickThatChangesNothingDoesNotRepaint) {
    CommandBox& b = Hot();
    MoveTo(b, 60, 20);
    const auto before = b.RedrawCount();
    harness.Advance(500); // ten ticks with the cursor still over the button
    EXPECT_EQ(b.RedrawCount(), before);
    EXPECT_TRUE(b.HoverTracking());
    MoveTo(b, 61, 21); // moves over a hot button repaint nothing either
    EXPECT_EQ(b.RedrawCount(), before);
}

// The cursor never moves here and stays within the button's rectangle, so comparing coordinates
// alone would keep it hot. The tick has to see that another window is now under the cursor.
TEST_F(Hover, ACoveringWindowCountsAsLeaving) {
    CommandBox& b = Hot();
    MoveTo(b, 60, 20);
    ASSERT_EQ(b.State(), CommandBox::StateHot);
    ui::Form tip;
    const ui::POINT p = At(b, 0, 0);
    tip.setBorderStyle(0);
    // Form positions are in twips, 15 to a pixel: 120 x 40 pixels become 1800 x 600, exactly over
    // the button.
    tip.Move(p.x * 15.0, p.y * 15.0, 120 * 15.0, 40 * 15.0);
    tip.Show();
    harness.Advance(50);
    EXPECT_EQ(b.State(), CommandBox::StateNormal);
    EXPECT_FALSE(b.HoverTracking());
    tip.Unload();
}

TEST_F(Hover, ATrackingStartedOffTheButtonStopsAtTheNextTick) {
    CommandBox& b = Hot();
    Off();
    // Calling the handler directly starts the tracking without moving the cursor. The state is
    // decided by where the cursor really is, so it stays normal and the next tick ends the
    // tracking.
    b.MouseMove(0, 0, 1, 1); // a move reported while the cursor is elsewhere
    EXPECT_EQ(b.State(), CommandBox::StateNormal);
    EXPECT_TRUE(b.HoverTracking());
    harness.Advance(50);
    EXPECT_FALSE(b.HoverTracking());
}

TEST_F(Hover, DisabledAndPictureLessButtonsKeepTheirState) {
    CommandBox& b = Hot();
    CommandBox& plain = Place(120, 40, "Plain", 10, 60);
    b.setEnabled(false);
    // The handler is called directly because a disabled window gets no mouse input of its own.
    b.MouseMove(0, 0, 1, 1);
    EXPECT_EQ(b.State(), CommandBox::StateDisabled);
    MoveTo(plain, 60, 20);
    EXPECT_EQ(plain.State(), CommandBox::StateNoPicture);
    // Tracking runs even without a picture; only the state has nothing to change to.
    EXPECT_TRUE(plain.HoverTracking());
}

TEST_F(Hover, TerminationStopsTracking) {
    CommandBox& b = Hot();
    MoveTo(b, 60, 20);
    ASSERT_TRUE(b.HoverTracking());
    // The removed control is still examined and called below, through this pointer.
    auto keep = boxes.front();
    form.RemoveControl(Site());
    EXPECT_FALSE(keep->HoverTracking());
    keep->TimerProc_Timer(); // a tick already queued only stops the timer
    EXPECT_FALSE(keep->HoverTracking());
    // Two tick lengths pass after removal; a timer left running would fire into the terminated
    // control here.
    harness.Advance(100);
}

} // namespace
} // namespace tavelo::commandbox::testing
