/*
 * Exercises the designer's editing model directly, with no window of its own: the tests place,
 * select and edit controls on a container and read the result back from the form text the designer
 * produces. The fixture builds the registry file, the window system, the library, the form and the
 * designer in that order, because each later step relies on earlier ones. Reading through the text
 * rather than the live controls checks what a saved file would hold. Undo and redo are judged by
 * comparing whole texts, so a property that is not restored shows up as a difference.
 */
#include "host/Designer.h"
#include "host/ServerLibrary.h"

#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace tavelo::host {
namespace {

namespace persist = platform::persist;
namespace ui = platform::ui;

// A design-time form with the built library registered in the test's own registry file.
class DesignerFixture : public ::testing::Test {
  protected:
    // The environment variable has to be set before the library is registered, or the entries
    // would go to some other registry file. The designer takes the form by reference and is
    // therefore built last.
    void SetUp() override {
        registry_ = std::filesystem::temp_directory_path() /
                    ("tavelo-host-designer-" + std::to_string(::getpid()) + ".json");
        ::setenv("TAVELO_REGISTRY", registry_.c_str(), 1);
        platform::locale::SetLocale("en_US");
        ui::ResetWindowSystem(1024, 768);
        library_ = std::make_unique<ServerLibrary>(DefaultLibraryPath());
        EnsureRegistered(*library_);
        form_ = std::make_unique<platform::control::Container>("Form1");
        designer_ = std::make_unique<Designer>(*form_);
    }
    void TearDown() override {
        // The designer goes before the form it refers to, and the form before the window system is
        // reset. The library stays loaded until the fixture itself is destroyed, after the
        // controls whose code it holds.
        designer_.reset();
        form_.reset();
        ui::ResetWindowSystem();
        std::filesystem::remove(registry_);
        // Removing a file that does not exist is no error for std::filesystem::remove, so this
        // holds whether or not a lock file was left.
        std::filesystem::remove(registry_.string() + ".lock");
    }
    // ASSERT macros need a void function, so a missing record is reported with EXPECT and an empty
    // record is returned, which avoids reading past the end.
    persist::ExtenderRecord Saved(std::size_t i) const {
        const auto form = persist::ParseForm(designer_->Text());
        EXPECT_LT(i, form.controls.size());
        return i < form.controls.size() ? form.controls[i].extender : persist::ExtenderRecord{};
    }

    std::filesystem::path registry_;
    std::unique_ptr<ServerLibrary> library_;
    std::unique_ptr<platform::control::Container> form_;
    std::unique_ptr<Designer> designer_;
};

// Only the corner snaps, the size is the class's own: 130 goes to 120 and 250 to 240, while a
// height of 330 stays off the grid. 179 is still nearer to 120, but 180 lies halfway and goes up
// to 240. Names count per class, so the second date box is DateBox2.
TEST_F(DesignerFixture, PlacingPutsTheClassDefaultSizeOnTheGrid) {
    const struct {
        const char* progId;
        std::int32_t left, top;
        std::int32_t savedLeft, savedTop, width, height;
        const char* name;
    } cases[] = {
        {"Tavelo.DateBox", 130, 250, 120, 240, 1200, 330, "DateBox1"},
        {"Tavelo.CommandBox", 179, 180, 120, 240, 1500, 435, "CommandBox1"},
        {"Tavelo.DateBox", 0, 59, 0, 0, 1200, 330, "DateBox2"},
    };
    std::size_t i = 0;
    for (const auto& c : cases) {
        const auto id = designer_->Place(c.progId, c.left, c.top);
        EXPECT_EQ(id.name, c.name);
        EXPECT_EQ(designer_->Selection(), std::vector<Designer::ControlId>{id});
        // The records stand in the order of placing, so the running index finds the control just
        // placed.
        const auto e = Saved(i++);
        EXPECT_EQ(e.left, c.savedLeft) << c.name;
        EXPECT_EQ(e.top, c.savedTop) << c.name;
        EXPECT_EQ(e.width, c.width) << c.name;
        EXPECT_EQ(e.height, c.height) << c.name;
    }
}

TEST_F(DesignerFixture, ArrowKeysMoveAndSizeTheSelectionByGridCells) {
    // Every case starts at 240, 240 with a size of 1200 x 375. Shift+Down asks for 375 + 120 =
    // 495, which snaps to 480. Four times Shift+Up gives 240, then 120, and stays at 120.
    const struct {
        std::vector<std::pair<int, bool>> keys; // key, shift
        std::int32_t left, top, width, height;
    } cases[] = {
        {{{ui::VK_RIGHT, false}, {ui::VK_DOWN, false}}, 360, 360, 1200, 375},
        {{{ui::VK_LEFT, false}, {ui::VK_UP, false}, {ui::VK_UP, false}}, 120, 0, 1200, 375},
        // A new size snaps to the nearest grid line too.
        {{{ui::VK_RIGHT, true}}, 240, 240, 1320, 375},
        {{{ui::VK_DOWN, true}}, 240, 240, 1200, 480},
        // Never below one grid cell.
        {{{ui::VK_UP, true}, {ui::VK_UP, true}, {ui::VK_UP, true}, {ui::VK_UP, true}},
         240,
         240,
         1200,
         120},
    };
    for (const auto& c : cases) {
        // Clearing the container leaves the new control as record 0 in each case, and takes away
        // the reference control of the case before.
        form_->Clear();
        designer_->Place("Tavelo.ProgressBox", 240, 240);
        for (auto [key, shift] : c.keys)
            EXPECT_TRUE(designer_->Key(key, shift));
        const auto e = Saved(0);
        EXPECT_EQ(e.left, c.left);
        EXPECT_EQ(e.top, c.top);
        // The control may settle its own size on Resize: the same size asked of it directly
        // gives the same answer.
        auto& reference = form_->AddControl("Tavelo.ProgressBox", "Reference");
        // The reference was added after the saved record was read, so it cannot disturb it.
        reference.Move(c.left, c.top, c.width, c.height);
        EXPECT_EQ(e.width, reference.ExtenderProperties().width);
        EXPECT_EQ(e.height, reference.ExtenderProperties().height);
    }
    // The return value tells the caller whether the key was used; a plain letter is no designer
    // key.
    EXPECT_FALSE(designer_->Key('A', false));
}

// Each kind of edit changes the form; undo gives back the text from before it byte for
// byte, and redo the text after it.
TEST_F(DesignerFixture, EveryEditUndoesAndRedoesByteForByte) {
    const auto first = designer_->Place("Tavelo.CommandBox", 120, 120);
    designer_->Place("Tavelo.ProgressBox", 120, 960);
    // The cases build on one another, since each ends with its edit redone. Delete has to come
    // last: it removes the control that every case begins by selecting.
    const struct {
        const char* what;
        std::function<void(Designer&)> edit;
    } cases[] = {
        {"place", [](Designer& d) { d.Place("Tavelo.ProgressBox", 600, 1800); }},
        {"move", [](Designer& d) { d.Move(250, -130); }},
        {"size", [](Designer& d) { d.Size(480, 120); }},
        {"key", [](Designer& d) { d.Key(ui::VK_RIGHT, false); }},
        {"paste",
         [](Designer& d) {
             d.Copy();
             d.Paste();
         }},
        {"property",
         [](Designer& d) { d.SetProperty("Text", platform::automation::Variant("OK")); }},
        {"delete", [](Designer& d) { d.Delete(); }},
    };
    for (const auto& c : cases) {
        // Placing and pasting move the selection to the new control, so it is set back before each
        // edit.
        designer_->Select(first);
        const std::string before = designer_->Text();
        c.edit(*designer_);
        const std::string after = designer_->Text();
        EXPECT_NE(after, before) << c.what;
        ASSERT_TRUE(designer_->CanUndo()) << c.what;
        designer_->Undo();
        EXPECT_EQ(designer_->Text(), before) << c.what;
        ASSERT_TRUE(designer_->CanRedo()) << c.what;
        designer_->Redo();
        EXPECT_EQ(designer_->Text(), after) << c.what;
        // One undo and one redo have covered the whole edit, so even copy and paste together make
        // a single step.
        EXPECT_FALSE(designer_->CanRedo()) << c.what;
    }
    // Back to the empty form, edit by edit.
    while (designer_->CanUndo())
        designer_->Undo();
    // The loop also takes back the two controls placed before the table, which is why no control
    // is left.
    EXPECT_TRUE(persist::ParseForm(designer_->Text()).controls.empty());
}

TEST_F(DesignerFixture, ARefusedPropertyEditReachesTheCallerAndChangesNothing) {
    const auto bar = designer_->Place("Tavelo.ProgressBox", 0, 0);
    const auto button = designer_->Place("Tavelo.CommandBox", 0, 600);
    designer_->Select(bar);
    // The second argument adds to the selection instead of replacing it.
    designer_->Select(button, true);
    // Both have Text; only the bar has MaxValue, so the button is left out of that edit.
    designer_->SetProperty("Text", platform::automation::Variant("both"));
    EXPECT_EQ(form_->Find("ProgressBox1")->Get("Text").ToString(), "both");
    EXPECT_EQ(form_->Find("CommandBox1")->Get("Text").ToString(), "both");
    const std::string before = designer_->Text();
    // Text the bar's MaxValue cannot take: the type error reaches the caller, nothing changes.
    designer_->Select(bar);
    try {
        designer_->SetProperty("MaxValue", platform::automation::Variant("abc"));
        // Reached only if no exception came, so an edit that is silently accepted fails the test.
        ADD_FAILURE() << "the edit was taken";
    } catch (const platform::automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    EXPECT_EQ(designer_->Text(), before);
    // Had the refused edit left a step behind, this undo would take back that one and the button
    // would still read "both".
    designer_->Undo(); // the step before is still the Text edit
    EXPECT_EQ(form_->Find("CommandBox1")->Get("Text").ToString(), "CommandBox1");
}

TEST_F(DesignerFixture, TheUnsavedMarkFollowsEditsSavesAndUndo) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tavelo-designer-save-" + std::to_string(::getpid()) + ".frm");
    EXPECT_FALSE(designer_->Modified());
    designer_->Place("Tavelo.DateBox", 0, 0);
    EXPECT_TRUE(designer_->Modified());
    designer_->Save(path);
    EXPECT_FALSE(designer_->Modified());
    EXPECT_EQ(persist::SerializeForm(persist::ReadFormFile(path)), designer_->Text());
    designer_->Key(ui::VK_DOWN, false);
    EXPECT_TRUE(designer_->Modified());
    // Undo leads back to the text that was saved, and the mark has to go out with it, so it cannot
    // be a flag that edits raise and only a save lowers.
    designer_->Undo();
    EXPECT_FALSE(designer_->Modified());
    // A save that cannot be written leaves the mark.
    designer_->Key(ui::VK_DOWN, false);
    // The path names a regular file here, so nothing can be created beneath it and the write must
    // fail.
    EXPECT_THROW(designer_->Save(path / "not-a-folder" / "x.frm"), persist::FormFileError);
    EXPECT_TRUE(designer_->Modified());
    std::filesystem::remove(path);
}

TEST_F(DesignerFixture, PasteAddsCopiesUnderNewNamesAndArrayElementsUnderNewIndices) {
    // The array element is added through the container because Place gives a new control a name of
    // its own.
    form_->AddArrayElement("Tavelo.CommandBox", "cmd", 0, 0, 0);
    const auto box = designer_->Place("Tavelo.DateBox", 1200, 0);
    designer_->Select({"cmd", 0});
    designer_->Select(box, true);
    designer_->Copy();
    designer_->Paste();
    // A control outside an array has no index, which is not the same as index 0. The copies are
    // selected in the order of their originals.
    const std::vector<Designer::ControlId> pasted = {{"cmd", 1}, {"DateBox2", std::nullopt}};
    EXPECT_EQ(designer_->Selection(), pasted);
    const auto form = persist::ParseForm(designer_->Text());
    ASSERT_EQ(form.controls.size(), 4u);
    // Records 0 and 1 are the originals, 2 and 3 the copies, each shifted by one grid cell: 0 to
    // 120 and 1200 to 1320.
    EXPECT_EQ(form.controls[2].name, "cmd");
    EXPECT_EQ(form.controls[2].index, 1);
    EXPECT_EQ(form.controls[2].extender.left, 120);
    EXPECT_EQ(form.controls[3].extender.left, 1320);
    EXPECT_EQ(form.controls[3].extender.top, 120);
}

// Placing, pasting and deleting keep the tab indexes 0, 1, 2 ... in the saved form.
TEST_F(DesignerFixture, PlacingPastingAndDeletingKeepTheTabOrderWithoutGaps) {
    // Lists the names by tab index and makes faults visible in the string: indexes 0 and 2 alone
    // would give "A (gap) C", and two controls at index 1 give "two at 1".
    auto order = [this] {
        std::vector<std::string> byIndex;
        for (const auto& c : persist::ParseForm(designer_->Text()).controls) {
            const auto i = static_cast<std::size_t>(c.extender.tabIndex);
            if (byIndex.size() <= i) byIndex.resize(i + 1, "(gap)");
            if (byIndex[i] != "(gap)") return "two at " + std::to_string(i);
            byIndex[i] = c.name;
        }
        std::string s;
        for (const auto& n : byIndex)
            s += (s.empty() ? "" : " ") + n;
        return s;
    };
    const auto a = designer_->Place("Tavelo.CommandBox", 0, 0);
    const auto b = designer_->Place("Tavelo.ProgressBox", 0, 600);
    const auto c = designer_->Place("Tavelo.DateBox", 0, 1200);
    EXPECT_EQ(order(), "CommandBox1 ProgressBox1 DateBox1");
    // Taking index 0 pushes the other two back by one instead of sharing the number with the
    // first.
    designer_->Apply([&] { designer_->Site(c).setTabIndex(0); });
    EXPECT_EQ(order(), "DateBox1 CommandBox1 ProgressBox1");

    designer_->Select(a);
    designer_->Copy();
    designer_->Paste();
    // The copy goes to the end of the order, not next to its original at index 1.
    EXPECT_EQ(order(), "DateBox1 CommandBox1 ProgressBox1 CommandBox2");
    designer_->Select(a);
    designer_->Delete();
    EXPECT_EQ(order(), "DateBox1 ProgressBox1 CommandBox2");
    designer_->Select(c);
    designer_->Select(b, true);
    designer_->Delete();
    EXPECT_EQ(order(), "CommandBox2");
    designer_->Place("Tavelo.ProgressBox", 1200, 0);
    // The name ProgressBox1 is free again after the deletion and is given out anew.
    EXPECT_EQ(order(), "CommandBox2 ProgressBox1");
}

// Moving and sizing by any distance keeps every control on the grid, at least a grid cell
// big and with its far edges inside the 32-bit range (the sanitizer build checks the sums).
TEST_F(DesignerFixture, EditsByExtremeDistancesStayOnTheGridAndInRange) {
    // The first two distances of Resize move the left and top edges, the last two the right and
    // bottom ones.
    const struct {
        const char* what;
        std::function<void(Designer&)> edit;
    } cases[] = {
        {"far edges out", [](Designer& d) { d.Resize(0, 0, INT32_MAX, INT32_MAX); }},
        {"near edges out", [](Designer& d) { d.Resize(INT32_MIN, INT32_MIN, 0, 0); }},
        {"near edges past the far ones", [](Designer& d) { d.Resize(INT32_MAX, INT32_MAX, 0, 0); }},
        {"far edges past the near ones", [](Designer& d) { d.Resize(0, 0, INT32_MIN, INT32_MIN); }},
        {"move far down right", [](Designer& d) { d.Move(INT32_MAX, INT32_MAX); }},
        {"move far up left", [](Designer& d) { d.Move(INT32_MIN, INT32_MIN); }},
    };
    const auto id = designer_->Place("Tavelo.CommandBox", 240, 240);
    for (const auto& c : cases) {
        // Undo may leave another selection, so the control is selected again for each case.
        designer_->Select(id);
        c.edit(*designer_);
        const auto e = Saved(0);
        EXPECT_EQ(e.left % Designer::Grid, 0) << c.what;
        EXPECT_EQ(e.top % Designer::Grid, 0) << c.what;
        EXPECT_GE(e.width, Designer::Grid) << c.what;
        EXPECT_GE(e.height, Designer::Grid) << c.what;
        // The sum is formed in 64 bits, since adding in 32 bits could overflow in the very case
        // the check is there to catch.
        EXPECT_LE(std::int64_t{e.left} + e.width, INT32_MAX) << c.what;
        EXPECT_LE(std::int64_t{e.top} + e.height, INT32_MAX) << c.what;
        designer_->Undo();
    }
    // A height of 59 would snap to 0, so the lower limit of one grid cell decides.
    designer_->SizeForm(INT32_MAX, 59);
    const auto form = persist::ParseForm(designer_->Text());
    EXPECT_EQ(form.width % Designer::Grid, 0);
    EXPECT_EQ(form.height, Designer::Grid);
}

TEST(DesignerGrid, SnapsToTheNearestGridLine) {
    // Halves go away from zero: 60 gives 120 and -60 gives -120. INT32_MAX is 7 above 17895697 *
    // 120 = 2147483640; the next line up would not fit in 32 bits, so the result has to stay
    // below.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},
                                                           {59, 0},
                                                           {60, 120},
                                                           {-59, 0},
                                                           {-60, -120},
                                                           {250, 240},
                                                           {1319, 1320},
                                                           {INT32_MAX, 2147483640},
                                                           {INT32_MIN, -2147483640}};
    for (auto [in, out] : cases)
        EXPECT_EQ(Designer::Snap(in), out) << in;
}

} // namespace
} // namespace tavelo::host
