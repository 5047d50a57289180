/*
 * Tests the form container from the outside, with a probe control that logs each notification it
 * receives. Controls come in through AddControl, AddArrayElement, LoadControl or Load, are changed
 * through their site or from inside the control, and go out through Save, often by way of the text
 * of a form file into a second container. The tests then compare logs, saved records and tab
 * order. Several also make a call fail and check that the form is the same as before.
 */
#include "Probe.h"

#include "support/ControlHarness.h"

#include "platform/com/Registry.h"
#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

using namespace tavelo::platform;
using automation::Variant;
using control::Container;

namespace {

// Gives each test a fresh form that can create just one class, Probe.Probe.
class ContainerFixture : public ::testing::Test {
  protected:
    // The window system is reset before the form is made, so that no window of this form is lost
    // to the reset and nothing is carried over from an earlier test.
    void SetUp() override {
        ui::ResetWindowSystem();
        form = std::make_unique<Container>("frmTest");
        // Throws for an unknown class, which the tests of failed loading depend on: Missing.Class
        // must fail at the moment of creation.
        form->SetObjectCreator([](std::string_view progId) -> com::DispatchPtr {
            if (progId == "Probe.Probe") return std::make_shared<probe::Probe>();
            throw automation::RuntimeError(com::CannotCreateObject,
                                           "unknown " + std::string(progId));
        });
    }
    void TearDown() override { form.reset(); }

    // The cast is not checked at run time. It holds because the objects the tests place on the
    // form are all probes.
    probe::Probe& ProbeOf(control::SitedControl& site) {
        return static_cast<probe::Probe&>(site.Object());
    }

    std::unique_ptr<Container> form;
};

// Turns a log into one line, so a failed comparison shows the whole sequence. An empty log gives
// an empty string.
std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v)
        s += (s.empty() ? "" : ", ") + e;
    return s;
}

} // namespace

TEST_F(ContainerFixture, NewAndStoredControlsGetTheirNotificationsInOrder) {
    auto& site = form->AddControl("Probe.Probe", "Probe1", 120, 120, 1500, 450);
    auto& p = ProbeOf(site);
    EXPECT_EQ(Joined(p.log), "Initialize, InitProperties, Resize, Show");
    EXPECT_EQ(p.Caption(), "Probe1"); // the extender name, as a new control's default

    // Tab index 1 is the next free place, since Probe1 already holds 0.
    persist::ControlRecord stored{
        "Probe.Probe", "Probe2", std::nullopt, {0, 0, 900, 300, true, 1, true}, {}};
    stored.properties.Put("Caption", Variant("stored"));
    auto& p2 = ProbeOf(form->LoadControl(stored));
    // A stored control gets ReadProperties where a new one gets InitProperties; the rest of the
    // sequence is the same.
    EXPECT_EQ(Joined(p2.log), "Initialize, ReadProperties, Resize, Show");
    EXPECT_EQ(p2.Caption(), "stored");

    auto object = site.ObjectPtr(); // the container lets go; Terminate runs once
    // The pointer taken above keeps the probe alive after the container has released it. Without
    // it, p would dangle when its log is read on the next line.
    form->RemoveControl(site);
    EXPECT_EQ(p.log.back(), "Terminate");
    EXPECT_EQ(form->Find("probe1"), nullptr);
    EXPECT_NE(form->Find("PROBE2"), nullptr);
    EXPECT_THROW(form->AddControl("Probe.Probe", "probe2"),
                 automation::RuntimeError); // names are unique
}

TEST_F(ContainerFixture, SavingWritesOnlyNonDefaultsAndLoadingRestoresThemExactly) {
    auto& a = form->AddControl("Probe.Probe", "A");
    form->AddControl("Probe.Probe", "B", 60, 600, 2000, 500);
    persist::FormRecord saved = form->Save();
    ASSERT_EQ(saved.controls.size(), 2u);
    // The caption of a new control is its own name, here A, and that too counts as a default.
    EXPECT_EQ(saved.controls[0].properties.Size(), 0u); // all defaults: nothing stored
    EXPECT_EQ(saved.controls[1].extender.top, 600);

    // This sum is not exactly 0.3 as a double. It comes back equal only if the form file writes
    // enough digits, so it exposes any rounding on the way.
    a.Set("Value", Variant(0.1 + 0.2));
    a.Set("Caption", Variant("hello"));
    a.Set("Enabled", Variant(false));
    auto font = std::make_shared<gdi::StdFont>("Arial", 11.25, true);
    a.Set("Font", com::FontVariant(font));
    EXPECT_TRUE(form->Dirty());
    saved = form->Save();
    // Saving is what clears the mark that the property changes above have set.
    EXPECT_FALSE(form->Dirty());
    // Value, Caption, Enabled and Font: exactly the four that were changed.
    EXPECT_EQ(saved.controls[0].properties.Size(), 4u);

    // Through the text of a form file into another container.
    persist::FormRecord read = persist::ParseForm(persist::SerializeForm(saved));
    Container other("frmOther");
    other.SetObjectCreator([](std::string_view) { return std::make_shared<probe::Probe>(); });
    other.Load(read);
    auto& back = static_cast<probe::Probe&>(other.Find("A")->Object());
    EXPECT_EQ(Joined(back.log), "Initialize, ReadProperties, Resize, Show");
    EXPECT_EQ(back.Value(), 0.1 + 0.2);
    EXPECT_EQ(back.Caption(), "hello");
    EXPECT_FALSE(back.Enabled());
    // Compares the contents of the fonts, since loading has made a font object of its own.
    EXPECT_EQ(*back.Font(), *font);
    EXPECT_EQ(other.Find("B")->ExtenderProperties().width, 2000);
    // Compares whole records, so it also catches a value that loading drops, adds or alters and
    // that the checks above do not name.
    EXPECT_EQ(other.Save(), saved);
}

TEST_F(ContainerFixture, AFormThatCannotBeLoadedLeavesTheFormAsItWas) {
    form->AddControl("Probe.Probe", "Keep");
    persist::FormRecord bad;
    bad.controls.push_back({"Probe.Probe", "New1", std::nullopt, {}, {}});
    // The record that fails comes second on purpose: by then the first one has passed, and New1
    // must still not appear on the form.
    bad.controls.push_back({"Missing.Class", "New2", std::nullopt, {}, {}});
    EXPECT_THROW(form->Load(bad), automation::RuntimeError);
    ASSERT_EQ(form->Controls().size(), 1u);
    EXPECT_EQ(form->Controls()[0]->Name(), "Keep");
    // The probe logs Terminate when its control is removed, so a last entry of Show proves that
    // the old control was not taken down and put back.
    EXPECT_EQ(ProbeOf(*form->Controls()[0]).log.back(), "Show"); // untouched, not terminated

    // Both classes can be created this time. The load fails because the two names within the
    // record clash.
    bad.controls.back() = {"Probe.Probe", "NEW1", std::nullopt, {}, {}}; // names ignore case
    EXPECT_THROW(form->Load(bad), automation::RuntimeError);
    ASSERT_EQ(form->Controls().size(), 1u);
    EXPECT_EQ(form->Controls()[0]->Name(), "Keep");
}

// Two controls of one name with indices: created as elements, saved with their indices, and
// back through the text of a form file as the same array.
TEST_F(ContainerFixture, ControlArraysRoundTripThroughAFormFile) {
    form->AddControl("Probe.Probe", "Single");
    auto& first = form->AddArrayElement("Probe.Probe", "Cmd", 0, 120, 120);
    // The different case still joins the same array, and index 3 straight after 0 shows that an
    // array may have gaps.
    auto& second = form->AddArrayElement("Probe.Probe", "cmd", 3, 120, 600, 900, 300);
    EXPECT_EQ(first.Index(), 0);
    EXPECT_EQ(second.Index(), 3);
    EXPECT_EQ(form->Find("CMD", 3), &second);
    // An index inside a gap finds nothing; the lookup does not fall back to a neighbouring
    // element.
    EXPECT_EQ(form->Find("Cmd", 1), nullptr);
    // A control outside an array has no index at all, which is not the same as index 0.
    EXPECT_EQ(form->Find("Single")->Index(), std::nullopt);

    const persist::FormRecord saved = form->Save();
    ASSERT_EQ(saved.controls.size(), 3u);
    EXPECT_EQ(saved.controls[0].index, std::nullopt);
    EXPECT_EQ(saved.controls[1].index, 0);
    EXPECT_EQ(saved.controls[2].index, 3);
    const std::string text = persist::SerializeForm(saved);
    EXPECT_NE(text.find("\"index\": 3"), std::string::npos) << text;

    Container other("frmOther");
    other.SetObjectCreator([](std::string_view) { return std::make_shared<probe::Probe>(); });
    other.Load(persist::ParseForm(text));
    ASSERT_NE(other.Find("cmd", 3), nullptr);
    EXPECT_EQ(other.Find("cmd", 3)->ExtenderProperties().top, 600);
    EXPECT_EQ(other.Find("Single")->Index(), std::nullopt);
    // Comparing the texts covers names, indices and positions in one go, and also shows that
    // writing the file is repeatable.
    EXPECT_EQ(persist::SerializeForm(other.Save()), text);
}

// A clash of names is refused with the reason, and the form keeps every control as it was.
TEST_F(ContainerFixture, ClashingArrayElementsAreRefusedAndChangeNothing) {
    form->AddControl("Probe.Probe", "Single");
    form->AddArrayElement("Probe.Probe", "Cmd", 0);
    form->AddArrayElement("Probe.Probe", "Cmd", 1);
    const std::string before = persist::SerializeForm(form->Save());
    // Each row breaks one rule against the form above, which holds Single, Cmd(0) and Cmd(1). The
    // last two rows lie just outside either end of the index range.
    const struct {
        const char* name;
        std::optional<std::int32_t> index;
        const char* progId;
        const char* reason;
    } cases[] = {
        {"cmd", 1, "Probe.Probe", "a control named cmd(1) exists"},
        {"CMD", std::nullopt, "Probe.Probe", "CMD is a control array"},
        {"Single", 0, "Probe.Probe", "exists and is no control array"},
        {"Cmd", 2, "Probe.Other", "Cmd is a control array of Probe.Probe"},
        {"Cmd", -1, "Probe.Probe", "out of range 0 to 32767"},
        {"Cmd", 32768, "Probe.Probe", "out of range 0 to 32767"},
    };
    for (const auto& c : cases) {
        persist::ControlRecord record{c.progId, c.name, c.index, {}, {}};
        try {
            // Hands over a finished object, so the creator is not asked. That lets Probe.Other get
            // as far as the array rule instead of failing as an unknown class.
            form->LoadControl(std::make_shared<probe::Probe>(), record);
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const automation::RuntimeError& e) {
            // The refusals share one error number, so only the text tells them apart. It spells
            // the name as the refused record did, as in cmd(1) where the form has Cmd(1).
            EXPECT_EQ(e.number(), 5) << c.reason;
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // Checked after every row, since a partial change left by one refusal would also distort
        // the rows after it.
        EXPECT_EQ(persist::SerializeForm(form->Save()), before) << c.reason;
    }
    EXPECT_THROW(form->AddArrayElement("Probe.Probe", "cmd", 0), automation::RuntimeError);

    // A whole form with a repeated element loads nothing.
    persist::FormRecord bad;
    bad.controls.push_back({"Probe.Probe", "Arr", 0, {}, {}});
    bad.controls.push_back({"Probe.Probe", "arr", 0, {}, {}});
    try {
        form->Load(bad);
        ADD_FAILURE() << "loaded a repeated element";
    } catch (const automation::RuntimeError& e) {
        // The message names the second record, arr, and not the Arr it collides with.
        EXPECT_NE(std::string(e.what()).find("arr(0) exists"), std::string::npos) << e.what();
    }
    EXPECT_EQ(persist::SerializeForm(form->Save()), before);
}

TEST_F(ContainerFixture, ByReferenceEventArgumentsChangedByTheSinkAreReadBack) {
    auto& site = form->AddControl("Probe.Probe", "P");
    std::vector<std::string> seen;
    // The span refers to the event's own arguments, so what the handler assigns is what the
    // control reads once the event returns.
    form->OnEvent([&](control::SitedControl& c, const com::FuncInfo& e, std::span<Variant> args) {
        seen.push_back(c.Name() + "." + e.name);
        if (e.name == "Query") args[1] = Variant("from the sink");
    });
    auto& p = ProbeOf(site);
    p.Ask();
    EXPECT_EQ(p.Caption(), "from the sink");
    // Replaces the first handler instead of joining it, which is why seen still holds a single
    // entry after the second Ask.
    form->OnEvent([](control::SitedControl&, const com::FuncInfo&, std::span<Variant> args) {
        // The size is tested first because the handler receives other events as well, and those
        // need not have two arguments.
        if (args.size() == 2) args[0] = Variant(true); // cancel
    });
    p.setCaption("mine");
    p.Ask();
    EXPECT_EQ(p.Caption(), "mine");
    EXPECT_EQ(seen, std::vector<std::string>{"P.Query"});
}

TEST_F(ContainerFixture, PropertyChangesAmbientsAndExtenderReachTheRightSide) {
    auto& a = form->AddControl("Probe.Probe", "A", 0, 0, 1500, 450);
    auto& b = form->AddControl("Probe.Probe", "B");
    std::vector<std::string> changed;
    form->OnPropertyChanged([&](control::SitedControl& c, std::string_view n) {
        changed.push_back(c.Name() + "." + std::string(n));
    });
    b.Set("Value", Variant(3));
    // Only B is reported, and once: a change in one control is not announced for its neighbours.
    EXPECT_EQ(changed, std::vector<std::string>{"B.Value"});

    auto& pa = ProbeOf(a);
    auto& pb = ProbeOf(b);
    // Drops the entries from creation, so the logs compared below hold only what the ambient
    // changes cause.
    pa.log.clear();
    pb.log.clear();
    form->SetDefaultButton(&a);
    EXPECT_TRUE(pa.UserControl.Ambient().DisplayAsDefault());
    EXPECT_FALSE(pb.UserControl.Ambient().DisplayAsDefault());
    form->SetDefaultButton(&b);
    // A is told twice, on becoming the default button and on losing it to B. B is told once,
    // because nothing changed for it in the first call.
    EXPECT_EQ(Joined(pa.log), "AmbientChanged DisplayAsDefault, AmbientChanged DisplayAsDefault");
    EXPECT_EQ(Joined(pb.log), "AmbientChanged DisplayAsDefault");
    EXPECT_FALSE(pa.UserControl.Ambient().DisplayAsDefault());

    form->SetUserMode(false);
    EXPECT_FALSE(pa.UserControl.Ambient().UserMode());
    EXPECT_EQ(pb.log.back(), "AmbientChanged UserMode");
    gdi::StdFont big("Arial", 14);
    form->SetAmbientFont(big);
    EXPECT_EQ(*pa.UserControl.Ambient().Font(), big);

    // Extender: name, and the width in the container's units (twips); setting it resizes.
    EXPECT_EQ(pa.UserControl.Extender().Name(), "A");
    EXPECT_EQ(pa.UserControl.Extender().Width(), 1500);
    EXPECT_EQ(pa.UserControl.Width(), 1500);
    EXPECT_EQ(pa.UserControl.ScaleWidth(), 1500); // twips, no border
    pa.log.clear();
    pa.UserControl.Extender().setWidth(3000);
    // One change of width gives exactly one Resize, even though the control itself asked for it.
    EXPECT_EQ(Joined(pa.log), "Resize");
    EXPECT_EQ(a.ExtenderProperties().width, 3000);
    // At 15 twips to the pixel, 3000 twips make 200 pixels.
    EXPECT_EQ(pa.UserControl.Window().PixelWidth(), 200);
}

TEST_F(ContainerFixture, AccessKeysReachAccessKeyPress) {
    auto& site = form->AddControl("Probe.Probe", "P");
    auto& p = ProbeOf(site);
    // Set in lower case and asked for in upper case: access keys ignore case.
    p.UserControl.setAccessKeys("k");
    EXPECT_TRUE(p.UserControl.HasAccessKey('K'));
    EXPECT_FALSE(p.UserControl.HasAccessKey('J'));
    form->Show();
    p.log.clear();
    // The key is only queued here; DoEvents delivers it. The form is shown beforehand so that
    // there is a window to receive it.
    ui::InjectKey('K', control::vbAltMask);
    ui::DoEvents();
    // Stops the test here if nothing arrived, because back() on an empty log is undefined.
    ASSERT_FALSE(p.log.empty());
    // 75 is the code of upper case K, although the key was set as k.
    EXPECT_EQ(p.log.back(), "AccessKeyPress 75");
}

TEST(ControlHarnessUse, RecordsEventsAndChangesAndReloadsTheForm) {
    tavelo::testsupport::ControlHarness h(
        {{"Probe.Probe", [] { return std::make_shared<probe::Probe>(); }}});
    auto& site = h.Add("Probe.Probe", "P");
    // Runs before the event is recorded, so the harness logs the arguments as the handler left
    // them: "changed" appears in the entry for Query.
    h.OnEvent = [](const std::string& event, std::span<Variant> args) {
        if (event == "P.Query") args[1] = Variant("changed");
    };
    auto& p = h.As<probe::Probe>(site);
    p.Ask();
    p.setValue(2.5);
    EXPECT_EQ(h.Events(), (std::vector<std::string>{"P.Query False changed", "P.Change"}));
    // The caption that Ask took over is missing from this list, so only setValue reported a
    // change. The reload below shows that the caption is saved all the same.
    EXPECT_EQ(h.Changes(), std::vector<std::string>{"P:Value"});
    h.SaveAndReload();
    // Reloading makes new controls, so the probe has to be looked up again by name; site and p
    // belong to the earlier one.
    auto& back = h.As<probe::Probe>(*h.Form().Find("P"));
    EXPECT_EQ(back.Caption(), "changed");
    EXPECT_EQ(back.Value(), 2.5);
    EXPECT_EQ(back.log.front(), "Initialize");
    EXPECT_EQ(back.log[1], "ReadProperties");
}

// At design time a control whose Visible is False stays on the form, so it can still be
// selected; the extender and the saved record keep False, and run mode hides it.
TEST_F(ContainerFixture, VisibleFalseHidesAControlOnlyInRunMode) {
    // Starts in design mode, so that the extender's value and the window's state can differ from
    // the first check on.
    form->SetUserMode(false);
    auto& site = form->AddControl("Probe.Probe", "P");
    auto& window = ProbeOf(site).UserControl.Window();
    site.setVisible(false);
    EXPECT_FALSE(site.ExtenderProperties().visible);
    EXPECT_TRUE(window.Visible());
    EXPECT_FALSE(form->Save().controls[0].extender.visible);

    // Switching the mode has to apply the stored value to the window at once, and switching back
    // has to show the control again.
    form->SetUserMode(true);
    EXPECT_FALSE(window.Visible());
    form->SetUserMode(false);
    EXPECT_TRUE(window.Visible());

    // The control setting its own extender Visible is held to the same rule.
    site.setVisible(true);
    ProbeOf(site).UserControl.Extender().setVisible(false);
    EXPECT_FALSE(site.ExtenderProperties().visible);
    EXPECT_TRUE(window.Visible());

    // A stored hidden control comes up shown (and hears Show) in design mode, hidden in run
    // mode.
    const persist::FormRecord saved = form->Save();
    for (const bool runMode : {false, true}) {
        SCOPED_TRACE(runMode ? "run mode" : "design mode");
        Container other("frmOther");
        other.SetObjectCreator([](std::string_view) { return std::make_shared<probe::Probe>(); });
        // Set before loading, because the mode decides whether the window comes up shown and so
        // whether Show is logged.
        other.SetUserMode(runMode);
        other.Load(saved);
        auto& loaded = static_cast<probe::Probe&>(other.Find("P")->Object());
        EXPECT_EQ(loaded.UserControl.Window().Visible(), !runMode);
        EXPECT_EQ(Joined(loaded.log), runMode ? "Initialize, ReadProperties, Resize"
                                              : "Initialize, ReadProperties, Resize, Show");
        // The record still says False in both modes, so a control shown only for design is not
        // saved as visible.
        EXPECT_EQ(other.Save(), saved);
    }
}

namespace {
// The form's controls in tab order, as "A B C"; each window's own tab index must agree with
// its extender TabIndex, and the indexes run 0, 1, 2 ... without gaps.
std::string TabOrderOf(const Container& form) {
    // One slot per control. If every index is in range and no slot is used twice, n controls fill
    // n slots and there can be no gap.
    std::vector<std::string> order(form.Controls().size());
    for (const auto& c : form.Controls()) {
        const std::int32_t i = c->ExtenderProperties().tabIndex;
        // A slot that already has a name means two controls share an index. The fault is returned
        // as text in place of the order, so the caller's comparison fails and prints it.
        if (i < 0 || static_cast<std::size_t>(i) >= order.size() || !order[i].empty())
            return "tab index " + std::to_string(i) + " of " + c->Name() + " out of order";
        // Controls without a host have no window to compare, so for them only the extender's index
        // counts.
        if (c->Host() && c->Host()->Window().TabIndex() != i)
            return "window of " + c->Name() + " at " +
                   std::to_string(c->Host()->Window().TabIndex()) + ", extender at " +
                   std::to_string(i);
        order[i] = c->Name();
    }
    std::string s;
    for (const auto& n : order)
        s += (s.empty() ? "" : " ") + n;
    return s;
}

// Makes a stored control in which only the name and the tab index matter; position, size and
// visibility are the same for all.
persist::ControlRecord StoredProbe(std::string name, std::int32_t tabIndex) {
    return {
        "Probe.Probe", std::move(name), std::nullopt, {0, 0, 900, 300, true, tabIndex, true}, {}};
}
} // namespace

// Setting a TabIndex moves the control to that place and renumbers the others, as a form
// designer does; the saved file never holds two controls at one place.
TEST_F(ContainerFixture, TabIndexMovesTheControlAndRenumbersTheOthers) {
    // The control is taken out first and then put in at the index. For A to 2, taking A out leaves
    // B C D, and place 2 in that gives B C A D. An index of 99 is held to the last place, 3, and
    // -5 to 0.
    const struct {
        const char* control;
        std::int32_t index;
        const char* order;
    } cases[] = {
        {"C", 0, "C A B D"},  // to the front
        {"A", 2, "B C A D"},  // further back
        {"B", 99, "A C D B"}, // past the end: the last place
        {"D", 3, "A B C D"},  // its own place: nothing moves
        {"D", 1, "A D B C"},  // forward
        {"A", -5, "A B C D"}, // below 0: the first place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " to " + std::to_string(c.index));
        // A new form for each row, so every move starts from A B C D and not from the result of
        // the row before.
        Container f("frmTabs");
        f.SetObjectCreator([](std::string_view) { return std::make_shared<probe::Probe>(); });
        for (const char* name : {"A", "B", "C", "D"})
            f.AddControl("Probe.Probe", name);
        ASSERT_EQ(TabOrderOf(f), "A B C D");
        f.Find(c.control)->setTabIndex(c.index);
        EXPECT_EQ(TabOrderOf(f), c.order);
        // Saved and loaded again, the order stands.
        Container back("frmBack");
        back.SetObjectCreator([](std::string_view) { return std::make_shared<probe::Probe>(); });
        // The second form gets its order from the record alone, so this shows that the renumbered
        // indexes are what is saved.
        back.Load(f.Save());
        EXPECT_EQ(TabOrderOf(back), c.order);
    }
}

TEST_F(ContainerFixture, AddingStoringAndRemovingKeepTheTabOrderWithoutGaps) {
    for (const char* name : {"A", "B", "C"})
        form->AddControl("Probe.Probe", name);
    // S goes in at 1, and B and C move from 1 and 2 to 2 and 3.
    form->LoadControl(StoredProbe("S", 1)); // takes its stored place
    EXPECT_EQ(TabOrderOf(*form), "A S B C");
    // 40 lies past the end, so T takes the last place and is numbered 4.
    form->LoadControl(StoredProbe("T", 40));
    EXPECT_EQ(TabOrderOf(*form), "A S B C T");
    // Removing S closes the gap: B, C and T each move down by one, so N can be added at 4.
    form->RemoveControl(*form->Find("S"));
    EXPECT_EQ(TabOrderOf(*form), "A B C T");
    form->AddControl("Probe.Probe", "N");
    EXPECT_EQ(TabOrderOf(*form), "A B C T N");

    // A file's indexes give the order whatever the order of its records; repeats (kept in
    // the file's order) and gaps are numbered 0, 1, 2 ... on loading.
    const struct {
        // The pairs stand in the order of the file, which is deliberately not always the tab
        // order.
        std::vector<std::pair<const char*, std::int32_t>> records;
        const char* order;
    } files[] = {
        {{{"C", 2}, {"B", 1}, {"A", 0}}, "A B C"},
        {{{"X", 5}, {"Y", 5}, {"Z", 2}}, "Z X Y"},
        {{{"P", 0}, {"Q", 0}, {"R", 0}}, "P Q R"},
    };
    for (const auto& file : files) {
        persist::FormRecord record;
        record.name = "frmFile";
        for (const auto& [name, index] : file.records)
            record.controls.push_back(StoredProbe(name, index));
        // Loading replaces the controls that are there, so no row sees those of the row before.
        // For X 5, Y 5, Z 2 the sorted order is Z X Y, numbered 0, 1, 2. P, Q and R show that the
        // records are not simply inserted one by one, since putting each in at 0 would give R Q P.
        form->Load(record);
        EXPECT_EQ(TabOrderOf(*form), file.order);
    }
}
