// The General page in the container's property dialog, driven by clicks and keys as a person
// would: the page is made through the library's class factory by the name the control lists,
// shows first, edits every field, applies, and keeps a failed apply on screen.
#include "support/StandInControl.h"
#include "support/UiHarness.h"

#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"
#include "platform/control/PropertyDialog.h"
#include "platform/locale/Locale.h"
#include "platform/ui/Messages.h"
#include "propertypage/General.h"

#include <gtest/gtest.h>

namespace {

using namespace tavelo;
using platform::automation::Variant;
using platform::control::PropertyDialog;
using propertypage::General;
using testsupport::StandInControl;
using testsupport::UiHarness;
namespace com = platform::com;
namespace ui = platform::ui;

// Page classes by the names controls list, through the library's own factories.
com::DispatchPtr LibraryPage(std::string_view name, com::Dispatchable&) {
    // The page name is resolved in two steps, first to a class id through the type library and
    // then to a factory by that id. A name whose id has no factory gives a null page rather than a
    // failure here. The second argument is not used.
    auto* factory = frame::FindClassFactory(frame::ClassInfo(name).Clsid());
    return factory ? factory->CreateInstance() : nullptr;
}

class GeneralInDialog : public ::testing::Test {
  protected:
    // Page 0 is taken to be General; if it were another class, the cast to a reference would throw
    // std::bad_cast. The reference belongs to the dialog's page, so use it while the dialog
    // exists.
    General& Page(PropertyDialog& d) { return dynamic_cast<General&>(*d.PageObject(0)); }
    // x and y count from the window's own corner and are turned into screen coordinates, which is
    // what the queue takes.
    void Click(const ui::Window& w, int x = 5, int y = 5) {
        const ui::POINT p = h.ScreenPointOf(w, x, y);
        h.QueueClick(1, p.x, p.y);
    }
    // Clicks into a text box and replaces its text by typing, as a person would: Home, then
    // Delete for every character (Backspace is filtered out of the numeric fields).
    void Retype(ui::TextBox& box, const std::string& text) {
        Click(box);
        h.QueueKey(ui::VK_HOME);
        // The bound is read again on each pass and stays put because the keys are queued, not yet
        // delivered. With "100" in the box, three Deletes are queued; if they took effect at once,
        // the loop would end early and leave a character behind.
        for (std::size_t i = 0; i < box.Text().size(); ++i)
            h.QueueKey(ui::VK_DELETE);
        h.QueueType(text);
    }

    UiHarness h;
};

TEST_F(GeneralInDialog, APersonEditsEveryCommandBoxFieldAndApplies) {
    auto button = StandInControl::Make(frame::ClassInfo("CommandBox"));
    button->Set("Enabled", Variant(true));
    button->Set("Text", Variant(std::string("Save")));
    button->Set("Interleave", Variant(3));
    PropertyDialog dialog({button}, LibraryPage);
    ASSERT_EQ(dialog.PageCount(), 4);
    EXPECT_EQ(dialog.tabPages.Captions(),
              (std::vector<std::string>{"General", "Color", "Font", "Picture"}));
    General& page = Page(dialog);
    // Expectations inside an idle step that is not reached would pass unnoticed. The last step
    // sets this flag, and the check after Show proves that the chain ran to its end.
    bool done = false;
    // The steps are registered before Show because control does not come back until the dialog
    // closes. Queued input is handled between one step and the next, so a step's effects are
    // checked in the following one.
    h.WhenIdle([&] {
        EXPECT_EQ(dialog.CurrentPage(), 0);
        EXPECT_TRUE(page.fraGeneral(0).Visible());
        EXPECT_FALSE(page.fraGeneral(1).Visible());
        // Filling the fields marked the page changed, so Apply is offered at once.
        EXPECT_TRUE(dialog.cmdApply.Enabled());
        EXPECT_TRUE(page.chkEnabled.HasFocus()); // the first field in the tab order
        // Enabled was set to true, so this click turns it off. The other three properties were not
        // set, start unchecked and are turned on.
        Click(page.chkEnabled);
        Click(page.chkHighLighted);
        Click(page.chkUseMaskColor);
        Click(page.chkShowFocusRect);
        Retype(page.txtText, "Go on");
        Retype(page.txtInterleave, "12abc"); // the letters are filtered out
        Click(dialog.cmdApply);
    });
    h.WhenIdle([&] {
        EXPECT_EQ(page.txtInterleave.Text(), "12");
        EXPECT_EQ(button->Get("Enabled"), Variant(false));
        EXPECT_EQ(button->Get("HighLighted"), Variant(true));
        EXPECT_EQ(button->Get("UseMaskColor"), Variant(true));
        EXPECT_EQ(button->Get("ShowFocusRect"), Variant(true));
        EXPECT_EQ(button->Get("Text").ToString(), "Go on");
        EXPECT_EQ(button->Get("Interleave"), Variant(12));
        EXPECT_FALSE(dialog.cmdApply.Enabled());
        // Turns Enabled back on after the first apply wrote false. The OK click in the next step
        // writes it, which gives the true checked after Show.
        Click(page.chkEnabled);
    });
    h.WhenIdle([&] {
        EXPECT_TRUE(dialog.cmdApply.Enabled()); // the click marked the page again
        done = true;
        Click(dialog.cmdOK); // applies and closes
    });
    dialog.Show();
    EXPECT_TRUE(done);
    EXPECT_FALSE(dialog.Form().IsLoaded());
    EXPECT_EQ(button->Get("Enabled"), Variant(true));
}

TEST_F(GeneralInDialog, APersonEditsEveryProgressBoxFieldAndApplies) {
    // Declared ahead of the dialog so that the Italian separators are in force both when the
    // fields are filled and when OK converts them back: "150,5" becomes 150.5 and "1,25" becomes
    // 1.25.
    platform::locale::ScopedLocale locale("it_IT"); // the comma is the decimal separator
    auto bar = StandInControl::Make(frame::ClassInfo("ProgressBox"));
    bar->Set("TimerChangedInterval", Variant(250));
    bar->Set("MaxValue", Variant(100.0));
    bar->Set("Enabled", Variant(true));
    PropertyDialog dialog({bar}, LibraryPage);
    General& page = Page(dialog);
    h.WhenIdle([&] {
        EXPECT_FALSE(page.fraGeneral(0).Visible());
        EXPECT_TRUE(page.fraGeneral(1).Visible());
        EXPECT_TRUE(page.txtTimerChangedInterval.HasFocus());
        Retype(page.txtTimerChangedInterval, "1000");
        Retype(page.txtPercentual, "25");
        Retype(page.txtMaxValue, "150,5");
        Retype(page.txtMinValue, "1,25");
        Click(page.chkShowPercentual);
        Retype(page.txtValue, "20,75");
        Click(page.chkEnabledPB);
        Retype(page.txtTextPB, "Copia: ");
        Click(dialog.cmdOK);
    });
    dialog.Show();
    EXPECT_FALSE(dialog.Form().IsLoaded());
    // The list holds what the page wrote; the three Set calls above do not appear in it. Enabled
    // comes before Text here, although the tab order has them the other way round.
    EXPECT_EQ(bar->writes,
              (std::vector<std::string>{"TimerChangedInterval", "Percentual", "MaxValue",
                                        "MinValue", "ShowPercentual", "Value", "Enabled", "Text"}));
    EXPECT_EQ(bar->Get("TimerChangedInterval"), Variant(1000));
    EXPECT_EQ(bar->Get("Percentual").ToDouble(), 25);
    EXPECT_EQ(bar->Get("MaxValue").ToDouble(), 150.5);
    EXPECT_EQ(bar->Get("MinValue").ToDouble(), 1.25);
    EXPECT_EQ(bar->Get("ShowPercentual"), Variant(true));
    EXPECT_EQ(bar->Get("Value").ToDouble(), 20.75);
    EXPECT_EQ(bar->Get("Enabled"), Variant(false));
    EXPECT_EQ(bar->Get("Text").ToString(), "Copia: ");
}

TEST_F(GeneralInDialog, TabWalksThePageFieldsInTheirOrderThenTheButtons) {
    auto bar = StandInControl::Make(frame::ClassInfo("ProgressBox"));
    PropertyDialog dialog({bar}, LibraryPage);
    General& page = Page(dialog);
    // The page's eight fields are followed by the dialog's three buttons. The first field stands
    // again at the end, so the walk also proves that Tab wraps round.
    const std::vector<ui::Control*> order{&page.txtTimerChangedInterval,
                                          &page.txtPercentual,
                                          &page.txtMaxValue,
                                          &page.txtMinValue,
                                          &page.chkShowPercentual,
                                          &page.txtValue,
                                          &page.txtTextPB,
                                          &page.chkEnabledPB,
                                          &dialog.cmdOK,
                                          &dialog.cmdCancel,
                                          &dialog.cmdApply,
                                          &page.txtTimerChangedInterval};
    std::size_t step = 0;
    // Each run checks one entry, queues a Tab and registers itself for the next idle moment. It
    // needs a name for that, and both it and the counter live until Show has returned.
    std::function<void()> next = [&] {
        ASSERT_TRUE(order[step]->HasFocus()) << "step " << step << ": " << order[step]->Name();
        // After the twelfth entry the counter equals the size of the list, and Escape closes the
        // dialog so that Show can return.
        if (++step == order.size()) {
            h.QueueKey(ui::VK_ESCAPE);
            return;
        }
        h.QueueKey(ui::VK_TAB);
        h.WhenIdle(next);
    };
    h.WhenIdle(next);
    dialog.Show();
    EXPECT_EQ(step, order.size());
}

TEST_F(GeneralInDialog, AnEmptyMaxValueStopsTheApplyWithTheErrorOnScreen) {
    auto bar = StandInControl::Make(frame::ClassInfo("ProgressBox"));
    bar->Set("MaxValue", Variant(100.0));
    bar->Set("MinValue", Variant(5.0));
    PropertyDialog dialog({bar}, LibraryPage);
    General& page = Page(dialog);
    bool shown = false;
    h.WhenIdle([&] {
        Retype(page.txtTimerChangedInterval, "500");
        Retype(page.txtPercentual, "40");
        Retype(page.txtMaxValue, "");
        Retype(page.txtMinValue, "7");
        Click(dialog.cmdOK);
    });
    // This step runs while the error message is still open, between the failed OK and the Return
    // that dismisses it.
    h.WhenIdle([&] {
        shown = true;
        // A backward search starting at position 0 can match only at the very beginning, so this
        // tests for a prefix and leaves the rest of the message free.
        EXPECT_EQ(dialog.LastMessage().rfind("Run-time error '13':\n\nType mismatch", 0), 0u)
            << dialog.LastMessage();
        // Written before the failure, kept; the rest untouched.
        EXPECT_EQ(bar->writes, (std::vector<std::string>{"TimerChangedInterval", "Percentual"}));
        EXPECT_EQ(bar->Get("TimerChangedInterval"), Variant(500));
        EXPECT_EQ(bar->Get("MinValue").ToDouble(), 5);
        h.QueueKey(ui::VK_RETURN); // closes the message
    });
    h.WhenIdle([&] {
        EXPECT_TRUE(dialog.Form().IsLoaded());
        EXPECT_EQ(dialog.CurrentPage(), 0);
        EXPECT_TRUE(dialog.cmdApply.Enabled());
        // The box is still empty, so no Delete is queued before the new text. The 7 typed earlier
        // is still in the MinValue field and reaches the control with this second apply.
        Retype(page.txtMaxValue, "90");
        Click(dialog.cmdOK);
    });
    dialog.Show();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dialog.Form().IsLoaded());
    EXPECT_EQ(bar->Get("MaxValue").ToDouble(), 90);
    EXPECT_EQ(bar->Get("MinValue").ToDouble(), 7);
}

TEST_F(GeneralInDialog, ShownPercentagesApplyRoundedHalvesToEvenInTheUsersLocale) {
    // The percentage field takes no comma from the keyboard, but it shows the control's value
    // with the locale's separator, and applying converts that text back.
    struct Case {
        // The control's value, the text the field shows for it, and the value after applying. 12.5
        // goes to 12 and 13.5 to 14, the even neighbour in both cases.
        const char* locale;
        double value;
        const char* shown;
        double written;
    } cases[] = {{"it_IT", 12.5, "12,5", 12},
                 {"it_IT", 13.5, "13,5", 14},
                 {"en_US", 12.5, "12.5", 12},
                 {"en_US", 13.5, "13.5", 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.shown);
        platform::locale::ScopedLocale locale(c.locale);
        auto bar = StandInControl::Make(frame::ClassInfo("ProgressBox"));
        bar->Set("MaxValue", Variant(100.0));
        bar->Set("Percentual", Variant(c.value));
        PropertyDialog dialog({bar}, LibraryPage);
        General& page = Page(dialog);
        // Nothing is typed: filling the fields has already marked the page changed, so Apply can
        // be clicked straight away. Closing waits for a second step, after the apply has run.
        h.WhenIdle([&] {
            EXPECT_EQ(page.txtPercentual.Text(), c.shown);
            Click(dialog.cmdApply);
        });
        h.WhenIdle([&] { Click(dialog.cmdOK); });
        dialog.Show();
        EXPECT_EQ(bar->Get("Percentual").ToDouble(), c.written);
    }
}

} // namespace
