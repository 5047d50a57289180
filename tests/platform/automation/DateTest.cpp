/*
 * Pins how a Date reads its double: the whole part, cut toward zero, is the day, and the size of
 * the fraction is the time of that day. Below zero the raw number therefore runs against the clock
 * within a day, and Serial() is the value that grows with time. A table checks accessors and
 * factories together; the other tests cover order, range and odd input.
 */
#include "platform/automation/Date.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavelo::platform::automation {
namespace {

using namespace std::chrono;

struct AxisCase {
    double value;
    double dayNumber, timeOfDay, serial;
    year_month_day day;
};

TEST(Date, DayAndTimeOfDayOnBothSidesOfTheEpoch) {
    // Row -1.25: day -1, time 0.25 (06:00), so the serial is -1 + 0.25 = -0.75.
    const AxisCase cases[] = {
        {0.0, 0, 0, 0, 1899y / December / 30},
        {0.75, 0, 0.75, 0.75, 1899y / December / 30},
        {-0.25, 0, 0.25, 0.25, 1899y / December / 30},
        {-1.25, -1, 0.25, -0.75, 1899y / December / 29},
        {-1.5, -1, 0.5, -0.5, 1899y / December / 29},
        {38051.75, 38051, 0.75, 38051.75, 2004y / March / 5},
        {-657434.0, -657434, 0, -657434, 100y / January / 1},
        {2958465.5, 2958465, 0.5, 2958465.5, 9999y / December / 31},
    };
    for (const auto& c : cases) {
        Date d(c.value);
        EXPECT_EQ(d.DayNumber(), c.dayNumber) << c.value;
        EXPECT_EQ(d.TimeOfDay(), c.timeOfDay) << c.value;
        EXPECT_EQ(d.Serial(), c.serial) << c.value;
        EXPECT_EQ(d.YearMonthDay(), c.day) << c.value;
        EXPECT_EQ(Date::FromSerial(c.serial), d) << c.value;
        // -0.25 and 0.25 are one moment, 06:00 of day 0, and the factory gives back the positive
        // form.
        EXPECT_EQ(Date::FromYearMonthDay(c.day, c.timeOfDay).value(),
                  c.value == -0.25 ? 0.25 : c.value);
    }
}

TEST(Date, OrdersOnTheTimeAxis) {
    // As doubles -1.5 < -1.25, yet 06:00 comes before 12:00 of the same day.
    EXPECT_LT(Date(-1.25), Date(-1.5));
    EXPECT_LT(Date(-1.5), Date(-0.0));
    // Serials -2 + 0.75 = -1.25 and -1 + 0.25 = -0.75.
    EXPECT_LT(Date(-2.75), Date(-1.25));
    EXPECT_GT(Date(1.25), Date(1.0));
    EXPECT_EQ(Date(-0.25), Date(0.25));
    EXPECT_TRUE(IsAfter(Date(-1.5), Date(-1.25)));
}

TEST(Date, ValidRangeAndOddValues) {
    EXPECT_TRUE(Date(Date::MinValue).IsValid());
    EXPECT_TRUE(Date(Date::MaxValue + 0.99999).IsValid());
    EXPECT_FALSE(Date(Date::MaxValue + 1).IsValid());
    EXPECT_TRUE(Date(Date::MinValue - 0.5).IsValid()); // 1 January 100, 12:00
    EXPECT_FALSE(Date(Date::MinValue - 1).IsValid());  // 31 December 99
    EXPECT_FALSE(Date(std::nan("")).IsValid());
    EXPECT_FALSE(Date(1e300).IsValid());
    (void)Date(1e300).Day(); // defined for any input, even far outside the range
    (void)Date(std::nan("")).Day();
    EXPECT_TRUE(Date().IsEmpty());
    EXPECT_FALSE(Date(0.5).IsEmpty());
}

} // namespace
} // namespace tavelo::platform::automation
