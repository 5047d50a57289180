// The value model: what a pattern shows for a value, what Value reads back, limits and the
// empty date.
#include "ScriptedSite.h"
#include "support/CaseName.h"

#include "frame/modControls.h"
#include "platform/dates/Dates.h"

#include <gtest/gtest.h>

namespace tavelo::datebox::testing {
namespace {

namespace dates = platform::dates;
using automation::Date;
using automation::Variant;

Date Ymd(int y, int m, int d) {
    return dates::DateSerial(y, m, d);
}

// Fixture with a fixed clock and emptied recordings, so event counts and property lists hold only
// what the test itself causes.
class ValueModel : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock stands at 06:00 on 15 June 2024. The quarter day lets a test tell today's date
        // from the current moment.
        dates::SetNowProvider([] { return Date(Ymd(2024, 6, 15).value() + 0.25); });
        site.control = &box;
        box.InitProperties();
        box.UserControl_Show();
        site.events.clear();
        site.properties.clear();
    }
    // An empty provider takes the fixed clock out again, so it does not reach tests that run
    // later.
    void TearDown() override { dates::SetNowProvider({}); }

    ScriptedSite site;
    DateBox box{site};
};

TEST_F(ValueModel, NewControlIsEmpty) {
    // Numeric fields show one underscore per digit, whatever the measured width.
    EXPECT_EQ(site.Shown(), "__|/|__|/|____");
    // The empty state reads as 0 through Value but as Null through ValueDB.
    EXPECT_EQ(box.Value().value(), 0.0);
    EXPECT_TRUE(box.ValueDB().IsNull());
    EXPECT_EQ(box.MaxDate().value(), 2958465.0); // lowered only when limits are validated
    EXPECT_TRUE(frame::modControls::RaiseChangeOnPartChange);
    EXPECT_FALSE(frame::modControls::ForceChangeEvent);
}

// readBack is kept apart from value because a pattern that lacks a part of the date cannot give
// that part back.
struct ShowCase {
    const char* pattern;
    double value;
    const char* shown;
    double readBack;
};

class ShowTable : public ValueModel, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowTable, PatternShowsValueAndReadsItBack) {
    const auto& c = GetParam();
    // The pattern comes first, so that the value is read back through the fields under test.
    box.setDateFormat(c.pattern);
    box.setValue(Date(c.value));
    EXPECT_EQ(site.Shown(), c.shown);
    EXPECT_EQ(box.Value().value(), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ShowTable,
    ::testing::Values(
        ShowCase{"d/m/yy", Ymd(2004, 3, 5).value(), "05|/|03|/|2004", Ymd(2004, 3, 5).value()},
        ShowCase{"hh:nn", 0.75, "18|:|00", 0.75},
        ShowCase{"dd/mm/yyyy hh:nn", 0.75, "__|/|__|/|____| |18|:|00", 0.75},
        // A pattern without a year reads back in the year 100, one without a day on the 1st.
        ShowCase{"dd/mm", Ymd(2004, 3, 5).value(), "05|/|03", Ymd(100, 3, 5).value()},
        ShowCase{"mm/yyyy", Ymd(2004, 3, 5).value(), "03|/|2004", Ymd(2004, 3, 1).value()},
        // Before 30 December 1899 the time of day still runs forward: 06:00 is -1.25.
        ShowCase{"dd/mm/yyyy hh:nn", -1.25, "29|/|12|/|1899| |06|:|00", -1.25},
        ShowCase{"dddd dd mmmm", Ymd(2004, 3, 5).value(), "Friday| |05| |March",
                 Ymd(100, 3, 5).value()},
        ShowCase{"dd/mm/yyyy", 0, "__|/|__|/|____", 0}),
    testsupport::NamedBy([](const ShowCase& c) { return std::string(c.pattern); }));

TEST_F(ValueModel, ValueOutsideLimitsIsIgnoredSilently) {
    box.setMinDate(Ymd(2000, 1, 1));
    // Setting the limit makes reports of its own; they are dropped so that the checks below see
    // only the refused value.
    site.events.clear();
    site.properties.clear();
    box.setValue(Ymd(1999, 12, 31));
    EXPECT_TRUE(site.events.empty());
    EXPECT_TRUE(site.properties.empty());
    EXPECT_EQ(site.Shown(), "__|/|__|/|____");

    box.setValue(Ymd(2004, 3, 5));
    box.setValue(Ymd(2004, 3, 5));
    EXPECT_EQ(site.Count("Change"), 2); // accepted values always raise Change
    EXPECT_EQ(site.properties, (std::vector<std::string>{"Value", "Value"}));
}

TEST_F(ValueModel, EmptyDateNeedsNullable) {
    box.setValue(Ymd(2004, 3, 5));
    box.setNullable(false);
    site.events.clear();
    // A refused empty date leaves the old value in place and raises no event.
    box.setValue(Date{});
    EXPECT_EQ(box.Value().value(), Ymd(2004, 3, 5).value());
    EXPECT_TRUE(site.events.empty());
}

TEST_F(ValueModel, NotNullableOnEmptyControlGivesTodayWithoutChange) {
    box.setNullable(false);
    // Today comes in without the clock's 06:00, as the whole-day value below confirms.
    EXPECT_EQ(site.Shown(), "15|/|06|/|2024");
    EXPECT_EQ(box.Value().value(), Ymd(2024, 6, 15).value());
    EXPECT_EQ(site.Count("Change"), 0);
    // Value is reported before Nullable: the setter fills in the date first and reports itself
    // last.
    EXPECT_EQ(site.properties, (std::vector<std::string>{"Value", "Nullable"}));
}

TEST_F(ValueModel, LimitsKeepOrderAndPullTheValueIn) {
    box.setValue(Ymd(2004, 3, 5));
    site.events.clear();
    site.properties.clear();
    box.setMinDate(Ymd(2010, 1, 1));
    // The value is moved up to the new minimum and reported as a property, yet no Change is
    // raised, unlike an assignment through setValue.
    EXPECT_EQ(box.Value().value(), Ymd(2010, 1, 1).value());
    EXPECT_EQ(site.Shown(), "01|/|01|/|2010");
    EXPECT_EQ(site.Count("Change"), 0);
    // Validating the limits also lowers the new control's MaxDate to 31 December 9980.
    EXPECT_EQ(site.properties, (std::vector<std::string>{"MaxDate", "Value", "MinDate"}));

    site.properties.clear();
    box.setMaxDate(Ymd(2005, 1, 1)); // before MinDate: becomes MinDate
    EXPECT_EQ(box.MaxDate().value(), Ymd(2010, 1, 1).value());
    // The name appears twice, once for the correction to MinDate and once for the setter itself.
    EXPECT_EQ(site.properties, (std::vector<std::string>{"MaxDate", "MaxDate"}));

    box.setMaxDate(Date(3000000.0)); // past 31 December 9980
    EXPECT_EQ(box.MaxDate().value(), Ymd(9980, 12, 31).value());
    // Earlier than 1 January 100, the lowest date the limit accepts, so it is raised to that.
    box.setMinDate(Date(-700000.0));
    EXPECT_EQ(box.MinDate().value(), Ymd(100, 1, 1).value());
}

TEST_F(ValueModel, LimitsCompareOnTheTimeAxis) {
    box.setDateFormat("dd/mm/yyyy hh:nn");
    box.setMinDate(Date(-1.25)); // 29 December 1899 06:00
    // As plain numbers -1.5 is below -1.25 and would be refused. Negative dates carry the time in
    // the fraction's size, so .5 is noon and .25 is 06:00.
    box.setValue(Date(-1.5));    // 12:00 the same day: after the minimum
    EXPECT_EQ(box.Value().value(), -1.5);
    // Numerically smaller again but later in the day, so the stored noon now lies before the
    // minimum.
    box.setMinDate(Date(-1.75)); // 18:00 moves the value up to it
    EXPECT_EQ(box.Value().value(), -1.75);
}

TEST_F(ValueModel, ValueDBTakesDatesTextsAndNull) {
    box.setValueDB(Variant("3/5/2004")); // the user's order: month first in en_US
    EXPECT_EQ(box.Value().value(), Ymd(2004, 3, 5).value());
    EXPECT_EQ(box.ValueDB().ToDate().value(), Ymd(2004, 3, 5).value());
    box.setValueDB(Variant("March 7, 2004"));
    EXPECT_EQ(box.Value().value(), Ymd(2004, 3, 7).value());
    // Text that cannot be read as a date empties the control instead of failing or keeping the old
    // value.
    box.setValueDB(Variant("not a date"));
    EXPECT_EQ(box.Value().value(), 0.0);
    box.setValueDB(Variant(Ymd(2004, 3, 5)));
    box.setValueDB(Variant::Null());
    EXPECT_TRUE(box.ValueDB().IsNull());
    // One Change for each of the five assignments, the unreadable text and Null included.
    EXPECT_EQ(site.Count("Change"), 5);
}

TEST_F(ValueModel, PlaceholderSurvivesAZeroWidthUnderscore) {
    // Set before the pattern, since a named field's placeholder length comes from dividing its
    // width by this. With 0 the month field stays blank, while the two-digit day keeps its
    // underscores.
    site.underscoreWidth = 0;
    box.setDateFormat("mmmm dd");
    EXPECT_EQ(site.Shown(), "| |__");
}

TEST_F(ValueModel, NamedFieldPlaceholderFillsItsWidestName) {
    box.setDateFormat("mmmm");
    // "September" is the widest English month name: 9 characters of 100 twips.
    EXPECT_EQ(box.Fields()[0].Width, 900);
    // 900 twips divided by 60 per underscore gives 15.
    EXPECT_EQ(site.Shown(), std::string(15, '_'));
}

TEST_F(ValueModel, NewPatternShowsTheStoredValue) {
    box.setValue(Ymd(2004, 3, 5));
    box.setDateFormat("yyyy-mm-dd");
    // The stored date outlives the rebuilding of the fields and is spread over them in the new
    // order.
    EXPECT_EQ(site.Shown(), "2004|-|03|-|05");
    EXPECT_EQ(site.properties.back(), "DateFormat");
}

} // namespace
} // namespace tavelo::datebox::testing
