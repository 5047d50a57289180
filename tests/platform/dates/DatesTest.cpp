/*
 * Checks date building, arithmetic, formatting and the clock on a day count in which 0 is 30
 * December 1899 and the fraction is the time of day. Below zero the fraction still runs forward
 * from midnight, so -1.25 is 29 December at 06:00, and several tests guard that rule. Most tests
 * loop over a table of inputs and expected results, with dates composed by DateSerial and
 * TimeSerial. Failing calls go through ErrorOf, which yields the error number, 5 throughout.
 * Locale and current time are replaced by scoped objects that last until the end of their block.
 */
#include "platform/dates/Dates.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"

#include "../automation/ErrorOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavelo::platform::dates {
namespace {

using automation::RuntimeError;
using automation::test_support::ErrorOf;
using locale::ScopedLocale;

constexpr double Mar5_2004 = 38051.0; // a Friday; 1 January 2004 was a Thursday

// A date with a time of day, built as the controls build it.
Date At(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) {
    // Adding the two values would go wrong before 30 December 1899: day -1 at 06:00 is -1.25,
    // while -1 + 0.25 is -0.75, which reads as 18:00 on the 30th.
    return CombineDateTime(DateSerial(y, m, d), TimeSerial(hh, nn, ss));
}

struct FormatCase {
    const char* pattern;
    const char* english;
    const char* italian;
};

TEST(Format, EveryFieldPatternInBothLanguages) {
    // The date is Friday 5 March 2004 at 18:07:09. \"y\" is 31 + 29 + 5 = 65 and \"w\" is 6 with
    // Sunday as 1. For \"ww\", week 1 is 1 to 3 January and week 2 starts on Sunday the 4th, which
    // puts 5 March in week 10.
    const FormatCase cases[] = {
        {"dd", "05", "05"},
        {"mm", "03", "03"},
        {"yyyy", "2004", "2004"},
        {"hh", "18", "18"},
        {"nn", "07", "07"},
        {"ss", "09", "09"},
        {"ddd", "Fri", "ven"},
        {"dddd", "Friday", "venerdì"},
        {"mmm", "Mar", "mar"},
        {"mmmm", "March", "marzo"},
        {"w", "6", "6"},
        {"ww", "10", "10"},
        {"q", "1", "1"},
        {"y", "65", "65"},
        {"d", "5", "5"},
        {"m", "3", "3"},
        {"yy", "04", "04"},
        {"dd/mm/yyyy", "05/03/2004", "05/03/2004"},
        {"hh:mm:ss", "18:07:09", "18:07:09"}, // "m" after an hour is minutes
        {"mm/hh", "03/18", "03/18"},
        {"dd mmmm, yyyy", "05 March, 2004", "05 marzo, 2004"},
        {"h:nn AM/PM", "6:07 PM", "6:07 PM"},
        {"\"day\" d", "day 5", "day 5"},
    };
    Date d = At(2004, 3, 5, 18, 7, 9);
    for (const auto& c : cases) {
        {
            // The inner block ends the English locale before the Italian one starts, so the two
            // never overlap.
            ScopedLocale en("en_US");
            EXPECT_EQ(Format(d, c.pattern), c.english) << c.pattern;
        }
        ScopedLocale it("it_IT");
        EXPECT_EQ(Format(d, c.pattern), c.italian) << c.pattern;
    }
}

TEST(Format, MonthNamesAloneTakeTheStandAloneForm) {
    ScopedLocale pl("pl_PL"); // a language whose two forms differ
    Date d(Mar5_2004);
    // Polish uses \"marzec\" for the month by itself and \"marca\" after a day number, so the
    // formatter has to look at the whole pattern for a day field before it picks the form.
    EXPECT_EQ(Format(d, "mmmm yyyy"), "marzec 2004");
    EXPECT_EQ(Format(d, "d mmmm yyyy"), "5 marca 2004");
    EXPECT_EQ(Format(d, "\"d\" mmmm"), "d marzec"); // a quoted d is no day field
    EXPECT_EQ(MonthName(3), "marzec");
}

TEST(Format, YearHasLeadingZerosAndWeekdayFollowsFirstDay) {
    EXPECT_EQ(Format(DateSerial(100, 1, 1), "yyyy"), "0100");
    // The weekday number counts from the given first day: with Monday as 1, Friday is 5 and
    // Sunday, the last day, is 7.
    EXPECT_EQ(Format(Date(Mar5_2004), "w", FirstDayOfWeek::Monday), "5");
    EXPECT_EQ(Format(DateSerial(2004, 3, 7), "w", FirstDayOfWeek::Monday), "7"); // Sunday
    EXPECT_EQ(Format(DateSerial(2004, 3, 8), "w", FirstDayOfWeek::Monday), "1");
}

TEST(Format, RejectsDatesOutsideTheRange) {
    // The range runs from -657434 (1 January 100) to 2958465 (31 December 9999). These two dates
    // lie one day beyond each end.
    EXPECT_EQ(ErrorOf([] { Format(Date(2958466.0), "dd"); }), 5);
    EXPECT_EQ(ErrorOf([] { Format(Date(-657435.0), "dd"); }), 5);
    // The date is valid here; the first day of the week is what gets refused.
    EXPECT_EQ(ErrorOf([] { Format(Date(Mar5_2004), "dd", FirstDayOfWeek(9)); }), 5);
}

// y, m and d go into DateSerial; ey, em and ed are the parts expected back.
struct SerialCase {
    int y, m, d;
    int ey, em, ed;
};

TEST(DateSerial, CarriesBothWaysAndWindowsTwoDigitYears) {
    // Months carry into years first, then days: month 25 of 2004 is January 2006, and day -1 of
    // January is 30 December, because day 0 is the 31st. Years 0 to 29 become 2000 to 2029 and 30
    // to 99 become 1930 to 1999, while 100 is taken as written. That happens before the carry, so
    // year 99, month 13 gives January 2000.
    const SerialCase cases[] = {
        {2004, 13, 1, 2005, 1, 1},    {2004, 0, 1, 2003, 12, 1},    {2004, -1, 1, 2003, 11, 1},
        {2004, 3, 0, 2004, 2, 29},    {2003, 3, 0, 2003, 2, 28},    {2004, 4, 31, 2004, 5, 1},
        {2004, 1, -1, 2003, 12, 30},  {2004, 1, 366, 2004, 12, 31}, {2004, 25, 1, 2006, 1, 1},
        {0, 1, 1, 2000, 1, 1},        {29, 6, 15, 2029, 6, 15},     {30, 6, 15, 1930, 6, 15},
        {99, 12, 31, 1999, 12, 31},   {99, 13, 1, 2000, 1, 1},      {100, 1, 1, 100, 1, 1},
        {9999, 12, 31, 9999, 12, 31},
    };
    for (const auto& c : cases) {
        Date d = DateSerial(c.y, c.m, c.d);
        EXPECT_EQ(Year(d), c.ey) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(Month(d), c.em) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(Day(d), c.ed) << c.y << "-" << c.m << "-" << c.d;
    }
    // Fixes the zero point of the scale; the last two lines fix its ends.
    EXPECT_EQ(DateSerial(1899, 12, 30).value(), 0.0);
    EXPECT_EQ(DateSerial(2004, 3, 5).value(), Mar5_2004);
    EXPECT_EQ(DateSerial(100, 1, 1).value(), -657434.0);
    EXPECT_EQ(DateSerial(9999, 12, 31).value(), 2958465.0);
}

TEST(DateSerial, OutsideTheRangeIsError5) {
    // Day 32 of December 9999 and day 0 of January 100 pass the ends by one day through the carry
    // alone. The huge month and day must not overflow into a date that looks valid. The lowest int
    // is written as a subtraction because 2147483648 does not fit an int literal.
    for (auto [y, m, d] : {std::tuple{10000, 1, 1},
                           {9999, 12, 32},
                           {100, 1, 0},
                           {-1, 1, 1},
                           {2004, 2147483647, 1},
                           {2004, 1, -2147483647 - 1}})
        EXPECT_EQ(ErrorOf([&] { DateSerial(y, m, d); }), 5) << y << " " << m << " " << d;
}

TEST(TimeSerial, CarriesAndSplits) {
    EXPECT_EQ(TimeSerial(18, 0, 0).value(), 0.75);
    EXPECT_EQ(TimeSerial(0, 90, 0).value(), TimeSerial(1, 30, 0).value());
    Date overnight = TimeSerial(25, 0, 0); // the next day at 01:00
    EXPECT_EQ(Day(overnight), 31);
    EXPECT_EQ(Hour(overnight), 1);
    // The value is about -1.958, day -1 plus 23/24 of a day counted forward. A plain -1/24 would
    // read as 01:00 on the 30th.
    Date back = TimeSerial(-1, 0, 0); // the day before at 23:00, time running forward
    EXPECT_EQ(Day(back), 29);
    EXPECT_EQ(Hour(back), 23);
    EXPECT_LT(back, Date(0.0));
}

TEST(NegativeDates, TimeOfDayRunsForward) {
    Date early(-1.25), noon(-1.5);
    EXPECT_EQ(Format(early, "dd/mm/yyyy hh:nn"), "29/12/1899 06:00");
    EXPECT_EQ(Format(noon, "dd/mm/yyyy hh:nn"), "29/12/1899 12:00");
    EXPECT_LT(early, noon); // on the time axis, not as doubles
    EXPECT_EQ(CombineDateTime(DateSerial(1899, 12, 29), TimeSerial(6, 0, 0)).value(), -1.25);
    EXPECT_EQ(DateAdd("h", 7, early).value(),
              CombineDateTime(DateSerial(1899, 12, 29), TimeSerial(13, 0, 0)).value());
    // One day after 29 December 06:00 is 30 December 06:00, or 0.25. Adding 1 to the raw value
    // would give -0.25, which is 18 hours as a date has it only by accident of sign: it reads as
    // 06:00 too, yet is not the value expected here.
    EXPECT_EQ(DateAdd("d", 1, early).value(), 0.25);
    EXPECT_EQ(DateAdd("h", 18, early).value(), 0.0); // 30 December 1899 00:00
    // The fraction is cut toward zero. Rounding down would give -2, which is the 28th.
    EXPECT_EQ(DateOnly(early).value(), -1.0);
    EXPECT_EQ(TimeOnly(early).value(), 0.25);
    // Whole days are subtracted, 1 - (-1), and the time of day plays no part.
    EXPECT_EQ(DateDiffDays(early, Date(1.0)), 2);
}

TEST(Components, SecondsRoundToTheNearest) {
    double day = DateSerial(2004, 3, 5).value();
    Date almostMidnight(day + 86399.6 / 86400);
    // 86399.6 seconds round to 86400, a full day. Rounding has to come before the split into day
    // and time, or the result would be the 5th with an hour of 24.
    EXPECT_EQ(Day(almostMidnight), 6);
    EXPECT_EQ(Hour(almostMidnight), 0);
    EXPECT_EQ(Format(almostMidnight, "dd hh:nn:ss"), "06 00:00:00");
    // 36000 seconds are 10:00:00, so the extra 0.4 rounds away and the 0.6 below makes one second.
    Date justAfter(day + 36000.4 / 86400);
    EXPECT_EQ(Second(justAfter), 0);
    EXPECT_EQ(Second(Date(day + 36000.6 / 86400)), 1);
    // The last instant of the range stays inside it.
    EXPECT_EQ(Format(Date(2958465.0 + 86399.9 / 86400), "yyyy-mm-dd hh:nn:ss"),
              "9999-12-31 23:59:59");
}

struct AddCase {
    const char* interval;
    double number;
    Date from;
    Date expected;
};

TEST(DateAdd, ClampsMonthEndsAndKeepsTheTime) {
    // A month step goes straight to the target month and then clamps the day: 13 months from 31
    // January 2000 is 28 February 2001. \"q\" is three months, so 31 August becomes 30 November.
    // \"d\", \"y\" and \"w\" all add single days, and \"ww\" adds seven.
    const AddCase cases[] = {
        {"m", 1, At(2000, 1, 31), At(2000, 2, 29)},
        {"m", -1, At(2000, 3, 31), At(2000, 2, 29)},
        {"m", -1, At(2001, 3, 31), At(2001, 2, 28)},
        {"m", 1, At(2000, 1, 31, 18), At(2000, 2, 29, 18)},
        {"m", 13, At(2000, 1, 31), At(2001, 2, 28)},
        {"m", -12, At(2000, 1, 15), At(1999, 1, 15)},
        {"yyyy", 1, At(2000, 2, 29), At(2001, 2, 28)},
        {"yyyy", 4, At(2000, 2, 29), At(2004, 2, 29)},
        {"q", 1, At(2004, 8, 31), At(2004, 11, 30)},
        {"d", 1, At(2004, 2, 28), At(2004, 2, 29)},
        {"y", -1, At(2004, 3, 1), At(2004, 2, 29)},
        {"w", 3, At(2004, 3, 5), At(2004, 3, 8)},
        {"ww", 1, At(2004, 12, 28), At(2005, 1, 4)},
        {"h", 7, At(2004, 3, 5, 18), At(2004, 3, 6, 1)},
        {"n", -30, At(2004, 3, 5, 0, 10), At(2004, 3, 4, 23, 40)},
        {"s", 61, At(2004, 3, 5), At(2004, 3, 5, 0, 1, 1)},
        {"D", 2.9, At(2004, 3, 5), At(2004, 3, 7)}, // any case; the fraction is dropped
    };
    for (const auto& c : cases) {
        Date got = DateAdd(c.interval, c.number, c.from);
        // Compared as text to the second, so a tiny difference in the fraction does not matter
        // here. The next test compares the raw values.
        EXPECT_EQ(Format(got, "yyyy-mm-dd hh:nn:ss"), Format(c.expected, "yyyy-mm-dd hh:nn:ss"))
            << c.interval << " " << c.number;
    }
}

// A step of hours, minutes or seconds lands exactly on the date that DateSerial and
// TimeSerial compose for the same moment, so a limit set to that moment is met, not passed.
TEST(DateAdd, TimeStepsLandOnTheComposedMoment) {
    // Returns the raw double, because the comparison below is exact.
    auto composed = [](int y, int m, int d, int h, int n, int s) {
        return CombineDateTime(DateSerial(y, m, d), TimeSerial(h, n, s)).value();
    };
    // The steps cross midnight on both sides of zero: one hour before -1.0 is 28 December at
    // 23:00, stored as -(2 + 23/24), and 25 hours before 1.0 is 29 December at 23:00. 3661 seconds
    // are 1 h 1 min 1 s.
    const struct {
        const char* interval;
        double number;
        double from;
        double expected;
    } cases[] = {
        {"h", -1, -1.0, composed(1899, 12, 28, 23, 0, 0)},
        {"h", 7, -1.25, composed(1899, 12, 29, 13, 0, 0)},
        {"n", -1, -2.0, composed(1899, 12, 27, 23, 59, 0)},
        {"s", -1, composed(1898, 1, 30, 0, 0, 0), composed(1898, 1, 29, 23, 59, 59)},
        {"h", -25, 1.0, composed(1899, 12, 29, 23, 0, 0)},
        {"n", 90, composed(1850, 6, 1, 22, 45, 0), composed(1850, 6, 2, 0, 15, 0)},
        {"s", 3661, 38051.0, composed(2004, 3, 5, 1, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateAdd(c.interval, c.number, Date(c.from)).value(), c.expected)
            << c.interval << " " << c.number << " from " << c.from;
}

TEST(DateAdd, LeavingTheRangeOrAnUnknownIntervalIsError5) {
    EXPECT_EQ(ErrorOf([] { DateAdd("d", 1, DateSerial(9999, 12, 31)); }), 5);
    // A month earlier is December of year 99, before the first valid date.
    EXPECT_EQ(ErrorOf([] { DateAdd("m", -1, DateSerial(100, 1, 31)); }), 5);
    // A count too large for any integer type has to be refused, not converted.
    EXPECT_EQ(ErrorOf([] { DateAdd("yyyy", 1e300, Date(Mar5_2004)); }), 5);
    EXPECT_EQ(ErrorOf([] { DateAdd("x", 1, Date(Mar5_2004)); }), 5);
    // The start lies half a second before the end of the last day, so one more second leaves the
    // range.
    EXPECT_EQ(ErrorOf([] { DateAdd("s", 1, Date(2958465.0 + 86399.5 / 86400)); }), 5);
}

struct WeekCase {
    Date day;
    FirstDayOfWeek first;
    FirstWeekOfYear rule;
    int week;
};

TEST(WeekOfYear, AtYearBoundaries) {
    using F = FirstDayOfWeek;
    using R = FirstWeekOfYear;
    // With Jan1, week 1 may be a single day: 1 January 2000 was a Saturday, so Sunday the 2nd
    // opens week 2 and 31 December falls in week 54. With FirstFourDays, the week of 29 December
    // 2003 has four days in 2004 and is its week 1, while 1 January 2005 ends a week with only two
    // days in 2005 and stays in week 53. With FirstFullWeek, that same day still belongs to week
    // 52 of 2004.
    const WeekCase cases[] = {
        {At(2004, 12, 31), F::Sunday, R::Jan1, 53},
        {At(2005, 1, 1), F::Sunday, R::Jan1, 1},
        {At(2005, 1, 2), F::Sunday, R::Jan1, 2},
        {At(2005, 1, 2), F::Monday, R::Jan1, 1},
        {At(2005, 1, 3), F::Monday, R::Jan1, 2},
        {At(2000, 12, 31), F::Sunday, R::Jan1, 54},
        {At(2004, 3, 5), F::Sunday, R::Jan1, 10},
        {At(2004, 3, 5), F::System, R::System, 10},
        // Week 1 as the first with four days, Monday first.
        {At(2005, 1, 1), F::Monday, R::FirstFourDays, 53},
        {At(2003, 12, 29), F::Monday, R::FirstFourDays, 1},
        {At(2007, 12, 31), F::Monday, R::FirstFourDays, 1},
        {At(2010, 1, 3), F::Monday, R::FirstFourDays, 53},
        {At(2010, 1, 4), F::Monday, R::FirstFourDays, 1},
        // Week 1 as the first full week.
        {At(2005, 1, 1), F::Sunday, R::FirstFullWeek, 52},
        {At(2005, 1, 2), F::Sunday, R::FirstFullWeek, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeekOfYear(c.day, c.first, c.rule), c.week)
            << Format(c.day, "yyyy-mm-dd") << " first " << static_cast<int>(c.first) << " rule "
            << static_cast<int>(c.rule);
        // DatePart must agree with WeekOfYear, including how it passes on both week settings.
        EXPECT_EQ(DatePart("ww", c.day, c.first, c.rule), c.week);
    }
}

TEST(DatePart, EveryInterval) {
    Date d = At(2004, 3, 5, 18, 7, 9);
    const std::pair<const char*, int> cases[] = {{"yyyy", 2004}, {"q", 1}, {"m", 3},
                                                 {"y", 65},      {"d", 5}, {"w", 6},
                                                 {"h", 18},      {"n", 7}, {"s", 9}};
    for (auto [interval, value] : cases)
        EXPECT_EQ(DatePart(interval, d), value) << interval;
    EXPECT_EQ(DatePart("w", d, FirstDayOfWeek::Monday), 5);
    // \"yy\" is a valid Format pattern but not an interval; the year is \"yyyy\" here.
    EXPECT_EQ(ErrorOf([&] { DatePart("yy", d); }), 5);
}

TEST(DateDiff, CountsBoundaries) {
    EXPECT_EQ(DateDiffDays(At(2004, 3, 5, 23), At(2004, 3, 6, 1)), 1);
    EXPECT_EQ(DateDiffDays(At(2004, 3, 6), At(2004, 3, 5)), -1);
    EXPECT_EQ(DateDiff("d", At(2004, 1, 1), At(2005, 1, 1)), 366);
    // What counts is the boundaries crossed, not the time elapsed: one day apart, yet in different
    // months.
    EXPECT_EQ(DateDiff("m", At(2004, 1, 31), At(2004, 2, 1)), 1);
    EXPECT_EQ(DateDiff("yyyy", At(2004, 12, 31), At(2005, 1, 1)), 1);
    EXPECT_EQ(DateDiff("ww", At(2004, 3, 6), At(2004, 3, 7)), 1); // Saturday to Sunday
    // Unlike \"ww\", which counts the Sundays reached, \"w\" counts full spans of seven days, and
    // six days make none.
    EXPECT_EQ(DateDiff("w", At(2004, 3, 6), At(2004, 3, 12)), 0);
    EXPECT_EQ(DateDiff("h", At(2004, 3, 5, 10, 59), At(2004, 3, 5, 11, 0)), 1);
}

TEST(Clock, APinnedNowDrivesTodayAndTimer) {
    ScopedNow pinned(At(2004, 3, 5, 18, 0, 30));
    EXPECT_EQ(Today().value(), Mar5_2004);
    EXPECT_EQ(Now(), At(2004, 3, 5, 18, 0, 30));
    // 18 x 3600 + 30 seconds since midnight.
    EXPECT_FLOAT_EQ(Timer(), 64830.0f);
    // Pinned over the first one, which is still in scope. As a float, 86399.999 would round up to
    // 86400, so Timer has to keep its result below a full day.
    ScopedNow lastInstant(Date(Mar5_2004 + 86399.999 / 86400));
    EXPECT_LT(Timer(), 86400.0f);
}

TEST(Clock, SystemClockIsPlausible) {
    Date now = Now();
    // The real clock is read here, so only loose bounds can be checked.
    EXPECT_TRUE(now.IsValid());
    EXPECT_GT(Year(now), 2000);
    EXPECT_GE(Timer(), 0.0f);
    EXPECT_LT(Timer(), 86400.0f);
}

TEST(Names, FollowTheLocaleAndTheFirstDay) {
    ScopedLocale it("it_IT");
    EXPECT_EQ(MonthName(11), "novembre");
    EXPECT_EQ(MonthName(1, true), "gen");
    // The number is a position in the week, not a fixed day: 1 is Monday when the week starts on
    // Monday, and Sunday by default, as the next line shows.
    EXPECT_EQ(WeekdayName(1, true, FirstDayOfWeek::Monday), "lun");
    EXPECT_EQ(WeekdayName(1), "domenica");
    EXPECT_EQ(ErrorOf([] { MonthName(13); }), 5);
    EXPECT_EQ(ErrorOf([] { WeekdayName(0); }), 5);
}

} // namespace
} // namespace tavelo::platform::dates
