// Constituent controls: their properties and notifications, control arrays, forms, and
// handlers that unload what they run in.
#include "../automation/ErrorOf.h"
#include "support/UiHarness.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Form.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

namespace ui = tavelo::platform::ui;
using tavelo::platform::automation::RuntimeError;
using tavelo::platform::automation::test_support::ErrorOf;
using tavelo::testsupport::EventRecorder;
using tavelo::testsupport::UiHarness;

// Nothing pumps messages between a set and its check, so the handlers must run inside the setter.
// They also read the property back, which means the new value has to be stored before the
// notification goes out.
TEST(Controls, LabelAndTextBoxRaiseChangeBeforeTheSetReturns) {
    UiHarness h;
    auto& label = h.Place<ui::Label>(0, 0, 100, 20);
    auto& box = h.Place<ui::TextBox>(0, 30, 100, 20);
    std::string seen;
    label.OnChange = [&] { seen += "label:" + label.Caption() + " "; };
    box.OnChange = [&] { seen += "box:" + box.Text() + " "; };
    label.setCaption("05/03/2004");
    EXPECT_EQ(seen, "label:05/03/2004 ");
    label.setCaption("05/03/2004"); // every set of a caption is reported
    box.setText("12");
    EXPECT_EQ(seen, "label:05/03/2004 label:05/03/2004 box:12 ");
    box.setText("12"); // the same text is no change
    EXPECT_EQ(seen, "label:05/03/2004 label:05/03/2004 box:12 ");
}

TEST(Controls, TextBoxSelectionAndEditing) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(0, 0, 200, 20);
    box.SetFocus();
    box.setText("hello world");
    // Setting the text leaves the caret at the start, not after the new text.
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_EQ(box.SelLength(), 0);
    box.setSelStart(6);
    // The text has 11 characters and the selection starts at 6, so 50 is cut to 5.
    box.setSelLength(50); // limited to the text
    EXPECT_EQ(box.SelLength(), 5);
    EXPECT_EQ(box.SelText(), "world");
    h.Type("Z"); // typing replaces the selection
    EXPECT_EQ(box.Text(), "hello Z");
    EXPECT_EQ(box.SelStart(), 7);
    // Backspace removes the Z and leaves the caret at 6. Two Shift+Left presses then extend the
    // selection leftwards, and SelStart reports its left edge, 4, rather than the anchor at 6.
    h.Key(ui::VK_BACK);
    h.Key(ui::VK_LEFT, ui::vbShiftMask);
    h.Key(ui::VK_LEFT, ui::vbShiftMask);
    EXPECT_EQ(box.SelStart(), 4);
    EXPECT_EQ(box.SelLength(), 2);
    // Home drops the selection as well as moving the caret; otherwise Delete would remove the two
    // selected characters instead of the "h".
    h.Key(ui::VK_HOME);
    h.Key(ui::VK_DELETE);
    EXPECT_EQ(box.Text(), "ello ");
    box.setSelStart(1);
    box.setSelLength(2);
    box.setSelText("XY");
    EXPECT_EQ(box.Text(), "eXYo ");
    EXPECT_THROW(box.setSelStart(-1), RuntimeError);
    // Locked stops both typed characters and the Delete key.
    box.setLocked(true);
    h.Type("q");
    h.Key(ui::VK_DELETE);
    EXPECT_EQ(box.Text(), "eXYo ");
    box.setLocked(false);
    // The text holds 5 characters, so a limit of 6 leaves room for the "a" and the rest of "abc"
    // is dropped.
    box.setMaxLength(6);
    box.setSelStart(5);
    h.Type("abc");
    EXPECT_EQ(box.Text(), "eXYo a");
}

TEST(Controls, ClickingATextBoxPlacesTheCaretAtTheNearestBoundary) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(0, 0, 200, 20);
    box.setText("0123456789");
    // Positions come from CaretX rather than fixed pixel numbers, so the test does not depend on
    // the widths of the font's digits.
    const int x = box.CaretX(4);
    h.ClickOn(box, x + 1, 5);
    EXPECT_EQ(box.SelStart(), 4);
    // The raw mouse calls take screen coordinates, unlike ClickOn, whose offsets are relative to
    // the control. Dragging from boundary 2 to 7 selects 5 characters.
    const auto from = h.ScreenPointOf(box, box.CaretX(2), 5);
    const auto to = h.ScreenPointOf(box, box.CaretX(7), 5);
    h.MouseDown(1, from.x, from.y);
    h.MouseMove(to.x, to.y);
    h.MouseUp(1, to.x, to.y);
    EXPECT_EQ(box.SelStart(), 2);
    EXPECT_EQ(box.SelLength(), 5);
}

// The count goes up for 0 to 1 and 1 to 2 from code, 2 to 1 by mouse and 1 to 0 by Space, which
// makes 4. Setting 1 a second time changes nothing and raises no Click.
TEST(Controls, CheckBoxClickFollowsEveryValueChange) {
    UiHarness h;
    auto& check = h.Place<ui::CheckBox>(0, 0, 120, 20);
    int clicks = 0;
    check.OnClick = [&] { ++clicks; };
    check.setValue(1);
    check.setValue(1);
    EXPECT_EQ(clicks, 1);
    check.setValue(2);
    h.ClickOn(check, 5, 5); // grayed -> checked
    EXPECT_EQ(check.Value(), 1);
    h.Key(ui::VK_SPACE); // checked -> unchecked
    EXPECT_EQ(check.Value(), 0);
    EXPECT_EQ(clicks, 4);
    h.Click(2, h.ScreenPointOf(check, 5, 5).x, h.ScreenPointOf(check, 5, 5).y);
    EXPECT_EQ(check.Value(), 0); // the right button does not toggle
    EXPECT_THROW(check.setValue(3), RuntimeError);
}

TEST(Controls, MouseSequencesAndDoubleClicks) {
    UiHarness h;
    auto& picture = h.Place<ui::PictureBox>(10, 10, 100, 100);
    // With a pixel scale the picture box reports the mouse in the units ClickOn uses, so an offset
    // of 3, 4 is recorded as "3 4".
    picture.setScaleMode(ui::ScaleMode::Pixels);
    auto& button = h.Place<ui::CommandButton>(200, 10, 80, 25);
    EventRecorder& rec = h.events();
    rec.Watch(picture, "pic");
    rec.Watch(button, "cmd");
    h.ClickOn(picture, 3, 4, 2); // right button: Click on a picture box, not on a button
    h.ClickOn(button, 3, 4, 2);
    // The press on the button first validates the old control, takes its focus and gives it to the
    // button; MouseDown follows only then. The pointer's move to the button comes before all of
    // that.
    EXPECT_EQ(rec.Joined(),
              "pic.MouseMove 0 0 3 4, pic.GotFocus, pic.MouseDown 2 0 3 4, "
              "pic.MouseUp 2 0 3 4, pic.Click, cmd.MouseMove 0 0 3 4, pic.Validate, "
              "pic.LostFocus, cmd.GotFocus, cmd.MouseDown 2 0 3 4, cmd.MouseUp 2 0 3 4");
    rec.Clear();
    h.ClickOn(picture, 5, 5);
    h.ClickOn(picture, 5, 5); // a quick second press on the same place
    // In the second press DblClick takes the place of MouseDown, and its MouseUp is followed by no
    // further Click.
    EXPECT_EQ(rec.Joined(), "pic.MouseMove 0 0 5 5, cmd.Validate, cmd.LostFocus, pic.GotFocus, "
                            "pic.MouseDown 1 0 5 5, pic.MouseUp 1 0 5 5, pic.Click, "
                            "pic.MouseMove 0 0 5 5, pic.DblClick, pic.MouseUp 1 0 5 5");
    rec.Clear();
    // Moving the clock on separates these presses in time from the ones on the picture box.
    h.Advance(600);
    h.ClickOn(button, 5, 5);
    h.ClickOn(button, 5, 5); // buttons take a double click as two clicks
    EXPECT_EQ(std::count(rec.Events().begin(), rec.Events().end(), "cmd.Click"), 2);
}

TEST(Controls, ControlArraysLoadCopiesOfTheTemplateAndUnloadThem) {
    UiHarness h;
    ui::ControlArray<ui::TextBox> boxes(h.form(), "txtData");
    ui::TextBox& templ = boxes(0);
    EXPECT_FALSE(templ.Visible());
    templ.Move(0, 0, 40, 20);
    templ.setTag("template");
    templ.setAlignment(2);
    std::vector<int> changed;
    // The wiring runs for each loaded element. The index is captured by value because the local
    // variable is gone by the time OnChange fires, while the shared vector is captured by
    // reference.
    boxes.SetWiring([&](ui::TextBox& box) {
        const int index = box.Index();
        box.OnChange = [&changed, index] { changed.push_back(index); };
    });
    EXPECT_EQ(boxes.UBound(), 0);
    ui::TextBox& one = boxes.Load(1);
    // Indexes may leave gaps: with 0, 1 and 3 present, UBound is the highest index, 3, and Count
    // is the number of elements, also 3.
    ui::TextBox& three = boxes.Load(3);
    EXPECT_EQ(boxes.UBound(), 3);
    EXPECT_EQ(boxes.Count(), 3);
    EXPECT_FALSE(one.Visible());
    EXPECT_EQ(one.Tag(), "template");
    EXPECT_EQ(one.Alignment(), 2);
    EXPECT_EQ(one.Width(), 40);
    EXPECT_EQ(three.Index(), 3);
    EXPECT_GT(three.TabIndex(), one.TabIndex());
    // Setting the texts in reverse order of loading shows that each copy reports its own index.
    three.setText("x");
    one.setText("y");
    EXPECT_EQ(changed, (std::vector<int>{3, 1}));
    // The handle is saved first because the reference to the element must not be used after
    // Unload.
    const ui::HWND gone = three.hWnd();
    boxes.Unload(3);
    EXPECT_FALSE(ui::IsWindow(gone));
    EXPECT_EQ(boxes.UBound(), 1);
    // The runtime's errors for elements that are not there, already there or the template.
    auto number = [](auto&& f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    // 340 means the element does not exist, 360 that it is already loaded, 362 that it cannot be
    // unloaded, and 9 that the index is negative.
    EXPECT_EQ(number([&] { boxes(3); }), 340);
    EXPECT_EQ(number([&] { boxes.Unload(3); }), 340);
    EXPECT_EQ(number([&] { boxes.Load(1); }), 360);
    EXPECT_EQ(number([&] { boxes.Unload(0); }), 362);
    EXPECT_EQ(number([&] { boxes.Load(-1); }), 9);
    boxes.Load(3); // loads again
    EXPECT_EQ(boxes.UBound(), 3);
}

TEST(Controls, ControlArraysMayStartWithVisibleMembersPlacedAtDesignTime) {
    UiHarness h;
    // With FirstElement::Member, element 0 is a visible control in its own right, not the hidden
    // template of the previous test.
    ui::ControlArray<ui::Frame> panels(h.form(), "fraPanel", ui::FirstElement::Member);
    std::vector<int> wired;
    panels.SetWiring([&](ui::Frame& f) { wired.push_back(f.Index()); });
    ui::Frame& zero = panels(0);
    ui::Frame& one = panels.Place(1);
    EXPECT_TRUE(zero.Visible());
    EXPECT_TRUE(one.Visible());
    EXPECT_EQ(one.Index(), 1);
    EXPECT_EQ(one.Name(), "fraPanel");
    EXPECT_EQ(one.Parent(), zero.Parent());
    // The wiring reaches element 0 as well as the placed one, once each.
    EXPECT_EQ(wired, (std::vector<int>{0, 1}));
    zero.setCaption("first");
    ui::Frame& two = panels.Load(2); // a loaded copy of element 0 starts invisible
    EXPECT_FALSE(two.Visible());
    EXPECT_EQ(two.Caption(), "first");
    EXPECT_EQ(ErrorOf([&] { panels.Unload(0); }), 362);
    // Unload accepts elements made by Load, not those made by Place, and refuses the latter with
    // the same number as element 0.
    EXPECT_EQ(ErrorOf([&] { panels.Unload(1); }), 362); // placed members stay
    EXPECT_EQ(ErrorOf([&] { panels.Place(2); }), 360);
    EXPECT_EQ(ErrorOf([&] { panels.Place(-1); }), 9);
    panels.Unload(2);
    EXPECT_EQ(panels.UBound(), 1);
    EXPECT_EQ(panels.Count(), 2);
}

TEST(Controls, HandlersMayUnloadTheElementOrFormTheyRunIn) {
    UiHarness h;
    {
        ui::ControlArray<ui::TextBox> boxes(h.form(), "txt");
        ui::TextBox& one = boxes.Load(1);
        one.setVisible(true);
        one.SetFocus();
        // The handler is stored in the box that it unloads, so the code that called it must cope
        // with the box being gone on return. Zeroing the key code swallows the key.
        one.OnKeyDown = [&boxes](int& code, int) {
            boxes.Unload(1); // the element goes while its handler runs
            code = 0;
        };
        h.Type("a");
        EXPECT_FALSE(boxes.Exists(1));
        // The old reference is dead, so the reloaded element needs a new one.
        ui::TextBox& again = boxes.Load(1);
        again.OnChange = [&boxes] { boxes.Unload(1); };
        again.setText("x"); // Change unloads it, from code
        EXPECT_FALSE(boxes.Exists(1));
    }
    auto f = std::make_shared<ui::Form>();
    auto& button = f->Add<ui::CommandButton>();
    button.Move(0, 0, 1200, 400);
    int unloads = 0, upsAfter = 0;
    f->OnUnload = [&](int&) { ++unloads; };
    button.OnMouseUp = [&](int, int, float, float) { ++upsAfter; };
    // The handler captures the shared pointer by reference, so the reset drops the test's own
    // ownership, not that of a copy.
    button.OnClick = [&] {
        f->Unload();
        f->Unload(); // twice is harmless
        f.reset();   // and the last owner lets go while the button's handler runs
    };
    // A weak pointer does not keep the form alive, so it can show at the end that the form was
    // really destroyed.
    std::weak_ptr<ui::Form> watch = f;
    f->Show();
    // The point is worked out before the first click, while the button still exists. The second
    // click goes to the same spot and must add neither an unload nor a MouseUp.
    const auto p = h.ScreenPointOf(button, 5, 5);
    h.Click(1, p.x, p.y);
    h.Click(1, p.x, p.y); // nothing is there any more
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(upsAfter, 1);
    EXPECT_TRUE(watch.expired());
}

TEST(Controls, FormUnloadCanBeCancelledAndLoadRunsOnce) {
    UiHarness h;
    auto f = std::make_shared<ui::Form>();
    int loads = 0;
    bool keep = true;
    f->OnLoad = [&] { ++loads; };
    // A nonzero cancel keeps the form loaded. The flag is read at each unload, so flipping it
    // below lets the next attempt succeed.
    f->OnUnload = [&](int& cancel) { cancel = keep ? 1 : 0; };
    f->Show();
    f->Show();
    EXPECT_EQ(loads, 1);
    f->Unload();
    EXPECT_TRUE(f->IsLoaded());
    keep = false;
    // WM_CLOSE takes the form through the same unloading as the method, and showing it afterwards
    // runs Load a second time.
    ui::SendMessageA(f->hWnd(), ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(f->IsLoaded());
    f->Show();
    EXPECT_EQ(loads, 2);
    EXPECT_THROW(f->Show(ui::vbModal), RuntimeError); // already shown
}

TEST(Controls, MovingAndScalingConvertTwipsToPixels) {
    UiHarness h;
    auto f = std::make_shared<ui::Form>();
    f->setBorderStyle(0);
    auto& box = f->Add<ui::TextBox>();
    // At 15 twips to the pixel, 150, 300, 1500 and 330 become 10, 20, 100 and 22.
    box.Move(150, 300, 1500, 330); // twips on a twips form
    f->Show();
    EXPECT_EQ(box.X(), 10);
    EXPECT_EQ(box.Y(), 20);
    EXPECT_EQ(box.PixelWidth(), 100);
    EXPECT_EQ(box.PixelHeight(), 22);
    EXPECT_EQ(box.Left(), 150);
    // A new scale mode does not move the box; it changes the unit its position is reported in, so
    // the same place reads 10 instead of 150.
    f->setScaleMode(ui::ScaleMode::Pixels);
    EXPECT_EQ(box.Left(), 10);
    EXPECT_EQ(box.Width(), 100);
    EXPECT_THROW(box.Move(0, 0, -1), RuntimeError);
}
