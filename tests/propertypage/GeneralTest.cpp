// The General page against stand-in controls: its layout, which panel shows, filling and
// applying in the given order with the user's regional settings, key filtering, and failures
// that stop an apply half-way.
#include "../platform/automation/ErrorOf.h"
#include "support/StandInControl.h"
#include "support/UiHarness.h"

#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"
#include "platform/ui/Input.h"
#include "propertypage/General.h"

#include <gtest/gtest.h>

namespace {

using namespace tavelo;
using platform::automation::RuntimeError;
using platform::automation::Variant;
using platform::locale::ScopedLocale;
using propertypage::FilterNumericKey;
using propertypage::General;
using testsupport::StandInControl;

std::shared_ptr<StandInControl> Make(const char* className) {
    return StandInControl::Make(frame::ClassInfo(className));
}
namespace ui = platform::ui;

using platform::automation::test_support::ErrorOf;

class GeneralPage : public ::testing::Test {
  protected:
    GeneralPage() {
        // The page on the harness form, so its fields take focus and typed keys.
        h.form().AdoptChild(page->PropertyPage.WindowPtr());
        // Move takes pixels and the page constants are twips, 15 to the pixel: a width of 5160
        // twips becomes 344 pixels.
        page->PropertyPage.Window().Move(0, 0, General::PageWidth / 15.0,
                                         General::PageHeight / 15.0);
    }
    // The page is closed and taken off the form here, while both the harness and the page still
    // exist; members are destroyed after this body has run.
    ~GeneralPage() override {
        page->PropertyPage.Close();
        h.form().RemoveChild(page->PropertyPage.Window());
    }
    // Does the two things a container does in turn: handing over the selection fills the fields
    // from the first control, and painting then decides which panel is visible. The pointers are
    // copied into a vector of the interface type because the two vector types do not convert.
    void Select(std::vector<std::shared_ptr<StandInControl>> controls) {
        std::vector<platform::com::DispatchPtr> selection(controls.begin(), controls.end());
        page->PropertyPage.SetSelectedControls(std::move(selection));
        page->PropertyPage.PaintPage();
    }
    // Types into a field through the keyboard, as a user would.
    void TypeInto(ui::TextBox& box, const std::string& text) {
        // Typed keys go to the window with the focus, so the box must have it first. Text already
        // in the box is not cleared.
        box.SetFocus();
        h.Type(text);
    }

    // Stands first so that the window system is set up before the page is created and is torn down
    // after the page is gone.
    testsupport::UiHarness h;
    std::shared_ptr<General> page = General::Create();
    std::shared_ptr<StandInControl> button = Make("CommandBox");
    std::shared_ptr<StandInControl> bar = Make("ProgressBox");
};

TEST_F(GeneralPage, FieldsLieAtTheirDesignPositionsWithTheirCaptions) {
    struct Expected {
        // 0 is the CommandBox panel and 1 the ProgressBox panel. Position and size are in twips,
        // so a left of 840 is 56 pixels.
        int panel;
        ui::Control* control;
        const char* name;
        std::string caption;
        double left, top, width, height;
    };
    // A text box has no caption and gives an empty string, which is what its rows in the table
    // hold.
    auto caption = [](ui::Control& c) -> std::string {
        if (auto* l = dynamic_cast<ui::Label*>(&c)) return l->Caption();
        if (auto* k = dynamic_cast<ui::CheckBox*>(&c)) return k->Caption();
        return "";
    };
    General& p = *page;
    const Expected table[] = {
        {0, &p.lblInterleave, "lblInterleave", "Interleave:", 0, 30, 750, 195},
        {0, &p.txtInterleave, "txtInterleave", "", 840, 15, 840, 300},
        {0, &p.lblText, "lblText", "Text:", 390, 420, 360, 195},
        {0, &p.txtText, "txtText", "", 840, 390, 2700, 300},
        {0, &p.chkShowFocusRect, "chkShowFocusRect", "ShowFocusRect", 840, 855, 2700, 285},
        {0, &p.chkUseMaskColor, "chkUseMaskColor", "UseMaskColor", 840, 1170, 2700, 285},
        {0, &p.chkHighLighted, "chkHighLighted", "HighLighted", 840, 1485, 2700, 285},
        {0, &p.chkEnabled, "chkEnabled", "Enabled", 840, 1815, 2700, 285},
        {1, &p.lblValue, "lblValue", "Value:", 1155, 45, 450, 195},
        {1, &p.txtValue, "txtValue", "", 1740, 0, 1260, 300},
        {1, &p.lblMinValue, "lblMinValue", "MinValue:", 900, 435, 705, 195},
        {1, &p.txtMinValue, "txtMinValue", "", 1740, 375, 1260, 300},
        {1, &p.lblMaxValue, "lblMaxValue", "MaxValue:", 855, 825, 750, 195},
        {1, &p.txtMaxValue, "txtMaxValue", "", 1740, 765, 1260, 300},
        {1, &p.lblPercentual, "lblPercentual", "Percentual:", 795, 1215, 810, 195},
        {1, &p.txtPercentual, "txtPercentual", "", 1740, 1155, 1260, 300},
        {1, &p.chkShowPercentual, "chkShowPercentual", "ShowPercentual", 3060, 1155, 1680, 285},
        {1, &p.lblTimerChangedInterval, "lblTimerChangedInterval", "TimerChangedInterval:", 0, 1605,
         1605, 195},
        {1, &p.txtTimerChangedInterval, "txtTimerChangedInterval", "", 1740, 1545, 1260, 300},
        {1, &p.chkEnabledPB, "chkEnabledPB", "Enabled", 3060, 1545, 1680, 285},
        {1, &p.Label1, "Label1", "Text:", 1245, 1995, 360, 195},
        {1, &p.txtTextPB, "txtTextPB", "", 1740, 1935, 1260, 300},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.control->Name(), e.name);
        EXPECT_EQ(e.control->Parent(), &p.fraGeneral(e.panel));
        EXPECT_EQ(caption(*e.control), e.caption);
        EXPECT_EQ(e.control->Left(), e.left);
        EXPECT_EQ(e.control->Top(), e.top);
        EXPECT_EQ(e.control->Width(), e.width);
        EXPECT_EQ(e.control->Height(), e.height);
    }
    EXPECT_EQ(p.PropertyPage.WidthTwips(), 5160);
    EXPECT_EQ(p.PropertyPage.HeightTwips(), 3495);
    // The panels form a control array with indexes 0 and 1. They share one name and one rectangle,
    // so they lie on top of each other, and which one is visible decides what the user sees.
    EXPECT_EQ(p.fraGeneral.LBound(), 0);
    EXPECT_EQ(p.fraGeneral.UBound(), 1);
    p.fraGeneral.ForEach([](ui::Frame& panel) {
        EXPECT_EQ(panel.Name(), "fraGeneral");
        EXPECT_EQ(panel.Left(), 180);
        EXPECT_EQ(panel.Top(), 180);
        EXPECT_EQ(panel.Width(), 4815);
        EXPECT_EQ(panel.Height(), 2535);
    });
}

TEST_F(GeneralPage, EveryCaptionFitsItsDesignWidthInTheFontItIsDrawnIn) {
    using platform::gdi::TextWidth;
    // Counts the captions measured, so that a walk that finds no children cannot pass. The 14 are
    // eight labels and six check boxes, both panels together.
    int checked = 0;
    page->fraGeneral.ForEach([&](ui::Frame& panel) {
        for (auto& child : panel.Children()) {
            const auto* c = dynamic_cast<ui::Control*>(child.get());
            const int room = c ? c->PixelWidth() : 0;
            if (auto* l = dynamic_cast<ui::Label*>(child.get())) {
                EXPECT_LE(TextWidth(l->Font(), l->Caption()), room) << l->Name();
                ++checked;
            } else if (auto* k = dynamic_cast<ui::CheckBox*>(child.get())) {
                // A check box loses 17 pixels of its width before its text begins. ShowPercentual
                // is 1680 twips or 112 pixels wide, which leaves 95 for the caption.
                EXPECT_LE(TextWidth(k->Font(), k->Caption()) + 17, room)
                    << k->Name(); // after the box
                ++checked;
            }
            if (c) {
                EXPECT_GE(c->Font().Size(), 6) << c->Name();
            }
        }
    });
    EXPECT_EQ(checked, 14);
}

TEST_F(GeneralPage, TabMovesThroughTheFieldsInTheirDesignOrder) {
    // Each panel on its own (the other hidden), from its first field on.
    struct Case {
        std::shared_ptr<StandInControl> selected;
        std::vector<ui::Control*> order;
    } cases[] = {
        {button,
         {&page->chkEnabled, &page->chkHighLighted, &page->chkUseMaskColor, &page->chkShowFocusRect,
          &page->txtText, &page->txtInterleave}},
        {bar,
         {&page->txtTimerChangedInterval, &page->txtPercentual, &page->txtMaxValue,
          &page->txtMinValue, &page->chkShowPercentual, &page->txtValue, &page->txtTextPB,
          &page->chkEnabledPB}},
    };
    for (auto& c : cases) {
        Select({c.selected});
        c.order.front()->SetFocus();
        // Runs one step past the last field. With six fields, i = 6 gives index 0, so the last Tab
        // must bring the focus back to the first field and not to the hidden panel.
        for (std::size_t i = 1; i <= c.order.size(); ++i) {
            ui::Control* expected = c.order[i % c.order.size()]; // wraps to the first
            h.Key(ui::VK_TAB);
            EXPECT_TRUE(expected->HasFocus()) << "after " << i << " tabs: " << expected->Name();
        }
    }
}

TEST_F(GeneralPage, PaintShowsThePanelOfTheFirstSelectedControlOnly) {
    auto other = Make("DateBox");
    struct Case {
        // The first control decides alone. A DateBox followed by a CommandBox shows neither panel,
        // and so does an empty selection.
        std::vector<std::shared_ptr<StandInControl>> selection;
        bool buttonPanel, barPanel;
    } cases[] = {
        {{button}, true, false},         {{bar}, false, true},
        {{button, bar}, true, false},    {{bar, button}, false, true},
        {{other, button}, false, false}, {{}, false, false},
    };
    for (const auto& c : cases) {
        Select(c.selection);
        EXPECT_EQ(page->fraGeneral(0).Visible(), c.buttonPanel);
        EXPECT_EQ(page->fraGeneral(1).Visible(), c.barPanel);
    }
}

TEST_F(GeneralPage, SelectionFillsTheFieldsInOrderAsTextOfTheUsersLocale) {
    // The values are picked to show the separator: 12.5, 200.25 and 3.5 differ between the two
    // locales, while 400 and -1 have no fraction and read the same in both.
    bar->Set("TimerChangedInterval", Variant(400));
    bar->Set("Percentual", Variant(12.5));
    bar->Set("MaxValue", Variant(200.25));
    bar->Set("MinValue", Variant(-1.0));
    bar->Set("ShowPercentual", Variant(true));
    bar->Set("Value", Variant(3.5));
    bar->Set("Enabled", Variant(false));
    bar->Set("Text", Variant(std::string("Loading")));
    struct Case {
        const char* locale;
        const char* percentual;
        const char* maxValue;
        const char* value;
    } cases[] = {{"en_US", "12.5", "200.25", "3.5"}, {"it_IT", "12,5", "200,25", "3,5"}};
    for (const auto& c : cases) {
        ScopedLocale locale(c.locale);
        // Without this the second locale's reads would be added to those of the first. The exact
        // list also shows that painting, which Select does too, reads no further property.
        bar->reads.clear();
        Select({bar});
        EXPECT_EQ(bar->reads, (std::vector<std::string>{"TimerChangedInterval", "Percentual",
                                                        "MaxValue", "MinValue", "ShowPercentual",
                                                        "Value", "Enabled", "Text"}));
        EXPECT_EQ(page->txtTimerChangedInterval.Text(), "400");
        EXPECT_EQ(page->txtPercentual.Text(), c.percentual);
        EXPECT_EQ(page->txtMaxValue.Text(), c.maxValue);
        EXPECT_EQ(page->txtMinValue.Text(), "-1");
        EXPECT_EQ(page->chkShowPercentual.Value(), 1);
        EXPECT_EQ(page->txtValue.Text(), c.value);
        EXPECT_EQ(page->chkEnabledPB.Value(), 0);
        EXPECT_EQ(page->txtTextPB.Text(), "Loading");
    }
    // Filling raises the fields' own change notifications, which mark the page changed.
    EXPECT_TRUE(page->PropertyPage.Changed());

    button->Set("Enabled", Variant(true));
    button->Set("UseMaskColor", Variant(true));
    button->Set("Text", Variant(std::string("&Save")));
    button->Set("Interleave", Variant(7));
    Select({button});
    // This control was not selected before, so its list needs no clearing. HighLighted and
    // ShowFocusRect were not set, yet they are read in their turn and show as unchecked.
    EXPECT_EQ(button->reads, (std::vector<std::string>{"Enabled", "HighLighted", "UseMaskColor",
                                                       "ShowFocusRect", "Text", "Interleave"}));
    EXPECT_EQ(page->chkEnabled.Value(), 1);
    EXPECT_EQ(page->chkHighLighted.Value(), 0);
    EXPECT_EQ(page->chkUseMaskColor.Value(), 1);
    EXPECT_EQ(page->chkShowFocusRect.Value(), 0);
    EXPECT_EQ(page->txtText.Text(), "&Save");
    EXPECT_EQ(page->txtInterleave.Text(), "7");
    // The hidden panel keeps what it held.
    EXPECT_EQ(page->txtTextPB.Text(), "Loading");
}

// The text boxes hold the system code page and the controls' strings are UTF-8: an accented
// caption shows as such in the field, and what is typed there reaches the control as UTF-8.
TEST_F(GeneralPage, AccentedTextCrossesBetweenTheFieldsAndTheControlIntact) {
    General& p = *page;
    const struct {
        std::shared_ptr<StandInControl> control;
        ui::TextBox* box;
    } cases[] = {{button, &p.txtText}, {bar, &p.txtTextPB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->Name());
        // The string is ten characters but 13 bytes in UTF-8, where é takes two and € three. In
        // the box it is ten bytes, one for each character.
        c.control->Set("Text", Variant(std::string("Perché 5 €")));
        Select({c.control});
        EXPECT_EQ(c.box->Text(), "Perch\xE9 5 \x80"); // Windows-1252
        c.box->setText("");
        c.box->SetFocus();
        h.TypeFromDesktop("Così è");
        // Stops here if the typed bytes are wrong, since the check after the apply would then say
        // nothing about the conversion back to UTF-8.
        ASSERT_EQ(c.box->Text(), "Cos\xEC \xE8");
        page->PropertyPage.Apply();
        EXPECT_EQ(c.control->Get("Text").ToString(), "Così è");
    }
}

TEST_F(GeneralPage, AControlOfAThirdKindChangesNoField) {
    Select({bar});
    page->txtValue.setText("42");
    // Selecting the bar and setting the text both marked the page changed. The flag is cleared
    // here so that the check below shows whether selecting the DateBox marks it again.
    page->PropertyPage.setChanged(false);
    auto other = Make("DateBox");
    Select({other});
    EXPECT_TRUE(other->reads.empty());
    EXPECT_EQ(page->txtValue.Text(), "42");
    EXPECT_FALSE(page->PropertyPage.Changed());
    page->PropertyPage.Apply();
    EXPECT_TRUE(other->writes.empty());
}

TEST_F(GeneralPage, EditsMarkThePageChangedAndNothingClearsIt) {
    Select({bar});
    // Filling the fields has set the flag already, so it must be cleared before an edit can be
    // seen to set it. The last edit below is made without clearing, to show that the flag stays
    // set.
    page->PropertyPage.setChanged(false); // as a container does after it applied
    TypeInto(page->txtValue, "5");
    EXPECT_TRUE(page->PropertyPage.Changed());
    page->PropertyPage.setChanged(false);
    h.ClickOn(page->chkShowPercentual, 3, 3);
    EXPECT_TRUE(page->PropertyPage.Changed());
    TypeInto(page->txtTextPB, "x");
    EXPECT_TRUE(page->PropertyPage.Changed());
}

// A plain function that needs no page: it returns the key to let it through, or 0 to swallow it.
// The flag says whether this field takes a comma.
TEST(GeneralKeys, FilterNumericKeyPassesDigitsFullStopAndCtrlC) {
    struct Case {
        int key;
        bool comma;
        int passed;
    } cases[] = {
        {'0', false, '0'}, {'9', true, '9'}, {'.', false, '.'}, {3, false, 3},
        {',', true, ','},  {',', false, 0},  {8, true, 0},      {'a', true, 0},
        {'-', false, 0},   {' ', true, 0},   {'/', false, 0},   {':', false, 0},
    };
    // '/' and ':' are the characters just below '0' and just above '9', so they catch a digit
    // range that is one too wide. Backspace, code 8, and the minus sign are swallowed as well.
    for (const auto& c : cases)
        EXPECT_EQ(FilterNumericKey(c.key, c.comma), c.passed) << c.key << " " << c.comma;
}

TEST_F(GeneralPage, TypedKeysAreFilteredInTheNumericFields) {
    Select({bar});
    struct Case {
        ui::TextBox* box;
        // For MinValue, "12" receives a, Backspace, comma and 5. The first two are dropped, so the
        // 2 survives and the result is "12,5". Percentual drops the comma too, and "1,2" becomes
        // "12".
        std::string start, typed, result;
    } cases[] = {
        {&page->txtMinValue, "12", "a\b,5", "12,5"},
        {&page->txtValue, "", "1.5x", "1.5"},
        {&page->txtMaxValue, "", "9,9", "9,9"},
        {&page->txtPercentual, "", "1,2", "12"},
        {&page->txtTimerChangedInterval, "", "25,0 ", "250"},
        {&page->txtTextPB, "", "a,b\b", "a,"}, // any key in the text field
    };
    for (const auto& c : cases) {
        c.box->setText(c.start);
        c.box->SetFocus();
        // Puts the caret behind the starting text, so that the typed keys extend it.
        c.box->setSelStart(static_cast<int>(c.start.size()));
        h.Type(c.typed);
        EXPECT_EQ(c.box->Text(), c.result) << c.box->Name();
    }
    // The Interleave field lies on the other panel, which has to be showing before its fields can
    // take the focus and typed keys.
    Select({button});
    page->txtInterleave.setText("");
    TypeInto(page->txtInterleave, "4,2");
    EXPECT_EQ(page->txtInterleave.Text(), "42");
    TypeInto(page->txtText, "Ok,\b");
    EXPECT_EQ(page->txtText.Text(), "Ok");
}

TEST_F(GeneralPage, ApplyWritesTheProgressBoxFieldsInOrder) {
    Select({bar});
    // Setting the text directly bypasses the key filter; this test is about conversion and the
    // order of writing.
    page->txtTimerChangedInterval.setText("750");
    page->txtPercentual.setText("33");
    page->txtMaxValue.setText("500");
    page->txtMinValue.setText("10");
    page->chkShowPercentual.setValue(2); // grayed counts as not checked
    page->txtValue.setText("20.5");
    page->chkEnabledPB.setValue(1);
    page->txtTextPB.setText("Copying");
    page->PropertyPage.Apply();
    EXPECT_EQ(bar->writes,
              (std::vector<std::string>{"TimerChangedInterval", "Percentual", "MaxValue",
                                        "MinValue", "ShowPercentual", "Value", "Enabled", "Text"}));
    EXPECT_EQ(bar->Get("TimerChangedInterval"), Variant(750));
    EXPECT_EQ(bar->Get("Percentual").ToDouble(), 33);
    EXPECT_EQ(bar->Get("MaxValue").ToDouble(), 500);
    EXPECT_EQ(bar->Get("MinValue").ToDouble(), 10);
    EXPECT_EQ(bar->Get("ShowPercentual"), Variant(false));
    EXPECT_EQ(bar->Get("Value").ToDouble(), 20.5);
    EXPECT_EQ(bar->Get("Enabled"), Variant(true));
    EXPECT_EQ(bar->Get("Text").ToString(), "Copying");
    // A successful apply clears the flag by itself, whereas a failed one leaves it set.
    EXPECT_FALSE(page->PropertyPage.Changed());
}

TEST_F(GeneralPage, ApplyWritesTheCommandBoxFieldsInOrder) {
    Select({button});
    struct Case {
        const char* interleave;
        // Interleave takes the number at the start of the text: leading blanks are skipped,
        // "12abc" gives 12 and "1 2" gives 1. Text without a number gives 0 instead of an error.
        // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
        std::int32_t written;
    } cases[] = {{"12abc", 12}, {"", 0}, {"  7", 7}, {"2.5", 2}, {"3.5", 4}, {"1 2", 1}, {"x", 0}};
    for (const auto& c : cases) {
        button->writes.clear();
        page->chkEnabled.setValue(0);
        page->chkHighLighted.setValue(1);
        // The grayed state, 2, is written as false, just like unchecked.
        page->chkUseMaskColor.setValue(2);
        page->chkShowFocusRect.setValue(1);
        page->txtText.setText("Go");
        page->txtInterleave.setText(c.interleave);
        page->PropertyPage.Apply();
        EXPECT_EQ(button->writes,
                  (std::vector<std::string>{"Enabled", "HighLighted", "UseMaskColor",
                                            "ShowFocusRect", "Text", "Interleave"}));
        EXPECT_EQ(button->Get("Interleave"), Variant(c.written)) << c.interleave;
        EXPECT_EQ(button->Get("Enabled"), Variant(false));
        EXPECT_EQ(button->Get("HighLighted"), Variant(true));
        EXPECT_EQ(button->Get("UseMaskColor"), Variant(false));
        EXPECT_EQ(button->Get("ShowFocusRect"), Variant(true));
        EXPECT_EQ(button->Get("Text").ToString(), "Go");
    }
}

TEST_F(GeneralPage, ApplyConvertsWithTheUsersSeparatorsAndHalvesToEven) {
    struct Case {
        const char* locale;
        const char* percentual;
        double written;
        // Includes the thousands separator, which swaps places with the decimal one: "1.000,5" in
        // Italian and "1,000.5" in English both give 1000.5. MaxValue keeps its fraction, while
        // Percentual is rounded to a whole number, -2,5 to -2.
        const char* maxValue;
        double maxWritten;
    } cases[] = {
        {"it_IT", "12,5", 12, "1.000,5", 1000.5}, {"it_IT", "13,5", 14, "2,25", 2.25},
        {"en_US", "12.5", 12, "1,000.5", 1000.5}, {"en_US", "13.5", 14, "2.25", 2.25},
        {"en_US", "0.5", 0, "-0.5", -0.5},        {"it_IT", "-2,5", -2, "7", 7},
    };
    // One selection serves all the cases. The locale changes afterwards, so the results show that
    // Apply converts with the locale in force when it is called.
    Select({bar});
    for (const auto& c : cases) {
        ScopedLocale locale(c.locale);
        page->txtPercentual.setText(c.percentual);
        page->txtMaxValue.setText(c.maxValue);
        page->PropertyPage.Apply();
        EXPECT_EQ(bar->Get("Percentual").ToDouble(), c.written) << c.locale << " " << c.percentual;
        EXPECT_EQ(bar->Get("MaxValue").ToDouble(), c.maxWritten) << c.locale << " " << c.maxValue;
    }
}

TEST_F(GeneralPage, AFailingFieldStopsTheApplyAndKeepsWhatWasWritten) {
    struct Case {
        const char* field;
        const char* text;
        // 13 is a type mismatch, from text that is no number, and 6 an overflow. 40000 lies above
        // 32767, the largest 16-bit integer, and 1e39 above the largest single-precision value,
        // about 3.4e38.
        int error;
        std::vector<std::string> written;
    } cases[] = {
        {"MaxValue", "", 13, {"TimerChangedInterval", "Percentual"}},
        {"Percentual", "40000", 6, {"TimerChangedInterval"}},
        {"TimerChangedInterval", "abc", 13, {}},
        {"Value",
         "1e39",
         6,
         {"TimerChangedInterval", "Percentual", "MaxValue", "MinValue", "ShowPercentual"}},
    };
    Select({bar});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Numeric fields get valid text again on each pass, so that the bad text of the previous
        // case is gone and just one field can fail.
        page->txtTimerChangedInterval.setText("300");
        page->txtPercentual.setText("50");
        page->txtMaxValue.setText("80");
        page->txtMinValue.setText("5");
        page->txtValue.setText("6");
        // Comparing with a std::string compares the characters; two plain character pointers would
        // be compared by address.
        ui::TextBox* failing = c.field == std::string("MaxValue")     ? &page->txtMaxValue
                               : c.field == std::string("Percentual") ? &page->txtPercentual
                               : c.field == std::string("Value")      ? &page->txtValue
                                                                 : &page->txtTimerChangedInterval;
        failing->setText(c.text);
        bar->writes.clear();
        // -7 differs from the 5 in the field, so a write of MinValue would show. This Set does not
        // enter the list of writes.
        bar->Set("MinValue", Variant(-7.0));
        EXPECT_EQ(ErrorOf([&] { page->PropertyPage.Apply(); }), c.error);
        EXPECT_EQ(bar->writes, c.written);
        EXPECT_TRUE(page->PropertyPage.Changed()); // a failed apply leaves the page changed
        // MinValue is the fourth property written. In the Value case five writes came before the
        // failure, so there it has been overwritten and the check does not apply.
        if (c.written.size() < 4) {
            EXPECT_EQ(bar->Get("MinValue").ToDouble(), -7); // untouched
        }
    }
    // An error of the control's own property reaches the container the same way.
    page->txtTimerChangedInterval.setText("300");
    page->txtPercentual.setText("50");
    page->txtMaxValue.setText("80");
    page->txtValue.setText("6");
    bar->failOn = "Value";
    bar->writes.clear();
    EXPECT_EQ(ErrorOf([&] { page->PropertyPage.Apply(); }), 380);
    EXPECT_EQ(bar->writes.back(), "ShowPercentual");
}

// The second control is of another kind and the third is the fixture's own button. Neither is read
// when the fields are filled, nor written by the apply.
TEST_F(GeneralPage, OnlyTheFirstOfAMixedSelectionIsFilledAndApplied) {
    auto second = Make("CommandBox");
    Select({bar, second, button});
    EXPECT_TRUE(second->reads.empty());
    EXPECT_TRUE(button->reads.empty());
    page->txtValue.setText("1");
    page->PropertyPage.Apply();
    EXPECT_FALSE(bar->writes.empty());
    EXPECT_TRUE(second->writes.empty());
    EXPECT_TRUE(button->writes.empty());
}

TEST(GeneralClass, IsMadeThroughTheLibrarysClassFactory) {
    // This test has no fixture, so it sets up the window system itself before the factory creates
    // the page.
    testsupport::UiHarness h;
    auto* factory = frame::FindClassFactory(frame::CLSID_General);
    ASSERT_NE(factory, nullptr);
    auto object = factory->CreateInstance();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(platform::com::TypeOf(*object, frame::ClassInfo("General")));
    auto* host = platform::control::HostOfPage(*object);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->WidthTwips(), General::PageWidth);
    // No dialog or fixture looks after this page, so the test closes it before the harness goes
    // away.
    host->Close();
}

} // namespace
