// Keyboard editing, stepping, commit and clamp, driven key by key as the window system
// delivers input to the focused field box.
#include "ScriptedSite.h"

#include "platform/dates/Dates.h"

#include <gtest/gtest.h>

namespace tavelo::datebox::testing {
namespace {

namespace dates = platform::dates;
using automation::Date;

constexpr int Enter = 13, Back = 8, Del = 46, Left = 37, Up = 38, Right = 39, Down = 40,
              PgUp = 33, PgDn = 34, F4 = 115, F5 = 116;

Date Ymd(int y, int m, int d) { return dates::DateSerial(y, m, d); }

class Editing : public ::testing::Test {
protected:
    void SetUp() override {
        dates::SetNowProvider([] { return Date(Ymd(2024, 6, 15).value() + 0.5); });
        site.control = &box;
        box.InitProperties();
        box.UserControl_Show();
        site.Focus(1);
        site.events.clear();
        site.properties.clear();
    }
    void TearDown() override { dates::SetNowProvider({}); }
    void Pattern(const std::string& p) {
        box.setDateFormat(p);
        site.focused = 0;
        site.Focus(1);
        site.events.clear();
    }

    ScriptedSite site;
    DateBox box{site};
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
    site.Focus(c.startBox);
    for (int k : c.keys)
        site.Key(k);
    EXPECT_EQ(site.Shown(), c.shown);
    EXPECT_EQ(box.Value().value(), c.value);
    EXPECT_EQ(site.Count("Change"), c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TypingTable,
    ::testing::Values(
        // The day 31 is clamped to 29 when the month 02 is committed; the year's last digit
        // wraps to the first field and commits 2004.
        TypingCase{"dd/mm/yyyy", 1, {'3', '1', '0', '2', '2', '0', '0', '4'}, "29|/|02|/|2004",
                   Ymd(2004, 2, 29).value(), 9},
        TypingCase{"dd/mm/yyyy", 2, {'1', '3'}, "__|/|12|/|____", 0, 4},
        TypingCase{"dd/mm/yyyy", 1, {'7', Enter}, "07|/|__|/|____", 0, 1},
        TypingCase{"dd/mm/yyyy", 3, {'5', Enter}, "__|/|__|/|2005", 0, 2},
        TypingCase{"dd/mm/yyyy", 3, {'9', '9', '5', Enter}, "__|/|__|/|2995", 0, 4},
        TypingCase{"dd/mm/yyyy", 1, {0x63, 0x61, '0', '3', '2', '0', '0', '4'},
                   "31|/|03|/|2004", Ymd(2004, 3, 31).value(), 7},
        // Day 00 is raised to 01 on commit; a lone 0 in the month empties it.
        TypingCase{"dd/mm/yyyy", 1, {'0', '0', '0', Enter}, "01|/|__|/|____", 0, 2},
        TypingCase{"hh:nn", 1, {'2', '5', '7', '7'}, "23|:|59", 23.0 / 24 + 59.0 / 1440, 8},
        TypingCase{"hh:nn", 1, {'7', Enter, '0', Enter}, "07|:|00", 7.0 / 24, 2},
        // Digits in a named field do nothing.
        TypingCase{"ddd dd", 1, {'4'}, "_____| |__", 0, 0},
        // A single field: the last digit commits and selects the field again, so the next
        // digit starts a new year instead of growing the text.
        TypingCase{"yyyy", 1, {'2', '0', '2', '4', '1', '9'}, "19__", Ymd(2019, 1, 1).value(), 6}));

TEST_F(Editing, EventsOfOneDigitComeInOrder) {
    site.Key('3');
    EXPECT_EQ(site.events, (std::vector<std::string>{"Change", "KeyDown 51 0", "KeyPress 51",
                                                     "KeyUp 51 0"}));
    EXPECT_EQ(site.boxes[1].text, "3_");
    EXPECT_EQ(site.boxes[1].selStart, 1);
    EXPECT_EQ(site.boxes[1].selLength, 1);
}

TEST_F(Editing, NavigationMovesCharacterThenField) {
    box.setValue(Ymd(2004, 3, 5));
    site.Focus(1);
    site.Key(Right); // from a whole selection: the next field
    EXPECT_EQ(site.focused, 2);
    site.Key(Left); // whole text selected: its last character
    EXPECT_EQ(site.boxes[2].selStart, 1);
    site.Key(Left);
    EXPECT_EQ(site.boxes[2].selStart, 0);
    site.Key(Left); // the previous field, its last character selected
    EXPECT_EQ(site.focused, 1);
    EXPECT_EQ(site.boxes[1].selStart, 1);
    EXPECT_EQ(site.boxes[1].selLength, 1);
    site.Focus(3);
    site.Key(Right); // wraps
    EXPECT_EQ(site.focused, 1);
    site.Key(Enter, 1); // backward wraps to the last
    EXPECT_EQ(site.focused, 3);
}

TEST_F(Editing, BackspaceAndDelete) {
    box.setValue(Ymd(2004, 3, 25));
    site.Focus(2);
    site.Key(Left); // select "3" of "03"
    site.Key(Left); // select "0"
    site.Key(Back); // blanks the first character and moves back
    EXPECT_EQ(site.focused, 1);
    EXPECT_EQ(site.boxes[2].text, "03"); // committed: "_3" becomes 03
    EXPECT_EQ(site.boxes[1].selStart, 1);
    site.Key(Back); // blanks the selected character, selection moves left
    EXPECT_EQ(site.boxes[1].text, "2_");
    EXPECT_EQ(site.boxes[1].selStart, 0);
    EXPECT_EQ(box.Parts()[Day], 2);

    site.Focus(3); // whole field selected
    site.Key(Back);
    EXPECT_EQ(site.boxes[3].text, "____");
    EXPECT_EQ(box.Parts()[Year], -1);
    EXPECT_EQ(site.focused, 2);

    site.Key(Del); // whole numeric field: empties it
    EXPECT_EQ(site.boxes[2].text, "__");
    EXPECT_EQ(box.Parts()[Month], -1);
    EXPECT_EQ(site.boxes[2].selLength, 0);
}

TEST_F(Editing, DeleteBlanksOneCharacterOfAPartialSelection) {
    box.setValue(Ymd(2004, 3, 25));
    site.Focus(3);
    site.Key(Left); // "4"
    site.Key(Left); // "0"
    site.Key(Del);
    EXPECT_EQ(site.boxes[3].text, "20_4");
    EXPECT_EQ(box.Parts()[Year], 20);
    EXPECT_EQ(site.boxes[3].selStart, 2);
}

TEST_F(Editing, NotNullableKeepsTheFocusOnAnEmptyField) {
    box.setNullable(false);
    site.Refocus(1);
    site.Key(Del);
    EXPECT_EQ(site.boxes[1].text, "__");
    site.Key(Enter);
    EXPECT_EQ(site.focused, 1);
    EXPECT_EQ(site.boxes[1].selLength, 2);
    bool cancel = false;
    box.txtData_Validate(1, cancel);
    EXPECT_TRUE(cancel);
}

TEST_F(Editing, SteppingAnEmptyControlSetsOnlyThatPart) {
    site.Key(Up);
    EXPECT_EQ(site.Shown(), "02|/|__|/|____");
    EXPECT_EQ(site.Count("Change"), 1);
    EXPECT_EQ(site.boxes[1].selLength, 2);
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
    box.setValue(Date(c.start));
    site.Focus(c.box);
    site.events.clear();
    site.Key(c.key);
    EXPECT_EQ(box.Value().value(), c.expected);
    EXPECT_EQ(site.Count("Change"), c.start == c.expected ? 0 : 1);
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
        StepCase{"dd/mm/yyyy", 1, Down, Ymd(100, 1, 1).value(), Ymd(100, 1, 1).value()}));

TEST_F(Editing, StepBeyondMaxDateChangesNothing) {
    box.setMaxDate(Ymd(2004, 3, 5));
    box.setValue(Ymd(2004, 3, 5));
    site.Focus(1);
    site.events.clear();
    site.Key(Up);
    EXPECT_EQ(site.Shown(), "05|/|03|/|2004");
    EXPECT_EQ(site.events, (std::vector<std::string>{"KeyDown 38 0", "KeyUp 38 0"}));
}

TEST_F(Editing, TodayFillsEveryFieldOnce) {
    site.Key(F5);
    EXPECT_EQ(site.Shown(), "15|/|06|/|2024");
    EXPECT_EQ(site.Count("Change"), 1);
    site.events.clear();
    site.Key(F5);
    EXPECT_EQ(site.Count("Change"), 0);

    box.setValue(Date{});
    box.setMaxDate(Ymd(2024, 6, 14));
    site.Key(F5);
    EXPECT_EQ(site.Shown(), "__|/|__|/|____");
}

TEST_F(Editing, LockedControlIgnoresKeys) {
    box.setLocked(true);
    site.Key('4');
    site.Key(Up);
    EXPECT_EQ(site.Shown(), "__|/|__|/|____");
    EXPECT_EQ(site.Count("Change"), 0);
    for (const auto& e : site.events)
        EXPECT_NE(e.rfind("KeyDown", 0), 0u) << e;
}

TEST_F(Editing, EveryHandledKeyIsReportedAndSwallowed) {
    for (int key : {F4, int{'A'}, Down}) {
        site.events.clear();
        std::int16_t code = static_cast<std::int16_t>(key);
        box.txtData_KeyDown(1, code, key == Down ? 1 : 0);
        EXPECT_EQ(code, 0);
        ASSERT_EQ(site.events.size(), 1u);
        EXPECT_EQ(site.events[0].rfind("KeyDown " + std::to_string(key), 0), 0u);
    }
}

TEST_F(Editing, CommitYearOrMonthClampsTheDay) {
    site.Type("31");
    site.Type("04");
    EXPECT_EQ(site.Shown(), "30|/|04|/|____");
    site.Type("2100");
    site.Focus(2);
    site.Type("02");
    EXPECT_EQ(site.Shown(), "28|/|02|/|2100");
}

TEST_F(Editing, YearIsClampedTo9980AndTo100) {
    site.Focus(3);
    site.Type("9999");
    EXPECT_EQ(site.boxes[3].text, "9980");
    site.Focus(3);
    site.Type("0000");
    EXPECT_EQ(site.boxes[3].text, "0100");
}

TEST_F(Editing, MouseUpWithoutSelectionSelectsTheField) {
    box.setValue(Ymd(2004, 3, 5));
    site.boxes[2].selStart = 1;
    site.boxes[2].selLength = 0;
    box.txtData_MouseUp(2, 1, 0, 10, 20);
    EXPECT_EQ(site.boxes[2].selLength, 2);
    EXPECT_EQ(site.events.back(), "MouseUp 1 0 " +
                                      automation::Variant(static_cast<float>(10 + site.boxes[2].left)).ToString() +
                                      " " +
                                      automation::Variant(static_cast<float>(20 + site.boxes[2].top)).ToString());
}

} // namespace
} // namespace tavelo::datebox::testing
