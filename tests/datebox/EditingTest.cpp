// Keyboard editing, stepping, commit and clamp, driven by real keys and clicks on a DateBox
// sited on a headless form.
#include "FormFixture.h"
#include "support/CaseName.h"

#include "platform/ui/TextBox.h"

namespace tavelo::datebox::testing {
namespace {

constexpr int Enter = 13, Back = 8, Del = 46, Left = 37, Up = 38, Right = 39, Down = 40, PgUp = 33,
              PgDn = 34, F5 = 116;

// Starts with the focus in the first field.
class Editing : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        Focus(1);
        events.clear();
    }
};

struct TypingCase {
    const char* pattern;
    int startBox;
    std::vector<int> keys;
    const char* shown;
    double value;
    int changes;
};

class TypingTable : public Editing, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTable, KeysGiveFieldTextsValueAndChanges) {
    const auto& c = GetParam();
    Pattern(c.pattern);
    Focus(c.startBox);
    for (int k : c.keys)
        Key(k);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(box->Value().value(), c.value);
    EXPECT_EQ(Count("Change"), c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TypingTable,
    ::testing::Values(
        // The day 31 is clamped to 29 when the month 02 is committed; the year's last digit
        // wraps to the first field and commits 2004.
        TypingCase{"dd/mm/yyyy",
                   1,
                   {'3', '1', '0', '2', '2', '0', '0', '4'},
                   "29|/|02|/|2004",
                   Ymd(2004, 2, 29).value(),
                   9},
        TypingCase{"dd/mm/yyyy", 2, {'1', '3'}, "__|/|12|/|____", 0, 4},
        TypingCase{"dd/mm/yyyy", 1, {'7', Enter}, "07|/|__|/|____", 0, 1},
        TypingCase{"dd/mm/yyyy", 3, {'5', Enter}, "__|/|__|/|2005", 0, 2},
        TypingCase{"dd/mm/yyyy", 3, {'9', '9', '5', Enter}, "__|/|__|/|2995", 0, 4},
        TypingCase{"dd/mm/yyyy",
                   1,
                   {0x63, 0x61, '0', '3', '2', '0', '0', '4'},
                   "31|/|03|/|2004",
                   Ymd(2004, 3, 31).value(),
                   7},
        // Day 00 is raised to 01 on commit; a lone 0 in the month empties it.
        TypingCase{"dd/mm/yyyy", 1, {'0', '0', '0', Enter}, "01|/|__|/|____", 0, 2},
        TypingCase{"hh:nn", 1, {'2', '5', '7', '7'}, "23|:|59", 23.0 / 24 + 59.0 / 1440, 8},
        TypingCase{"hh:nn", 1, {'7', Enter, '0', Enter}, "07|:|00", 7.0 / 24, 2},
        // A single field: the last digit commits and selects the field again, so the next
        // digit starts a new year instead of growing the text.
        TypingCase{"yyyy", 1, {'2', '0', '2', '4', '1', '9'}, "19__", Ymd(2019, 1, 1).value(), 6}),
    testsupport::NamedBy([](const TypingCase& c) {
        return std::string(c.pattern) + "_from_box_" + std::to_string(c.startBox);
    }));

TEST_F(Editing, DigitsInANamedFieldDoNothing) {
    Pattern("ddd dd");
    const std::string before = Shown();
    Type("45");
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Count("Change"), 0);
    EXPECT_EQ(Count("KeyDown 52 0"), 1);
}

TEST_F(Editing, EventsOfOneDigitComeInOrder) {
    Key('3');
    EXPECT_EQ(events,
              (std::vector<std::string>{"Change", "KeyDown 51 0", "KeyPress 51", "KeyUp 51 0"}));
    EXPECT_EQ(Text(1), "3_");
    EXPECT_EQ(SelStart(1), 1);
    EXPECT_EQ(SelLength(1), 1);
}

TEST_F(Editing, NavigationMovesCharacterThenField) {
    box->setValue(Ymd(2004, 3, 5));
    Focus(1);
    Key(Right); // from a whole selection: the next field
    EXPECT_EQ(Focused(), 2);
    Key(Left); // whole text selected: its last character
    EXPECT_EQ(SelStart(2), 1);
    Key(Left);
    EXPECT_EQ(SelStart(2), 0);
    Key(Left); // the previous field, its last character selected
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(SelStart(1), 1);
    EXPECT_EQ(SelLength(1), 1);
    Focus(3);
    Key(Right); // wraps
    EXPECT_EQ(Focused(), 1);
    Key(Enter, 1); // backward wraps to the last
    EXPECT_EQ(Focused(), 3);
}

TEST_F(Editing, BackspaceAndDelete) {
    box->setValue(Ymd(2004, 3, 25));
    Focus(2);
    Key(Left); // select "3" of "03"
    Key(Left); // select "0"
    Key(Back); // blanks the first character and moves back
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(Text(2), "03"); // committed: "_3" becomes 03
    EXPECT_EQ(SelStart(1), 1);
    Key(Back); // blanks the selected character, selection moves left
    EXPECT_EQ(Text(1), "2_");
    EXPECT_EQ(SelStart(1), 0);
    EXPECT_EQ(box->Parts()[Day], 2);

    Focus(3); // whole field selected
    Key(Back);
    EXPECT_EQ(Text(3), "____");
    EXPECT_EQ(box->Parts()[Year], -1);
    EXPECT_EQ(Focused(), 2);

    Key(Del); // whole numeric field: empties it
    EXPECT_EQ(Text(2), "__");
    EXPECT_EQ(box->Parts()[Month], -1);
    EXPECT_EQ(SelLength(2), 0);
}

TEST_F(Editing, DeleteBlanksOneCharacterOfAPartialSelection) {
    box->setValue(Ymd(2004, 3, 25));
    Focus(3);
    Key(Left); // "4"
    Key(Left); // "0"
    Key(Del);
    EXPECT_EQ(Text(3), "20_4");
    EXPECT_EQ(box->Parts()[Year], 20);
    EXPECT_EQ(SelStart(3), 2);
}

TEST_F(Editing, NotNullableKeepsTheFocusOnAnEmptyField) {
    box->setNullable(false);
    Focus(1);
    Key(Del);
    EXPECT_EQ(Text(1), "__");
    Key(Enter);
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(SelLength(1), 2);
    Focus(2); // validating the empty field refuses the focus change
    EXPECT_EQ(Focused(), 1);
}

TEST_F(Editing, SteppingAnEmptyControlSetsOnlyThatPart) {
    Key(Up);
    EXPECT_EQ(Shown(), "02|/|__|/|____");
    EXPECT_EQ(Count("Change"), 1);
    EXPECT_EQ(SelLength(1), 2);
}

struct StepCase {
    const char* pattern;
    int box;
    int key;
    double start;
    double expected;
};

class StepTable : public Editing, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTable, StepsByIntervalTimesStep) {
    const auto& c = GetParam();
    Pattern(c.pattern);
    box->setValue(Date(c.start));
    Focus(c.box);
    events.clear();
    Key(c.key);
    EXPECT_EQ(box->Value().value(), c.expected);
    EXPECT_EQ(Count("Change"), c.start == c.expected ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StepTable,
    ::testing::Values(
        StepCase{"dd/mm/yyyy", 3, PgUp, Ymd(2004, 2, 29).value(), Ymd(2014, 2, 28).value()},
        StepCase{"dd/mm/yyyy", 2, Down, Ymd(2004, 3, 31).value(), Ymd(2004, 2, 29).value()},
        StepCase{"dd/mm/yyyy", 1, PgDn, Ymd(2004, 3, 5).value(), Ymd(2004, 2, 24).value()},
        StepCase{"ww dd/mm/yyyy", 1, PgUp, Ymd(2004, 1, 1).value(), Ymd(2004, 3, 11).value()},
        StepCase{"q dd/mm/yyyy", 1, Up, Ymd(2004, 1, 31).value(), Ymd(2004, 4, 30).value()},
        StepCase{"dd mmmm yyyy", 2, Up, Ymd(2004, 1, 1).value(), Ymd(2004, 2, 1).value()},
        // Past the maximum (31 December 9999) nothing changes and nothing escapes.
        StepCase{"dd/mm/yyyy", 3, Up, Ymd(9999, 6, 1).value(), Ymd(9999, 6, 1).value()},
        StepCase{"dd/mm/yyyy", 1, Down, Ymd(100, 1, 1).value(), Ymd(100, 1, 1).value()}),
    testsupport::NamedBy([](const StepCase& c) {
        return std::string(c.pattern) + "_box_" + std::to_string(c.box) + "_key_" +
               std::to_string(c.key);
    }));

TEST_F(Editing, StepBeyondMaxDateChangesNothing) {
    box->setMaxDate(Ymd(2004, 3, 5));
    box->setValue(Ymd(2004, 3, 5));
    Focus(1);
    events.clear();
    Key(Up);
    EXPECT_EQ(Shown(), "05|/|03|/|2004");
    EXPECT_EQ(events, (std::vector<std::string>{"KeyDown 38 0", "KeyUp 38 0"}));
}

TEST_F(Editing, TodayFillsEveryFieldOnce) {
    Key(F5);
    EXPECT_EQ(Shown(), "15|/|06|/|2024");
    EXPECT_EQ(Count("Change"), 1);
    events.clear();
    Key(F5);
    EXPECT_EQ(Count("Change"), 0);

    box->setValue(Date{});
    box->setMaxDate(Ymd(2024, 6, 14));
    Key(F5);
    EXPECT_EQ(Shown(), "__|/|__|/|____");
}

TEST_F(Editing, LockedControlIgnoresKeys) {
    box->setLocked(true);
    Key('4');
    Key(Up);
    EXPECT_EQ(Shown(), "__|/|__|/|____");
    EXPECT_EQ(Count("Change"), 0);
    for (const auto& e : events)
        EXPECT_NE(e.rfind("KeyDown", 0), 0u) << e;
}

TEST_F(Editing, EveryHandledKeyIsReportedAndNeverReachesTheBox) {
    box->setValue(Ymd(2004, 3, 5));
    Focus(1);
    Key(Left);
    events.clear();
    struct {
        int key, shift;
    } keys[] = {{'A', 0}, {ui::VK_HOME, 0}, {ui::VK_END, 0}, {' ', 0}};
    for (const auto& k : keys) {
        Key(k.key, k.shift);
        EXPECT_EQ(Text(1), "05");
        EXPECT_EQ(SelStart(1), 1);
        EXPECT_EQ(SelLength(1), 1);
    }
    EXPECT_EQ(events,
              (std::vector<std::string>{"KeyDown 65 0", "KeyPress 97", "KeyUp 65 0", "KeyDown 36 0",
                                        "KeyUp 36 0", "KeyDown 35 0", "KeyUp 35 0", "KeyDown 32 0",
                                        "KeyPress 32", "KeyUp 32 0"}));
}

TEST_F(Editing, CommitYearOrMonthClampsTheDay) {
    Type("31");
    Type("04");
    EXPECT_EQ(Shown(), "30|/|04|/|____");
    Type("2100");
    Focus(2);
    Type("02");
    EXPECT_EQ(Shown(), "28|/|02|/|2100");
}

// The container may answer the Change of a clamped day by giving the control a new pattern;
// the clamp that raised it must not go on walking the field list it replaced.
TEST_F(Editing, ChangeHandlerMayReplaceThePatternWhileTheDayIsClamped) {
    Type("310");
    bool swapped = false;
    form.OnEvent([&](control::SitedControl&, const com::FuncInfo& e, std::span<Variant>) {
        if (e.name == "Change" && !swapped && box->Parts()[Day] == 30) {
            swapped = true;
            box->setDateFormat("dd/mm/yyyy hh");
        }
    });
    Key('4');
    EXPECT_TRUE(swapped);
    // The new pattern shows the stored (empty) value; committing the month then finds it
    // empty and raises the day's blank to 01.
    EXPECT_EQ(Shown(), "01|/|__|/|____| |__");
    EXPECT_EQ(box->Parts()[Day], 1);
}

TEST_F(Editing, YearIsClampedTo9980AndTo100) {
    Focus(3);
    Type("9999");
    EXPECT_EQ(Text(3), "9980");
    Focus(3);
    Type("0000");
    EXPECT_EQ(Text(3), "0100");
}

TEST_F(Editing, TabLeavesTheControlAfterCommittingTheField) {
    ui::TextBox& other = form.Form().Add<ui::TextBox>();
    other.Move(150, 1500, 1200, 300);
    other.setVisible(true);
    Focus(2);
    Key('1');
    Key(ui::VK_TAB);
    EXPECT_TRUE(other.HasFocus());
    EXPECT_EQ(Text(2), "01");
    EXPECT_EQ(box->Parts()[Month], 1);

    box->setNullable(false);
    Focus(2);
    Key(Del);
    Key(ui::VK_TAB); // an empty field cannot be left
    EXPECT_EQ(Focused(), 2);
    EXPECT_FALSE(other.HasFocus());
}

// Only box 1 is in the tab order: Tab and Shift+Tab from any field box leave the control,
// and whichever way the control is entered again, the focus lands in box 1.
TEST_F(Editing, TabAndShiftTabFromAnyFieldLeaveTheControl) {
    ui::TextBox& before = form.Form().Add<ui::TextBox>();
    before.Move(150, 1200, 1200, 300);
    before.setVisible(true);
    before.setTabIndex(0);
    ui::TextBox& after = form.Form().Add<ui::TextBox>();
    after.Move(150, 1600, 1200, 300);
    after.setVisible(true);
    for (const int shift : {0, ui::vbShiftMask}) {
        ui::TextBox& left = shift ? before : after;
        for (int from : {1, 2, 3}) {
            SCOPED_TRACE("from box " + std::to_string(from) + (shift ? " backwards" : ""));
            Focus(from);
            events.clear();
            Key(ui::VK_TAB, shift);
            EXPECT_TRUE(left.HasFocus());
            EXPECT_EQ(Focused(), 0);
            EXPECT_TRUE(events.empty()) << events.front(); // no key-up of Tab from box 1
            Key(ui::VK_TAB, shift ^ ui::vbShiftMask);
            EXPECT_EQ(Focused(), 1);
        }
    }
}

TEST_F(Editing, ClickSelectsTheFieldAndReportsSurfaceCoordinates) {
    box->setValue(Ymd(2004, 3, 5));
    events.clear();
    harness.ClickOn(Box(2), 4, 3);
    EXPECT_EQ(Focused(), 2);
    EXPECT_EQ(SelStart(2), 0);
    EXPECT_EQ(SelLength(2), 2);
    EXPECT_EQ(events.back(), "MouseUp 1 0 " +
                                 Variant(static_cast<float>(Box(2).Left() + 60)).ToString() + " " +
                                 Variant(static_cast<float>(Box(2).Top() + 45)).ToString());
}

} // namespace
} // namespace tavelo::datebox::testing
