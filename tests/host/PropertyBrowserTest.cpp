#include "host/PropertyBrowser.h"
#include "RegisteredLibrary.h"
#include "host/Designer.h"

#include "platform/automation/RuntimeError.h"
#include "platform/control/Container.h"
#include "platform/control/StandardPages.h"
#include "platform/gdi/CodePage.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::host {
namespace {

namespace automation = platform::automation;
namespace control = platform::control;
namespace persist = platform::persist;
namespace ui = platform::ui;
using automation::Variant;

// The window a name belongs to among `root` and its descendants, or nullptr.
ui::Window* Descendant(ui::Window& root, const std::string& name) {
    if (root.Name() == name) return &root;
    for (const auto& child : root.Children())
        if (ui::Window* found = Descendant(*child, name)) return found;
    return nullptr;
}

// A design-time form of the registered library, and the browser on a screen-sized form,
// driven by mouse and keys through the headless harness.
class PropertyBrowserFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        harness_ = std::make_unique<testsupport::UiHarness>();
        harness_->form().Move(0, 0, 1024 * ui::TwipsPerPixel, 768 * ui::TwipsPerPixel);
        library_ = std::make_unique<testing::RegisteredLibrary>("browser");
        form_ = std::make_unique<control::Container>("Form1");
        designer_ = std::make_unique<Designer>(*form_);
        browser_ =
            std::make_unique<PropertyBrowser>(harness_->form(), *designer_, library_->Types());
        browser_->Move(0, 0, 400, 760);
        browser_->OnEdited = [this] { ++edits_; };
        harness_->Pump();
    }
    void TearDown() override {
        browser_.reset();
        designer_.reset();
        form_.reset();
        harness_.reset();
        library_.reset();
    }

    // Places a control and shows it alone in the browser.
    Designer::ControlId Show(const char* progId) {
        const auto id = designer_->Place(progId, 0, 0);
        browser_->SelectionChanged();
        harness_->Pump();
        return id;
    }
    control::PropertyGrid& Grid() { return browser_->grdProperties; }
    // The grid from top to bottom: group headers as "[name]", properties by name.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (const auto& row : Grid().Rows())
            names.push_back(row.header ? "[" + row.name + "]" : row.name);
        return names;
    }
    // The group a property is listed under in the category view.
    std::string GroupOf(const std::string& property) {
        std::string group;
        for (const auto& row : Grid().Rows()) {
            if (row.header) group = row.name;
            if (!row.header && row.name == property) return group;
        }
        return "(not shown)";
    }
    // The value the grid shows, in UTF-8.
    std::string ValueShown(const std::string& property) {
        const int row = browser_->GridRowOf(property);
        return row < 0 ? "(not shown)"
                       : platform::gdi::SystemCodePageToUtf8(
                             Grid().Rows()[static_cast<std::size_t>(row)].value);
    }
    void ClickValue(const std::string& property) {
        const int row = browser_->GridRowOf(property);
        ASSERT_GE(row, 0) << property;
        const ui::RECT r = Grid().ValueRect(row);
        ASSERT_GT(r.right, r.left) << property << " is out of view";
        harness_->ClickOn(Grid(), r.left + 20, (r.top + r.bottom) / 2);
    }
    // Clicks an item of a list by its text.
    void ClickItem(control::ItemList& list, const std::string& item) {
        const auto& items = list.Items();
        const auto at = std::find(items.begin(), items.end(), item);
        ASSERT_NE(at, items.end()) << item;
        const int row = static_cast<int>(at - items.begin()) - list.TopIndex();
        harness_->ClickOn(list, 10, 1 + row * list.LineHeight() + list.LineHeight() / 2);
    }
    // Types UTF-8 text as the desktop's text input delivers it (characters of the system code
    // page).
    void Type(const std::string& utf8) {
        std::vector<ui::InputEvent> typed;
        ui::AppendTypedCharacters(utf8, 0, typed);
        for (const auto& e : typed)
            ui::InjectInput(e);
        harness_->Pump();
    }
    // Types into the in-place field and ends with `key`.
    void TypeValue(const std::string& property, const std::string& text, int key = ui::VK_RETURN) {
        ClickValue(property);
        ASSERT_TRUE(browser_->txtValue.Visible()) << property;
        Type(text);
        harness_->Key(key);
    }
    // The same, for an edit that is refused: the message it opens is closed with Enter.
    void TypeRefused(const std::string& property, const std::string& text) {
        bool shown = false;
        harness_->WhenIdle([&] {
            shown = true;
            ui::InjectKey(ui::VK_RETURN);
        });
        TypeValue(property, text);
        EXPECT_TRUE(shown) << property << ": no message";
    }
    // A property of the control, or of its extender.
    Variant ValueOf(const std::string& control, const std::string& property) {
        control::SitedControl& c = Site(control.c_str());
        if (property == "Visible") return Variant(c.ExtenderProperties().visible);
        return c.Get(property);
    }
    control::SitedControl& Site(const char* name) {
        control::SitedControl* c = form_->Find(name);
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }

    std::unique_ptr<testsupport::UiHarness> harness_;
    std::unique_ptr<testing::RegisteredLibrary> library_;
    std::unique_ptr<control::Container> form_;
    std::unique_ptr<Designer> designer_;
    std::unique_ptr<PropertyBrowser> browser_;
    int edits_ = 0;
};

// The category view groups by the type library's categories, the uncategorised properties
// under Misc apart from the library's own "Varie"; hWnd follows its browsable flag, and
// methods stay out.
TEST_F(PropertyBrowserFixture, TheCategoryViewGroupsByTheTypeLibrarysCategories) {
    const struct {
        const char* progId;
        std::vector<std::string> groups;
        std::vector<std::pair<std::string, std::string>> listed; // property, group
        std::vector<std::string> unlisted;
    } cases[] = {
        {"Tavelo.CommandBox",
         {"[Aspetto]", "[Azioni]", "[Carattere]", "[Misc]", "[Varie]"},
         {{"BackColor", "Aspetto"},
          {"style", "Aspetto"},
          {"Enabled", "Azioni"},
          {"Font", "Carattere"},
          {"Text", "Varie"},
          {"MouseIcon", "Misc"},
          {"Name", "Misc"},
          {"Left", "Misc"}},
         {"hWnd", "Refresh", "Index"}},
        {"Tavelo.ProgressBox",
         {"[Misc]"},
         {{"hWnd", "Misc"}, {"StartColor", "Misc"}, {"Visible", "Misc"}},
         {"Refresh"}},
        {"Tavelo.DateBox",
         {"[Misc]"},
         {{"Value", "Misc"}, {"DateFormat", "Misc"}, {"Font", "Misc"}},
         {"TextLeft", "TextWidth", "TextHeight", "TextTop"}},
    };
    for (const auto& c : cases) {
        form_->Clear();
        Show(c.progId);
        std::vector<std::string> groups;
        for (const std::string& name : Shown())
            if (name.front() == '[') groups.push_back(name);
        EXPECT_EQ(groups, c.groups) << c.progId;
        for (const auto& [property, group] : c.listed)
            EXPECT_EQ(GroupOf(property), group) << c.progId << "." << property;
        for (const std::string& property : c.unlisted)
            EXPECT_EQ(browser_->GridRowOf(property), -1) << c.progId << "." << property;
    }
    // The bar's handle is listed read-only: pressing it opens no editor.
    form_->Clear();
    Show("Tavelo.ProgressBox");
    EXPECT_TRUE(Grid().Rows()[static_cast<std::size_t>(browser_->GridRowOf("hWnd"))].readOnly);
    ClickValue("hWnd");
    EXPECT_FALSE(browser_->txtValue.Visible());
}

TEST_F(PropertyBrowserFixture, AHeaderPressFoldsAndUnfoldsItsGroup) {
    Show("Tavelo.CommandBox");
    const auto shown = Shown();
    const int header =
        static_cast<int>(std::find(shown.begin(), shown.end(), "[Aspetto]") - shown.begin());
    auto pressHeader = [&] {
        const ui::RECT r = Grid().RowRect(header);
        harness_->ClickOn(Grid(), 30, (r.top + r.bottom) / 2);
    };
    pressHeader();
    EXPECT_EQ(browser_->GridRowOf("BackColor"), -1);
    EXPECT_GE(browser_->GridRowOf("Enabled"), 0);
    EXPECT_TRUE(Grid().Rows()[static_cast<std::size_t>(header)].folded);
    pressHeader();
    EXPECT_GE(browser_->GridRowOf("BackColor"), 0);
}

// Alphabetic order ignores case ("style" among the S), and the extender properties sort in
// with the control's own.
TEST_F(PropertyBrowserFixture, TheAlphabeticTabListsEveryPropertyByName) {
    Show("Tavelo.CommandBox");
    harness_->ClickOn(browser_->tabView, browser_->tabView.TabRect(0).left + 5, 5);
    EXPECT_EQ(browser_->CurrentView(), PropertyBrowser::View::Alphabetic);
    const std::vector<std::string> expected = {"Alignment",
                                               "AlignPicture",
                                               "BackColor",
                                               "Enabled",
                                               "Font",
                                               "ForeColor",
                                               "ForeColorHighLighted",
                                               "Height",
                                               "HighLighted",
                                               "Interleave",
                                               "Left",
                                               "MaskColor",
                                               "MouseIcon",
                                               "MousePointer",
                                               "Name",
                                               "OLEDropMode",
                                               "Picture",
                                               "RightToLeft",
                                               "ShowFocusRect",
                                               "style",
                                               "TabIndex",
                                               "TabStop",
                                               "Text",
                                               "Top",
                                               "UseMaskColor",
                                               "Visible",
                                               "Width"};
    EXPECT_EQ(Shown(), expected);
    // Back to the groups, with the current property kept.
    Grid().setCurrent(browser_->GridRowOf("Interleave"));
    harness_->ClickOn(browser_->tabView, browser_->tabView.TabRect(1).left + 5, 5);
    EXPECT_EQ(browser_->CurrentView(), PropertyBrowser::View::Categorized);
    EXPECT_EQ(Grid().Current(), browser_->GridRowOf("Interleave"));
    EXPECT_NE(browser_->lblDescription.Caption().find("distance between control border"),
              std::string::npos);
}

// A press on a name only selects; F2 or Enter edit the current row, the arrows move it.
TEST_F(PropertyBrowserFixture, TheKeyboardMovesThroughTheRowsAndOpensTheirEditors) {
    const auto id = Show("Tavelo.CommandBox");
    browser_->setView(PropertyBrowser::View::Alphabetic);
    const ui::RECT text = Grid().RowRect(browser_->GridRowOf("Text"));
    harness_->ClickOn(Grid(), 20, (text.top + text.bottom) / 2);
    EXPECT_EQ(Grid().Current(), browser_->GridRowOf("Text"));
    EXPECT_FALSE(browser_->txtValue.Visible());
    harness_->Key(ui::VK_F1 + 1);
    EXPECT_TRUE(browser_->txtValue.Visible());
    EXPECT_EQ(browser_->txtValue.Text(), "CommandBox1");
    harness_->Key(ui::VK_ESCAPE);
    harness_->Key(ui::VK_UP); // TabStop, a Boolean
    harness_->Key(ui::VK_RETURN);
    EXPECT_TRUE(browser_->lstChoices.Visible());
    harness_->Key(ui::VK_ESCAPE);
    EXPECT_FALSE(browser_->lstChoices.Visible());
    EXPECT_EQ(Grid().Current(), browser_->GridRowOf("TabStop"));
    EXPECT_NE(id.name, "");
}

// With nothing selected the browser lists the form's own Name, Caption and size; editing
// them is a step of the history like any other edit, and what the form refuses is shown.
TEST_F(PropertyBrowserFixture, WithNothingSelectedTheFormsOwnPropertiesAreListed) {
    designer_->ClearSelection();
    browser_->SelectionChanged();
    browser_->setView(PropertyBrowser::View::Alphabetic);
    std::vector<std::string> names;
    for (const auto& row : browser_->Properties())
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Caption", "Width", "Height"}));
    EXPECT_EQ(ValueShown("Caption"), "Form1");

    const std::string before = designer_->Text();
    TypeValue("Caption", "Tavelo demo");
    EXPECT_EQ(form_->Caption(), "Tavelo demo");
    EXPECT_EQ(form_->Form().Caption(), "Tavelo demo");
    TypeValue("Name", "Demo");
    EXPECT_EQ(form_->Name(), "Demo");
    TypeValue("Width", "6000");
    EXPECT_EQ(form_->WidthTwips(), 6000);
    EXPECT_EQ(ValueShown("Width"), "6000");
    TypeRefused("Height", "10");
    EXPECT_EQ(form_->HeightTwips(), persist::ParseForm(before).height);
    TypeRefused("Name", "not a name");
    EXPECT_EQ(form_->Name(), "Demo");
    for (int i = 0; i < 3; ++i)
        designer_->Undo();
    EXPECT_EQ(designer_->Text(), before);
}

// A drop-down offers the members by name; picking one by mouse or by keys sets the value
// it stands for, as one undoable step.
TEST_F(PropertyBrowserFixture, ADropDownSetsAnEnumerationOrBooleanByMemberName) {
    const struct {
        const char* progId;
        const char* property;
        std::vector<std::string> choices;
        const char* pick;
        bool byKeys; // Down to the member, then Enter
        Variant value;
    } cases[] = {
        {"Tavelo.CommandBox",
         "Alignment",
         {"Left Justify", "Center", "Right Justify"},
         "Right Justify",
         false,
         Variant(std::int32_t{2})},
        {"Tavelo.CommandBox",
         "AlignPicture",
         {"Left Align", "Right Align", "Center Align", "Up Align", "Down Align"},
         "Down Align",
         true,
         Variant(std::int32_t{4})},
        {"Tavelo.DateBox",
         "Alignment",
         {"Left Justify", "Right Justify", "Center"},
         "Right Justify",
         false,
         Variant(std::int32_t{1})},
        {"Tavelo.ProgressBox",
         "GradientStyle",
         {"Linear", "Gaussian", "Gaussian²"},
         "Gaussian²",
         false,
         Variant(std::int32_t{2})},
        {"Tavelo.CommandBox", "Enabled", {"True", "False"}, "False", false, Variant(false)},
        {"Tavelo.ProgressBox", "Visible", {"True", "False"}, "False", true, Variant(false)},
    };
    for (const auto& c : cases) {
        form_->Clear();
        Show(c.progId);
        const std::string name = designer_->Selection().front().name;
        const std::string before = designer_->Text();
        ClickValue(c.property);
        ASSERT_TRUE(browser_->lstChoices.Visible()) << c.property;
        std::vector<std::string> items;
        for (const std::string& item : browser_->lstChoices.Items())
            items.push_back(platform::gdi::SystemCodePageToUtf8(item));
        EXPECT_EQ(items, c.choices) << c.property;
        if (c.byKeys) {
            while (browser_->lstChoices.Text() != platform::gdi::Utf8ToSystemCodePage(c.pick) &&
                   browser_->lstChoices.ListIndex() + 1 <
                       static_cast<int>(browser_->lstChoices.Items().size()))
                harness_->Key(ui::VK_DOWN);
            EXPECT_NE(ValueOf(name, c.property), c.value) << "moving through the list sets nothing";
            harness_->Key(ui::VK_RETURN);
        } else {
            ClickItem(browser_->lstChoices, platform::gdi::Utf8ToSystemCodePage(c.pick));
        }
        EXPECT_FALSE(browser_->lstChoices.Visible());
        EXPECT_EQ(ValueOf(name, c.property), c.value) << c.progId << "." << c.property;
        EXPECT_EQ(ValueShown(c.property), c.pick);
        designer_->Undo();
        EXPECT_EQ(designer_->Text(), before) << c.property;
    }
}

TEST_F(PropertyBrowserFixture, TheColourPickerSetsAPaletteOrASystemColour) {
    Show("Tavelo.CommandBox");
    const int swatch = 13; // third row: a dark hue
    const std::uint32_t rgb = control::ColorGrid::Palette()[swatch];
    ClickValue("ForeColor");
    ASSERT_TRUE(browser_->picColors.Visible());
    harness_->ClickOn(browser_->tabColors, browser_->tabColors.TabRect(0).left + 5, 5);
    ASSERT_TRUE(browser_->grdColors.Visible());
    EXPECT_FALSE(browser_->lstSystemColors.Visible());
    const ui::RECT r = browser_->grdColors.SwatchRect(swatch);
    harness_->ClickOn(browser_->grdColors, r.left + 3, r.top + 3);
    EXPECT_FALSE(browser_->picColors.Visible());
    EXPECT_EQ(static_cast<std::uint32_t>(Site("CommandBox1").Get("ForeColor").ToLong()), rgb);
    EXPECT_EQ(Grid().Rows()[static_cast<std::size_t>(browser_->GridRowOf("ForeColor"))].swatch,
              rgb);

    // BackColor holds a system colour: the picker opens on the system list, at that colour.
    const auto back = static_cast<std::uint32_t>(Site("CommandBox1").Get("BackColor").ToLong());
    ASSERT_NE(back & 0x80000000u, 0u);
    EXPECT_EQ(ValueShown("BackColor"), control::OleColorText(back));
    ClickValue("BackColor");
    ASSERT_TRUE(browser_->picColors.Visible());
    EXPECT_TRUE(browser_->lstSystemColors.Visible());
    EXPECT_EQ(browser_->lstSystemColors.ListIndex(), static_cast<int>(back & 0xFFFFu));
    ClickItem(browser_->lstSystemColors, "Highlight");
    EXPECT_EQ(static_cast<std::uint32_t>(Site("CommandBox1").Get("BackColor").ToLong()),
              0x8000000Du);
    EXPECT_EQ(ValueShown("BackColor"), "&H8000000D&");
    // Escape closes the picker and changes nothing.
    const std::string before = designer_->Text();
    ClickValue("MaskColor");
    ASSERT_TRUE(browser_->picColors.Visible());
    harness_->Key(ui::VK_ESCAPE);
    EXPECT_FALSE(browser_->picColors.Visible());
    EXPECT_EQ(designer_->Text(), before);
}

// Text goes in byte for byte (an accent, blanks), Enter applies, undo gives back the form as
// it was; Escape drops what was typed.
TEST_F(PropertyBrowserFixture, ATextEditAppliesOnEnterAndUndoesByteForByte) {
    Show("Tavelo.CommandBox");
    const std::string before = designer_->Text();
    TypeValue("Text", "Perché  no");
    EXPECT_FALSE(browser_->txtValue.Visible());
    EXPECT_EQ(Site("CommandBox1").Get("Text").ToString(), "Perché  no");
    EXPECT_EQ(ValueShown("Text"), "Perché  no");
    EXPECT_EQ(edits_, 1);
    designer_->Undo();
    EXPECT_EQ(designer_->Text(), before);
    browser_->SelectionChanged(); // as the designer window does after an undo
    EXPECT_EQ(ValueShown("Text"), "CommandBox1");

    TypeValue("Text", "dropped", ui::VK_ESCAPE);
    EXPECT_FALSE(browser_->txtValue.Visible());
    EXPECT_EQ(designer_->Text(), before);
    EXPECT_TRUE(designer_->CanRedo()) << "no step was taken";

    // Numbers typed for a control's property are converted as a let from a host would.
    // (Interleave is kept in whole pixels of the form's twips.)
    TypeValue("Interleave", "150");
    EXPECT_EQ(Site("CommandBox1").Get("Interleave"), Variant(std::int32_t{150}));
    EXPECT_EQ(ValueShown("Interleave"), "150");
    // A press elsewhere in the grid applies the text being typed.
    ClickValue("Text");
    Type("pressed");
    ClickValue("Name");
    EXPECT_EQ(Site("CommandBox1").Get("Text").ToString(), "pressed");
    harness_->Key(ui::VK_ESCAPE);
}

// A TabIndex typed for one control moves it to that place in the tab order and renumbers the
// others, as one step of the history; a place past the end is the last one.
TEST_F(PropertyBrowserFixture, ATypedTabIndexMovesTheControlAndRenumbersTheOthersInOneStep) {
    Show("Tavelo.CommandBox");
    Show("Tavelo.ProgressBox");
    Show("Tavelo.DateBox");
    auto order = [this] {
        std::string s;
        for (const char* name : {"CommandBox1", "ProgressBox1", "DateBox1"})
            s += std::to_string(Site(name).ExtenderProperties().tabIndex);
        return s;
    };
    ASSERT_EQ(order(), "012");
    const std::string before = designer_->Text();
    TypeValue("TabIndex", "0");
    EXPECT_EQ(order(), "120");
    EXPECT_EQ(ValueShown("TabIndex"), "0");
    designer_->Undo();
    EXPECT_EQ(designer_->Text(), before);
    EXPECT_EQ(order(), "012");

    designer_->Select({"CommandBox1", std::nullopt});
    browser_->SelectionChanged();
    TypeValue("TabIndex", "7");
    EXPECT_EQ(order(), "201");
    EXPECT_EQ(ValueShown("TabIndex"), "2");
}

// What a control or the container refuses is shown with its runtime number and text, and
// the form, the history and the value shown stay as they were.
TEST_F(PropertyBrowserFixture, ARefusedEditShowsTheRuntimeErrorAndChangesNothing) {
    const struct {
        const char* progId;
        const char* property;
        const char* typed;
        int error;
    } cases[] = {
        {"Tavelo.CommandBox", "Interleave", "abc", 13},
        {"Tavelo.ProgressBox", "MaxValue", "1e999", 6},
        {"Tavelo.DateBox", "Value", "not a date", 13},
        {"Tavelo.CommandBox", "Left", "12x", 13},
        {"Tavelo.CommandBox", "Width", "-15", 380},
        {"Tavelo.CommandBox", "TabIndex", "99999999999", 6},
        {"Tavelo.CommandBox", "Name", "1st", 380},
        {"Tavelo.CommandBox", "Name", "DateBox1", 5}, // a name another control has
    };
    for (const auto& c : cases) {
        form_->Clear();
        designer_->Place("Tavelo.DateBox", 0, 600); // DateBox1: a name already taken
        const auto id = designer_->Place(c.progId, 0, 0);
        browser_->SelectionChanged();
        const std::string before = designer_->Text();
        const std::string shown = ValueShown(c.property);
        const int edits = edits_;
        TypeRefused(c.property, c.typed);
        const std::string prefix = "Run-time error '" + std::to_string(c.error) + "':\n\n";
        EXPECT_EQ(browser_->LastMessage().substr(0, prefix.size()), prefix)
            << c.property << " " << c.typed << ": " << browser_->LastMessage();
        EXPECT_GT(browser_->LastMessage().size(), prefix.size()) << "the error's text";
        EXPECT_EQ(designer_->Text(), before) << c.property;
        EXPECT_EQ(ValueShown(c.property), shown) << c.property;
        EXPECT_EQ(edits_, edits + 1);
        EXPECT_EQ(designer_->Selection(), std::vector<Designer::ControlId>{id});
        designer_->Undo(); // the last step is still the placing
        EXPECT_EQ(form_->Find(id.name.c_str()), nullptr) << c.property;
    }
}

TEST_F(PropertyBrowserFixture, ANameEditRenamesTheControlAndUndoes) {
    Show("Tavelo.CommandBox");
    const std::string before = designer_->Text();
    TypeValue("Name", "cmdOK");
    EXPECT_EQ(browser_->LastMessage(), "");
    EXPECT_EQ(form_->Find("CommandBox1"), nullptr);
    ASSERT_NE(form_->Find("cmdOK"), nullptr);
    EXPECT_EQ(designer_->Selection(), (std::vector<Designer::ControlId>{{"cmdOK", std::nullopt}}));
    EXPECT_EQ(ValueShown("Name"), "cmdOK");
    designer_->Undo();
    EXPECT_EQ(designer_->Text(), before);

    // An element of a control array shows its Index, which moves it to a free one.
    form_->AddArrayElement("Tavelo.CommandBox", "cmd", 0, 0, 600);
    form_->AddArrayElement("Tavelo.CommandBox", "cmd", 1, 0, 1200);
    designer_->Select({"cmd", 1});
    browser_->SelectionChanged();
    EXPECT_EQ(ValueShown("Index"), "1");
    TypeValue("Index", "7");
    EXPECT_EQ(designer_->Selection(), (std::vector<Designer::ControlId>{{"cmd", 7}}));
    EXPECT_NE(form_->Find("cmd", 7), nullptr);
    TypeRefused("Index", "0"); // taken by the first element
    EXPECT_EQ(browser_->LastMessage().substr(0, 19), "Run-time error '5':");
    EXPECT_NE(form_->Find("cmd", 7), nullptr);
}

// Giving a control the name of another of its class makes the two a control array (the lone
// namesake element 0); the array saves and loads as such, and one undo takes it back. A
// namesake of another class is refused.
TEST_F(PropertyBrowserFixture, ANameAlreadyOnTheFormMakesAControlArray) {
    Show("Tavelo.CommandBox");
    designer_->Place("Tavelo.CommandBox", 0, 1200);
    designer_->Place("Tavelo.DateBox", 0, 2400);
    designer_->Select({"CommandBox2", std::nullopt});
    browser_->SelectionChanged();
    const std::string before = designer_->Text();
    TypeValue("Name", "CommandBox1");
    const std::vector<Designer::ControlId> joined = {{"CommandBox1", 1}};
    EXPECT_EQ(designer_->Selection(), joined);
    EXPECT_EQ(ValueShown("Index"), "1");
    const auto saved = persist::ParseForm(designer_->Text());
    ASSERT_EQ(saved.controls.size(), 3u);
    EXPECT_EQ(saved.controls[0].name, "CommandBox1");
    EXPECT_EQ(saved.controls[0].index, 0);
    EXPECT_EQ(saved.controls[1].name, "CommandBox1");
    EXPECT_EQ(saved.controls[1].index, 1);
    EXPECT_EQ(saved.controls[1].extender.top, 1200);
    control::Container reloaded;
    reloaded.Load(saved);
    EXPECT_NE(reloaded.Find("CommandBox1", 1), nullptr);

    designer_->Select({"DateBox1", std::nullopt});
    browser_->SelectionChanged();
    TypeRefused("Name", "CommandBox1");
    EXPECT_NE(form_->Find("DateBox1"), nullptr);
    designer_->Undo();
    EXPECT_EQ(designer_->Text(), before);
}

// Only what every selected control has is listed; a value they differ in is blank, and an
// edit of it sets every one of them in one step.
TEST_F(PropertyBrowserFixture, AMultiSelectionShowsSharedPropertiesAndBlanksMixedValues) {
    const auto one = designer_->Place("Tavelo.CommandBox", 0, 0);
    const auto two = designer_->Place("Tavelo.CommandBox", 0, 600);
    const auto bar = designer_->Place("Tavelo.ProgressBox", 0, 1200);
    Site("CommandBox1").Set("Text", Variant("One"));
    Site("CommandBox2").Set("Text", Variant("Two"));
    Site("CommandBox2").Set("BackColor", Variant(std::int32_t{0xFF}));
    designer_->MarkSaved();
    designer_->Select(one);
    designer_->Select(two, true);
    browser_->SelectionChanged();
    EXPECT_EQ(ValueShown("Text"), "");
    EXPECT_EQ(ValueShown("Interleave"), Site("CommandBox1").Get("Interleave").ToString());
    EXPECT_EQ(ValueShown("Left"), "0"); // both at the left edge
    EXPECT_EQ(ValueShown("Top"), "");
    EXPECT_EQ(ValueShown("Name"), "(not shown)");
    EXPECT_EQ(ValueShown("BackColor"), "");
    EXPECT_FALSE(Grid().Rows()[static_cast<std::size_t>(browser_->GridRowOf("BackColor"))].swatch);
    EXPECT_TRUE(Grid().Rows()[static_cast<std::size_t>(browser_->GridRowOf("ForeColor"))].swatch);

    const std::string before = designer_->Text();
    // An untouched blank applies nothing.
    ClickValue("Text");
    EXPECT_EQ(browser_->txtValue.Text(), "");
    harness_->Key(ui::VK_RETURN);
    EXPECT_EQ(designer_->Text(), before);
    TypeValue("Text", "Both");
    EXPECT_EQ(Site("CommandBox1").Get("Text").ToString(), "Both");
    EXPECT_EQ(Site("CommandBox2").Get("Text").ToString(), "Both");
    EXPECT_EQ(ValueShown("Text"), "Both");
    TypeValue("Top", "240");
    EXPECT_EQ(Site("CommandBox1").ExtenderProperties().top, 240);
    EXPECT_EQ(Site("CommandBox2").ExtenderProperties().top, 240);
    designer_->Undo();
    designer_->Undo();
    EXPECT_EQ(designer_->Text(), before);

    // A button with a bar: the shared members of both interfaces, by name and type.
    designer_->Select(one);
    designer_->Select(bar, true);
    browser_->SelectionChanged();
    for (const char* shared : {"Text", "Alignment", "BackColor", "Font", "MousePointer"})
        EXPECT_GE(browser_->GridRowOf(shared), 0) << shared;
    for (const char* own : {"Interleave", "style", "StartColor", "hWnd"})
        EXPECT_EQ(browser_->GridRowOf(own), -1) << own;
    ClickValue("Alignment");
    ClickItem(browser_->lstChoices, "Right Justify");
    EXPECT_EQ(Site("CommandBox1").Get("Alignment"), Variant(std::int32_t{2}));
    EXPECT_EQ(Site("ProgressBox1").Get("Alignment"), Variant(std::int32_t{2}));
}

// Fonts go through the standard font page, on the property pressed; what it applies is one
// step of the history.
TEST_F(PropertyBrowserFixture, AFontOpensTheStandardFontPage) {
    Show("Tavelo.DateBox"); // lists no property pages of its own
    const std::string before = designer_->Text();
    bool sawPage = false;
    harness_->WhenIdle([&] {
        ui::Window* dialog = ui::FromHandle(ui::GetActiveWindow());
        ASSERT_NE(dialog, nullptr);
        auto* bold = dynamic_cast<ui::Control*>(Descendant(*dialog, "chkBold"));
        auto* ok = dynamic_cast<ui::Control*>(Descendant(*dialog, "cmdOK"));
        ASSERT_TRUE(bold && ok);
        sawPage = true;
        const ui::POINT b = harness_->ScreenPointOf(*bold, 4, 4);
        const ui::POINT o = harness_->ScreenPointOf(*ok, 10, 10);
        ui::InjectClick(1, b.x, b.y);
        ui::InjectClick(1, o.x, o.y);
    });
    ClickValue("Font");
    EXPECT_TRUE(sawPage);
    const auto font = platform::com::FontOf(Site("DateBox1").Get("Font"));
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->Bold());
    EXPECT_EQ(edits_, 1);
    designer_->Undo();
    EXPECT_EQ(designer_->Text(), before);
}

// A pane shorter than the list: the wheel over the grid scrolls it, whichever window has the
// keyboard, and brings the rows below the fold within reach of presses and edits. An editor
// open when the rows scroll ends as a press elsewhere in the grid would end it, and the grid
// stays where it was scrolled to; a key that edits a row scrolled away brings it back first.
TEST_F(PropertyBrowserFixture, TheWheelBringsTheRowsBelowTheFoldWithinReach) {
    browser_->Move(0, 0, 400, 300);
    Show("Tavelo.DateBox");
    browser_->setView(PropertyBrowser::View::Alphabetic);
    const int page = Grid().VisibleRows(), count = static_cast<int>(Grid().Rows().size());
    ASSERT_LT(page, browser_->GridRowOf("SmallChange")) << "the pane must be short";
    const int last = count - page;
    const ui::POINT over = harness_->ScreenPointOf(Grid(), 60, 40);

    // Below the fold, SmallChange is out of reach until the wheel brings it up.
    EXPECT_EQ(Grid().ValueRect(browser_->GridRowOf("SmallChange")).bottom, 0);
    harness_->Wheel(-ui::WHEEL_DELTA, over.x, over.y);
    EXPECT_EQ(Grid().TopIndex(), 3);
    EXPECT_EQ(Grid().Current(), 0) << "the current row stays";
    harness_->Wheel(-10 * ui::WHEEL_DELTA, over.x, over.y);
    EXPECT_EQ(Grid().TopIndex(), last);
    TypeValue("SmallChange", "7");
    EXPECT_EQ(ValueOf("DateBox1", "SmallChange").ToLong(), 7);
    EXPECT_EQ(edits_, 1);

    // The text field has the keyboard; the wheel over the grid ends its edit by applying it.
    harness_->Wheel(10 * ui::WHEEL_DELTA, over.x, over.y);
    ClickValue("DateFormat");
    ASSERT_TRUE(browser_->txtValue.HasFocus());
    Type("yyyy");
    harness_->Wheel(-3 * ui::WHEEL_DELTA, over.x, over.y);
    EXPECT_FALSE(browser_->txtValue.Visible());
    EXPECT_EQ(ValueOf("DateBox1", "DateFormat").ToString(), "yyyy");
    EXPECT_EQ(edits_, 2);
    EXPECT_EQ(Grid().TopIndex(), std::min(9, last)) << "not pulled back to the edited row";

    // A drop-down closes unpicked, and so does the colour picker, on the wheel or on the bar.
    const ui::RECT bar = Grid().ScrollBarRect();
    ASSERT_GT(bar.bottom, bar.top);
    const auto editing = [this] {
        return browser_->txtValue.Visible() || browser_->lstChoices.Visible() ||
               browser_->picColors.Visible();
    };
    for (const char* property : {"Locked", "ForeColor"}) {
        harness_->Wheel(10 * ui::WHEEL_DELTA, over.x, over.y);
        ClickValue(property);
        ASSERT_TRUE(editing()) << property;
        harness_->Wheel(-ui::WHEEL_DELTA, over.x, over.y);
        EXPECT_FALSE(editing()) << property;
        ClickValue(property);
        harness_->ClickOn(Grid(), (bar.left + bar.right) / 2, bar.bottom - 2);
        EXPECT_FALSE(editing()) << property;
    }
    EXPECT_EQ(edits_, 2);

    // F2 on the current row scrolled out of view brings it back and opens its field over it.
    ClickValue("Width");
    harness_->Key(ui::VK_ESCAPE);
    harness_->Wheel(10 * ui::WHEEL_DELTA, over.x, over.y);
    const int width = browser_->GridRowOf("Width");
    ASSERT_EQ(Grid().ValueRect(width).bottom, 0);
    harness_->Key(ui::VK_F1 + 1);
    ASSERT_TRUE(browser_->txtValue.Visible());
    const ui::RECT cell = Grid().ValueRect(width);
    EXPECT_GE(browser_->txtValue.Y(), Grid().Y() + cell.top);
    EXPECT_LT(browser_->txtValue.Y(), Grid().Y() + cell.bottom);
    harness_->Key(ui::VK_ESCAPE);
}

} // namespace
} // namespace tavelo::host
