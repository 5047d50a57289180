#pragma once
// The runtime's date services on automation dates: composing and splitting dates and times
// (with carry), weekdays and week numbers, adding intervals (month ends clamped), day
// differences, today and now through a replaceable clock, and formatting with a pattern in
// the user's language. The valid range is 1 January 100 .. 31 December 9999; any result
// outside it raises RuntimeError 5, and so does an unknown interval name. Arithmetic runs on
// <chrono> calendar types; month and weekday names come from the cached regional settings,
// so formatting makes no ICU call.
#include "platform/automation/Clock.h"
#include "platform/automation/Date.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavelo::platform::dates {

using automation::Date;

// The runtime's constants: 0 means "the system's setting" (Sunday / the week of 1 January).
enum class FirstDayOfWeek : int {
    System = 0,
    Sunday = 1,
    Monday = 2,
    Tuesday = 3,
    Wednesday = 4,
    Thursday = 5,
    Friday = 6,
    Saturday = 7,
};
enum class FirstWeekOfYear : int {
    System = 0,
    Jan1 = 1,          // week 1 holds 1 January
    FirstFourDays = 2, // week 1 is the first with at least four days in the new year
    FirstFullWeek = 3, // week 1 is the first whole week
};

// Day, month and year with carry in both directions (month 13 = January next year, day 0 =
// last day of the previous month, day 31 of a 30-day month = the 1st of the next); a year
// 0..29 means 2000..2029 and 30..99 means 1930..1999.
Date DateSerial(int year, int month, int day);
// A time of day with carry (minute 90 = 1:30; negative values step back over midnight).
// The result may lie outside [0, 1) and is then a day and time around 30 December 1899.
Date TimeSerial(int hour, int minute, int second);
// The date at the day of datePart and the time of day of timePart.
Date CombineDateTime(Date datePart, Date timePart) noexcept;
// The day of d with no time of day.
Date DateOnly(Date d) noexcept;
// The time of day of d alone (its day 30 December 1899).
Date TimeOnly(Date d) noexcept;

// Components. The time of day is taken to the nearest second (halves to even) first, so
// 23:59:59.6 is the next day's 00:00:00 for every component. Outside the range: 5.
int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);
// 1..7 counted from firstDayOfWeek.
int Weekday(Date d, FirstDayOfWeek firstDayOfWeek = FirstDayOfWeek::Sunday);
// Day of the year 1..366; quarter 1..4; week of the year 1..54 (or 1..53 by ISO-like rules).
int DayOfYear(Date d);
int Quarter(Date d);
int WeekOfYear(Date d, FirstDayOfWeek firstDayOfWeek = FirstDayOfWeek::Sunday,
               FirstWeekOfYear firstWeekOfYear = FirstWeekOfYear::Jan1);

// The runtime's DatePart: "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s".
int DatePart(std::string_view interval, Date d,
             FirstDayOfWeek firstDayOfWeek = FirstDayOfWeek::Sunday,
             FirstWeekOfYear firstWeekOfYear = FirstWeekOfYear::Jan1);
// Adds number intervals ("yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"; any case) to
// d. Months, quarters and years keep the day and time but clamp the day to the target
// month's last day; "y", "d" and "w" add days, "ww" weeks. number is truncated toward zero.
Date DateAdd(std::string_view interval, double number, Date d);
// Whole days from a to b (b's day minus a's day; times of day ignored).
std::int32_t DateDiffDays(Date a, Date b);
// The runtime's DateDiff for the same intervals: crossings of interval boundaries from a to b
// ("ww" counts firstDayOfWeek crossings, "w" whole weeks).
std::int64_t DateDiff(std::string_view interval, Date a, Date b,
                      FirstDayOfWeek firstDayOfWeek = FirstDayOfWeek::Sunday);

// The clock (automation/Clock.h): the local date and time, replaceable so that tests and a
// virtual clock can pin "now"; an empty function restores the system clock.
using automation::Now;
using automation::NowProvider;
using automation::ScopedNow;
using automation::SetNowProvider;
Date Today();  // the current date, no time of day (the runtime's Date function)
float Timer(); // seconds since midnight, with fractions

// Formats d with a pattern: "d", "dd", "ddd", "dddd", "ddddd" (short date), "dddddd" (long
// date), "w", "ww", "m", "mm", "mmm", "mmmm", "q", "y", "yy", "yyyy", "h", "hh", "n", "nn",
// "s", "ss", "ttttt" (long time), "c", "AM/PM", "am/pm", "A/P", "a/p", "AMPM"; an "m" right
// after an hour field is minutes. Other characters are literal; "\x" gives x, text in
// double quotes is literal. Month and weekday names come from the current locale.
// An unusable date (outside the range) raises 5.
std::string Format(Date d, std::string_view pattern,
                   FirstDayOfWeek firstDayOfWeek = FirstDayOfWeek::Sunday,
                   FirstWeekOfYear firstWeekOfYear = FirstWeekOfYear::Jan1);

// Month and weekday names of the current locale (the runtime's MonthName / WeekdayName):
// month 1..12 (the stand-alone form, as a month is named by itself), weekday 1..7 counted
// from firstDayOfWeek; outside: 5. In Format, "mmm"/"mmmm" take the stand-alone form too
// unless the pattern also shows the day of the month.
std::string MonthName(int month, bool abbreviated = false);
std::string WeekdayName(int weekday, bool abbreviated = false,
                        FirstDayOfWeek firstDayOfWeek = FirstDayOfWeek::Sunday);

} // namespace tavelo::platform::dates
