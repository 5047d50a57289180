/*
 * Does calendar arithmetic and text formatting on dates counted in days from 30 December 1899,
 * with the time of day as a fraction of a day. Calendar fields, week numbers, DateDiff and Format
 * start from Split, which checks the date and rounds it to whole seconds, so their results agree
 * with each other. Arithmetic goes the other way: it works out a day number or month count in
 * 64-bit integers, checks it against the allowed range and composes a new Date. Interval names
 * pass through ParseInterval before DatePart, DateAdd or DateDiff choose a branch. Format puts the
 * split date and the checked options into a FormatContext, and FormatInto scans the pattern with
 * it, going one level deeper for the locale's named forms. Bad arguments and results out of range
 * are raised as InvalidProcedureCall.
 */
#include "platform/dates/Dates.h"

#include "platform/automation/AsciiText.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"

#include <cmath>

namespace tavelo::platform::dates {

namespace {

using namespace std::chrono;
using automation::ErrorNumber;
using automation::Raise;

// 30 December 1899 as a sys_days count.
constexpr int EpochOffset = -25569;
// Both limits are inclusive: 1 January 100 and 31 December 9999.
constexpr long long MinDay = -657434, MaxDay = 2958465;
constexpr int SecondsPerDay = 86400;

// Being noreturn, it lets callers go on after a failed test without a return value of their own.
[[noreturn]] void OutOfRange() {
    Raise(ErrorNumber::InvalidProcedureCall, "date out of range");
}

// Rounds the quotient down instead of toward zero, so the remainder left by a positive divisor is
// never negative. For -1 and 12, a / b is 0 with remainder -1, so the result is -1 and the month
// left over is 11, not -1.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

using automation::ascii::EqualsNoCase;
using automation::ascii::Lower;

// The day number (from 30 December 1899) of the first of a month, for any year: the year
// is first brought into chrono's range by whole 400-year cycles of 146097 days.
long long FirstOfMonth(long long y, unsigned m) {
    // Rounding down keeps inCycle in 0 .. 399 for negative years too: year -1 gives cycle -1 and
    // inCycle 399. The Gregorian calendar repeats after 400 years, so leap years fall in the same
    // places.
    long long cycles = FloorDiv(y, 400);
    int inCycle = static_cast<int>(y - cycles * 400);
    sys_days first{year(inCycle) / month(m) / day(1)};
    return first.time_since_epoch().count() - EpochOffset + cycles * 146097;
}

long long DayNumberOf(sys_days d) {
    return d.time_since_epoch().count() - EpochOffset;
}

// A valid date split into its calendar day and its time of day in whole seconds, rounded
// to the nearest second (halves to even) with the carry into the next day.
struct SplitTime {
    sys_days day;
    int seconds; // 0 .. 86399
};

// Raises an error for an invalid date before touching its parts.
SplitTime Split(Date d) {
    if (!d.IsValid()) OutOfRange();
    double scaled = d.TimeOfDay() * SecondsPerDay;
    double whole = std::floor(scaled);
    double rest = scaled - whole;
    int seconds = static_cast<int>(whole);
    // On an exact half only an odd second moves up: 1.5 becomes 2, while 2.5 stays 2.
    if (rest > 0.5 || (rest == 0.5 && seconds % 2 == 1)) ++seconds;
    sys_days day = d.Day();
    // Rounding can reach 86400, which is no valid second of a day. 23:59:59.7 becomes 00:00:00 of
    // the next day, so callers must take the day from the result and not from the original date.
    if (seconds >= SecondsPerDay) {
        if (DayNumberOf(day) < MaxDay) {
            day += days(1);
            seconds -= SecondsPerDay;
        } else {
            seconds = SecondsPerDay - 1; // the last second of 31 December 9999 stays there
        }
    }
    return {day, seconds};
}

// Hands the date back so that it can wrap a return expression; AddMonths, AddDays and AddSeconds
// also call it as a plain statement to test their input.
Date Checked(Date d) {
    if (!d.IsValid()) OutOfRange();
    return d;
}

// Turns 0 into 1 (Sunday), so the week helpers can rely on 1 .. 7.
int CheckedFirstDay(FirstDayOfWeek f) {
    int v = static_cast<int>(f);
    if (v < 0 || v > 7) Raise(ErrorNumber::InvalidProcedureCall, "first day of week");
    return v == 0 ? 1 : v;
}

// Turns 0 into Jan1, so WeekOneStart gets a concrete rule.
FirstWeekOfYear CheckedFirstWeek(FirstWeekOfYear f) {
    int v = static_cast<int>(f);
    if (v < 0 || v > 3) Raise(ErrorNumber::InvalidProcedureCall, "first week of year");
    return v == 0 ? FirstWeekOfYear::Jan1 : f;
}

// 0 .. 6: the position of a day inside a week that starts on firstDay (1 Sunday .. 7).
int WeekPosition(sys_days d, int firstDay) {
    int sundayBased = static_cast<int>(weekday(d).c_encoding()); // 0 = Sunday
    // The difference can be negative, and % keeps the sign, hence the added 7. A Sunday in a week
    // starting on Monday (firstDay 2) gives 0 - 1 = -1, then 6, the last position.
    return ((sundayBased - (firstDay - 1)) % 7 + 7) % 7;
}

// The first day of week 1 of a year under a rule.
sys_days WeekOneStart(int y, int firstDay, FirstWeekOfYear rule) {
    sys_days jan1{year(y) / January / day(1)};
    int position = WeekPosition(jan1, firstDay);
    switch (rule) {
    case FirstWeekOfYear::FirstFourDays:
        // With 1 January at position p, its week has 7 - p days in the new year. Position 3 leaves
        // four days, so that week counts and starts in December; position 4 leaves three, so week
        // 1 starts three days after 1 January.
        return position <= 3 ? jan1 - days(position) : jan1 + days(7 - position);
    case FirstWeekOfYear::FirstFullWeek:
        return position == 0 ? jan1 : jan1 + days(7 - position);
    default:
        // Under Jan1 the week holding 1 January is week 1 even if it starts in December, so no day
        // of the year comes before the start.
        return jan1 - days(position);
    }
}

// Finds the start of the week 1 that governs the day, then counts whole weeks from it. With Monday
// first and FirstFourDays, 1 January 2021 lies before that year's start, 4 January, so it is
// counted from 30 December 2019: 368 days / 7 + 1 = week 53.
int WeekNumber(sys_days d, int firstDay, FirstWeekOfYear rule) {
    int y = static_cast<int>(year_month_day(d).year());
    sys_days start = WeekOneStart(y, firstDay, rule);
    if (d < start) {
        // Days before week 1 belong to the last week of the previous year.
        start = WeekOneStart(y - 1, firstDay, rule);
    } else if (rule == FirstWeekOfYear::FirstFourDays) {
        // The last days of December may already be week 1 of the next year.
        sys_days next = WeekOneStart(y + 1, firstDay, rule);
        // Under the other two rules late December keeps its own year's number, which can reach 54
        // under Jan1.
        if (d >= next) return 1;
    }
    return static_cast<int>((d - start).count() / 7) + 1;
}

int YearOf(sys_days d) {
    return static_cast<int>(year_month_day(d).year());
}
int MonthOf(sys_days d) {
    return static_cast<int>(static_cast<unsigned>(year_month_day(d).month()));
}

// Keeps the time of day and shortens the day to the end of the target month: 31 January plus one
// month is 28 or 29 February.
Date AddMonths(Date d, long long months) {
    Checked(d);
    year_month_day ymd = d.YearMonthDay();
    // Months are counted from zero on one axis so that year and month carry together. January 2024
    // minus one is 2024 * 12 + 0 - 1 = 24287, which splits into year 2023 and remainder 11,
    // December.
    long long total = static_cast<long long>(static_cast<int>(ymd.year())) * 12 +
                      (static_cast<unsigned>(ymd.month()) - 1) + months;
    long long y = FloorDiv(total, 12);
    // Must come before the casts below, since a large month count gives a year that does not fit
    // an int.
    if (y < 100 || y > 9999) OutOfRange();
    unsigned m = static_cast<unsigned>(total - y * 12) + 1;
    // The constant is qualified because the variable being declared has the same name and hides
    // it.
    year_month_day_last last{year(static_cast<int>(y)) / month(m) / std::chrono::last};
    day dd = ymd.day() > last.day() ? last.day() : ymd.day();
    return Checked(
        Date::FromYearMonthDay(year(static_cast<int>(y)) / month(m) / dd, d.TimeOfDay()));
}

// Works on the day number alone and passes the time of day on unchanged.
Date AddDays(Date d, long long count) {
    Checked(d);
    long long n = DayNumberOf(d.Day()) + count;
    if (n < MinDay || n > MaxDay) OutOfRange();
    return Date::FromDayAndTime(static_cast<double>(n), d.TimeOfDay());
}

// Steps on the time axis in whole milliseconds, then composes the day and the time of day as
// DateSerial and TimeSerial do, so the result is bit for bit the date a composed limit has
// (a plain sum of doubles lands one unit in the last place away before 30 December 1899).
Date AddSeconds(Date d, long long count) {
    Checked(d);
    constexpr long long MillisecondsPerDay = SecondsPerDay * 1000LL;
    const long long start = std::llround(d.Serial() * static_cast<double>(MillisecondsPerDay));
    // Fits in 64 bits because DateAdd limits its number to below 1e12: even as hours that is under
    // 3.6e18 milliseconds. Raising that limit or adding a larger unit needs a new look at this
    // product.
    const long long total = start + count * 1000;
    const long long dayNumber = FloorDiv(total, MillisecondsPerDay);
    if (dayNumber < MinDay || dayNumber > MaxDay) OutOfRange();
    // Stays in 0 .. 86399999 before the epoch too. A total of -21600000 gives day -1 and a rest of
    // 64800000, which is 0.75 of a day.
    const long long rest = total - dayNumber * MillisecondsPerDay;
    return Checked(Date::FromDayAndTime(static_cast<double>(dayNumber),
                                        static_cast<double>(rest) / MillisecondsPerDay));
}

// The interval names of DateAdd, DatePart and DateDiff.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Compares the whole name without regard to case, so "M" means months just as "m" does; minutes
// are "n". An unknown name raises an error, so callers get one of the listed values.
Interval ParseInterval(std::string_view name) {
    static constexpr std::pair<std::string_view, Interval> names[] = {
        {"yyyy", Interval::Year},   {"q", Interval::Quarter}, {"m", Interval::Month},
        {"y", Interval::DayOfYear}, {"d", Interval::Day},     {"w", Interval::Weekday},
        {"ww", Interval::Week},     {"h", Interval::Hour},    {"n", Interval::Minute},
        {"s", Interval::Second},
    };
    for (auto [text, interval] : names)
        if (EqualsNoCase(name, text)) return interval;
    Raise(ErrorNumber::InvalidProcedureCall, "unknown interval \"" + std::string(name) + "\"");
}

// ---- formatting ----------------------------------------------------------------------

void AppendNumber(std::string& out, int value, int minDigits) {
    // Digits are collected from the last to the first and written out backwards. The buffer has
    // room for the ten digits of an int, and minDigits must not exceed its size.
    char buf[12];
    int n = 0;
    unsigned v = static_cast<unsigned>(value < 0 ? -value : value);
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < minDigits)
        buf[n++] = '0';
    if (value < 0) out += '-';
    while (n > 0)
        out += buf[--n];
}

// True when a pattern has a "d" or "dd" field outside quoted and escaped text.
bool HasDayOfMonth(std::string_view pattern) {
    for (size_t i = 0; i < pattern.size();) {
        char ch = pattern[i];
        // Quotes and backslashes are skipped the way FormatInto reads them; a change to either
        // scan has to be made in both.
        if (ch == '"') {
            size_t end = pattern.find('"', i + 1);
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        if (ch == '\\') {
            i += 2;
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && Lower(pattern[i + run]) == Lower(ch))
            ++run;
        // Three or four letters stand for a weekday name, so "dddd mmmm" does not count as showing
        // the day of the month.
        if (Lower(ch) == 'd' && run <= 2) return true;
        i += run;
    }
    return false;
}

// The state of one formatting pass. AppendNamed copies it for a nested pattern, and the pattern is
// a view, so the text behind it must outlive the context.
struct FormatContext {
    SplitTime split;
    year_month_day ymd;
    int firstDay;
    FirstWeekOfYear firstWeek;
    // Decided for the whole pattern in advance, because the AM/PM marker usually comes after the
    // hour it affects.
    bool twelveHour;
    std::string_view pattern;
    const locale::RegionalSettings* settings = nullptr;
    int withDay = -1; // does the pattern show the day of the month? -1 until asked

    // Asks for the locale on first use, so a purely numeric pattern does not need it, and then
    // keeps the same settings for the rest of the pass.
    const locale::RegionalSettings& Settings() {
        if (!settings) settings = &locale::Current();
        return *settings;
    }
    // A month name next to a day takes the format form ("5 marca"), alone the stand-alone
    // form ("marzec"); the two differ only in some languages.
    const std::string& MonthName(bool abbreviated) {
        if (withDay < 0) withDay = HasDayOfMonth(pattern) ? 1 : 0;
        return withDay ? Settings().MonthName(Month(), abbreviated)
                       : Settings().StandAloneMonthName(Month(), abbreviated);
    }
    int Hour() const { return split.seconds / 3600; }
    int Minute() const { return split.seconds / 60 % 60; }
    int Second() const { return split.seconds % 60; }
    int Day() const { return static_cast<int>(static_cast<unsigned>(ymd.day())); }
    int Month() const { return static_cast<int>(static_cast<unsigned>(ymd.month())); }
    int Year() const { return static_cast<int>(ymd.year()); }
};

// AM/PM tokens, longest first; matched without regard to case.
constexpr std::string_view AmPmTokens[] = {"am/pm", "ampm", "a/p"};

// Returns the length of the token at i, or 0. FormatInto tells the three forms apart by that
// length, so the lengths must stay distinct. i must not exceed the pattern's size, or the unsigned
// subtraction wraps.
size_t MatchAmPm(std::string_view pattern, size_t i) {
    for (std::string_view token : AmPmTokens)
        if (pattern.size() - i >= token.size() &&
            EqualsNoCase(pattern.substr(i, token.size()), token))
            return token.size();
    return 0;
}

bool HasAmPm(std::string_view pattern) {
    for (size_t i = 0; i < pattern.size(); ++i)
        if ((pattern[i] == 'a' || pattern[i] == 'A') && MatchAmPm(pattern, i)) return true;
    return false;
}

// Declared ahead because it and AppendNamed call each other. With named set to false the "c",
// "ddddd", "dddddd" and "ttttt" forms are not expanded, which ends the recursion after one level.
void FormatInto(std::string& out, FormatContext& c, std::string_view pattern, bool named);

void AppendHour(std::string& out, const FormatContext& c, int digits) {
    int h = c.Hour();
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    if (c.twelveHour) h = h % 12 == 0 ? 12 : h % 12;
    AppendNumber(out, h, digits);
}

// Writes one of the locale's named forms (short date, long date, long time) with its own
// AM/PM choice; named forms inside it are not expanded again.
void AppendNamed(std::string& out, FormatContext& c, const std::string& pattern) {
    FormatContext inner = c;
    inner.twelveHour = HasAmPm(pattern);
    inner.pattern = pattern;
    // The cached answer belongs to the outer pattern; without the reset, a month name in the named
    // form could take the wrong grammatical form.
    inner.withDay = -1;
    FormatInto(out, inner, pattern, false);
}

void FormatInto(std::string& out, FormatContext& c, std::string_view pattern, bool named) {
    bool afterHour = false; // an "m" right after an hour field means minutes
    size_t i = 0;
    while (i < pattern.size()) {
        char ch = pattern[i];
        if (ch == '"') {
            size_t end = pattern.find('"', i + 1);
            // A quote without a partner runs to the end of the pattern; i then passes the end and
            // the loop stops.
            if (end == std::string_view::npos) end = pattern.size();
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (ch == '\\') {
            if (i + 1 < pattern.size()) out += pattern[i + 1];
            i += 2;
            continue;
        }
        // Tested before runs are counted, because a token mixes different letters and would
        // otherwise be copied out as plain text or read as separate fields.
        if (size_t len = (ch == 'a' || ch == 'A') ? MatchAmPm(pattern, i) : 0) {
            bool pm = c.Hour() >= 12;
            std::string_view token = pattern.substr(i, len);
            if (len == 4) { // "ampm": the locale's own markers
                out += pm ? c.Settings().PmText() : c.Settings().AmText();
            } else {
                // The case of the letter in the pattern picks the case of the marker.
                size_t at = pm ? token.find_first_of("pP") : 0;
                bool upper = token[at] >= 'A' && token[at] <= 'Z';
                out += upper ? (pm ? 'P' : 'A') : (pm ? 'p' : 'a');
                if (len == 5) out += upper ? 'M' : 'm';
            }
            afterHour = false;
            i += len;
            continue;
        }
        char lc = Lower(ch);
        // A run of the same letter in either case forms one field group, which each branch cuts
        // into the longest fields it knows.
        size_t run = 1;
        while (i + run < pattern.size() && Lower(pattern[i + run]) == lc)
            ++run;
        switch (lc) {
        case 'd':
            for (size_t left = run; left > 0;) {
                size_t take = left >= 6 ? 6 : left;
                // Inside a named form five or more letters fall back to a weekday name plus what
                // is left: "ddddd" becomes "dddd" and then "d".
                if (!named && take >= 5) take = left >= 4 ? 4 : left;
                switch (take) {
                case 1:
                    AppendNumber(out, c.Day(), 1);
                    break;
                case 2:
                    AppendNumber(out, c.Day(), 2);
                    break;
                case 3:
                    // Names are looked up with 1 for Sunday, so the caller's first day of the week
                    // plays no part here.
                    out += c.Settings().WeekdayName(WeekPosition(c.split.day, 1) + 1, true);
                    break;
                case 4:
                    out += c.Settings().WeekdayName(WeekPosition(c.split.day, 1) + 1, false);
                    break;
                case 5:
                    AppendNamed(out, c, c.Settings().ShortDateFormat());
                    break;
                default:
                    AppendNamed(out, c, c.Settings().LongDateFormat());
                    break;
                }
                left -= take;
            }
            afterHour = false;
            break;
        case 'w':
            for (size_t left = run; left > 0;) {
                size_t take = left >= 2 ? 2 : 1;
                if (take == 1)
                    AppendNumber(out, WeekPosition(c.split.day, c.firstDay) + 1, 1);
                else
                    AppendNumber(out, WeekNumber(c.split.day, c.firstDay, c.firstWeek), 1);
                left -= take;
            }
            afterHour = false;
            break;
        case 'm':
            // "hh:mm" shows minutes, but three or more letters are a month name even after an
            // hour. The flag is cleared afterwards, so the next "m" is a month again.
            if (afterHour && run <= 2) {
                AppendNumber(out, c.Minute(), static_cast<int>(run));
            } else {
                for (size_t left = run; left > 0;) {
                    size_t take = left >= 4 ? 4 : left;
                    if (take <= 2)
                        AppendNumber(out, c.Month(), static_cast<int>(take));
                    else
                        out += c.MonthName(take == 3);
                    left -= take;
                }
            }
            afterHour = false;
            break;
        case 'q':
            for (size_t k = 0; k < run; ++k)
                AppendNumber(out, (c.Month() - 1) / 3 + 1, 1);
            afterHour = false;
            break;
        case 'y':
            for (size_t left = run; left > 0;) {
                // Three letters split into a two-digit year and the day of the year: "yyy" on 1
                // February 2024 gives "24" and then "32".
                size_t take = left >= 4 ? 4 : left >= 2 ? 2 : 1;
                if (take == 4)
                    AppendNumber(out, c.Year(), 4);
                else if (take == 2)
                    AppendNumber(out, c.Year() % 100, 2);
                else {
                    sys_days jan1{c.ymd.year() / January / day(1)};
                    AppendNumber(out, static_cast<int>((c.split.day - jan1).count()) + 1, 1);
                }
                left -= take;
            }
            afterHour = false;
            break;
        case 'h':
            for (size_t left = run; left > 0;) {
                size_t take = left >= 2 ? 2 : 1;
                AppendHour(out, c, static_cast<int>(take));
                left -= take;
            }
            afterHour = true;
            break;
        case 'n':
        case 's':
            for (size_t left = run; left > 0;) {
                size_t take = left >= 2 ? 2 : 1;
                AppendNumber(out, lc == 'n' ? c.Minute() : c.Second(), static_cast<int>(take));
                left -= take;
            }
            afterHour = false;
            break;
        case 't':
            // Only a run of exactly five is the long time; other lengths are copied as text.
            if (named && run == 5) {
                AppendNamed(out, c, c.Settings().LongTimeFormat());
                afterHour = false;
            } else {
                out.append(pattern.substr(i, run));
            }
            break;
        case 'c':
            if (named) {
                // The date when there is one, the time when there is one.
                bool hasDate = DayNumberOf(c.split.day) != 0;
                for (size_t k = 0; k < run; ++k) {
                    if (hasDate) AppendNamed(out, c, c.Settings().ShortDateFormat());
                    if (c.split.seconds != 0) {
                        if (hasDate) out += ' ';
                        AppendNamed(out, c, c.Settings().LongTimeFormat());
                    }
                }
                afterHour = false;
            } else {
                out.append(pattern.substr(i, run));
            }
            break;
        default:
            // Leaves afterHour as it is, so the colon in "hh:mm" does not break the link between
            // hour and minutes.
            out.append(pattern.substr(i, run));
            break;
        }
        i += run;
    }
}

} // namespace

// Months and days outside their usual range carry over. For (2024, 14, 0) the month index 13
// becomes February 2025, and day 0 steps back to 31 January 2025. The two-digit year is widened
// before the carry, so (99, 13, 1) is 1 January 2000.
Date DateSerial(int yearValue, int monthValue, int dayValue) {
    long long y = yearValue;
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    long long m = static_cast<long long>(monthValue) - 1;
    // The year has to take the carry first, since the next line reduces m to 0 .. 11.
    y += FloorDiv(m, 12);
    m -= FloorDiv(m, 12) * 12;
    // Years this far out can never come back into range through the day carry (at most
    // about 5.9 million years either way for a 32-bit day).
    if (y < -6000000 || y > 6000000) OutOfRange();
    long long n =
        FirstOfMonth(y, static_cast<unsigned>(m) + 1) + (static_cast<long long>(dayValue) - 1);
    if (n < MinDay || n > MaxDay) OutOfRange();
    return Date(static_cast<double>(n));
}

// Adds the parts up in 64 bits, so they may be negative or too large. (25, 0, 0) is 90000 seconds,
// day 1 at 01:00; (0, 0, -1) is day -1 at 23:59:59.
Date TimeSerial(int hour, int minute, int second) {
    long long total =
        static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    if (total >= 0 && total < SecondsPerDay)
        return Date(static_cast<double>(total) / SecondsPerDay);
    long long dayNumber = FloorDiv(total, SecondsPerDay);
    if (dayNumber < MinDay || dayNumber > MaxDay) OutOfRange();
    long long rest = total - dayNumber * SecondsPerDay;
    return Date::FromDayAndTime(static_cast<double>(dayNumber),
                                static_cast<double>(rest) / SecondsPerDay);
}

Date CombineDateTime(Date datePart, Date timePart) noexcept {
    return Date::FromDayAndTime(datePart.DayNumber(), timePart.TimeOfDay());
}
// Takes the day number as it stands, without the rounding to seconds that Split applies.
Date DateOnly(Date d) noexcept {
    return Date(d.DayNumber());
}
Date TimeOnly(Date d) noexcept {
    return Date(d.TimeOfDay());
}

// Reads the rounded date, as the other field functions do: 31 December 2023 at 23:59:59.7 gives
// 2024, matching the 0 that Hour returns.
int Year(Date d) {
    return YearOf(Split(d).day);
}
int Month(Date d) {
    return MonthOf(Split(d).day);
}
int Day(Date d) {
    return static_cast<int>(static_cast<unsigned>(year_month_day(Split(d).day).day()));
}
int Hour(Date d) {
    return Split(d).seconds / 3600;
}
int Minute(Date d) {
    return Split(d).seconds / 60 % 60;
}
int Second(Date d) {
    return Split(d).seconds % 60;
}

int Weekday(Date d, FirstDayOfWeek firstDayOfWeek) {
    int firstDay = CheckedFirstDay(firstDayOfWeek);
    return WeekPosition(Split(d).day, firstDay) + 1;
}

int DayOfYear(Date d) {
    sys_days day = Split(d).day;
    // The chrono type is qualified because the local variable day hides it.
    sys_days jan1{year_month_day(day).year() / January / std::chrono::day(1)};
    return static_cast<int>((day - jan1).count()) + 1;
}

int Quarter(Date d) {
    return (Month(d) - 1) / 3 + 1;
}

int WeekOfYear(Date d, FirstDayOfWeek firstDayOfWeek, FirstWeekOfYear firstWeekOfYear) {
    int firstDay = CheckedFirstDay(firstDayOfWeek);
    FirstWeekOfYear rule = CheckedFirstWeek(firstWeekOfYear);
    return WeekNumber(Split(d).day, firstDay, rule);
}

// The two week options are checked only by the intervals that use them: "w" looks at the first
// day, "ww" at both.
int DatePart(std::string_view interval, Date d, FirstDayOfWeek firstDayOfWeek,
             FirstWeekOfYear firstWeekOfYear) {
    switch (ParseInterval(interval)) {
    case Interval::Year:
        return Year(d);
    case Interval::Quarter:
        return Quarter(d);
    case Interval::Month:
        return Month(d);
    case Interval::DayOfYear:
        return DayOfYear(d);
    case Interval::Day:
        return Day(d);
    case Interval::Weekday:
        return Weekday(d, firstDayOfWeek);
    case Interval::Week:
        return WeekOfYear(d, firstDayOfWeek, firstWeekOfYear);
    case Interval::Hour:
        return Hour(d);
    case Interval::Minute:
        return Minute(d);
    case Interval::Second:
        return Second(d);
    }
    // Not reached for the values ParseInterval returns, as each has its own case.
    return 0;
}

Date DateAdd(std::string_view interval, double number, Date d) {
    Interval which = ParseInterval(interval);
    // Beyond this many seconds every interval leaves the valid range.
    if (!(std::fabs(number) < 1e12)) OutOfRange();
    // Drops the fraction toward zero, so -1.9 adds -1. The cast is in range because the test above
    // stops large numbers, and NaN too, since it is written as a negated comparison.
    long long n = static_cast<long long>(std::trunc(number));
    switch (which) {
    case Interval::Year:
        return AddMonths(d, n * 12);
    case Interval::Quarter:
        return AddMonths(d, n * 3);
    case Interval::Month:
        return AddMonths(d, n);
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday:
        // "y", "d" and "w" all add plain days; "w" does not skip weekends.
        return AddDays(d, n);
    case Interval::Week:
        return AddDays(d, n * 7);
    case Interval::Hour:
        return AddSeconds(d, n * 3600);
    case Interval::Minute:
        return AddSeconds(d, n * 60);
    case Interval::Second:
        return AddSeconds(d, n);
    }
    return d;
}

// Subtracts the stored days without rounding to seconds, so near midnight it can differ from
// DateDiff with "d".
std::int32_t DateDiffDays(Date a, Date b) {
    return static_cast<std::int32_t>((b.Day() - a.Day()).count());
}

// Counts from a to b, negative when b is earlier. Apart from "w", it counts the boundaries crossed
// and not the time elapsed: 31 December to 1 January is one year.
std::int64_t DateDiff(std::string_view interval, Date a, Date b, FirstDayOfWeek firstDayOfWeek) {
    Interval which = ParseInterval(interval);
    int firstDay = CheckedFirstDay(firstDayOfWeek);
    SplitTime sa = Split(a), sb = Split(b);
    long long da = DayNumberOf(sa.day), db = DayNumberOf(sb.day);
    long long secondsA = da * SecondsPerDay + sa.seconds,
              secondsB = db * SecondsPerDay + sb.seconds;
    switch (which) {
    case Interval::Year:
        return YearOf(sb.day) - YearOf(sa.day);
    case Interval::Quarter:
        return (YearOf(sb.day) * 4LL + (MonthOf(sb.day) - 1) / 3) -
               (YearOf(sa.day) * 4LL + (MonthOf(sa.day) - 1) / 3);
    case Interval::Month:
        return (YearOf(sb.day) * 12LL + MonthOf(sb.day)) -
               (YearOf(sa.day) * 12LL + MonthOf(sa.day));
    case Interval::DayOfYear:
    case Interval::Day:
        return db - da;
    case Interval::Weekday:
        // Full periods of seven days, cut toward zero. Saturday to the next day gives 0 here, but
        // 1 for "ww" when weeks start on Sunday.
        return (db - da) / 7;
    case Interval::Week: {
        // Moving both days back to the start of their weeks makes the difference an exact multiple
        // of 7.
        long long startA = da - WeekPosition(sa.day, firstDay);
        long long startB = db - WeekPosition(sb.day, firstDay);
        return (startB - startA) / 7;
    }
    case Interval::Hour:
        // Each side is rounded down before subtracting, so 10:59:59 to 11:00:00 is one hour. Plain
        // division would merge the hours on both sides of the epoch, where the seconds turn
        // negative.
        return FloorDiv(secondsB, 3600) - FloorDiv(secondsA, 3600);
    case Interval::Minute:
        return FloorDiv(secondsB, 60) - FloorDiv(secondsA, 60);
    case Interval::Second:
        return secondsB - secondsA;
    }
    return 0;
}

Date Today() {
    return DateOnly(Now());
}

float Timer() {
    // In single precision the last instants of a day would round up to 86400.
    float seconds = static_cast<float>(Now().TimeOfDay() * SecondsPerDay);
    // The replacement is the largest float below 86400, 86399.9921875, which keeps the result
    // under a full day.
    return seconds < 86400.0f ? seconds : std::nextafter(86400.0f, 0.0f);
}

std::string Format(Date d, std::string_view pattern, FirstDayOfWeek firstDayOfWeek,
                   FirstWeekOfYear firstWeekOfYear) {
    // The initializers follow the order of the members and run in that order, so an invalid date
    // is reported before a bad week option. The empty ymd is filled in right after and must be set
    // before FormatInto runs.
    FormatContext c{Split(d),
                    {},
                    CheckedFirstDay(firstDayOfWeek),
                    CheckedFirstWeek(firstWeekOfYear),
                    HasAmPm(pattern),
                    pattern};
    c.ymd = year_month_day(c.split.day);
    std::string out;
    out.reserve(pattern.size() + 8);
    FormatInto(out, c, pattern, true);
    return out;
}

std::string MonthName(int month, bool abbreviated) {
    // The stand-alone form fits here because no day stands next to the name.
    return locale::Current().StandAloneMonthName(month, abbreviated);
}

std::string WeekdayName(int weekday, bool abbreviated, FirstDayOfWeek firstDayOfWeek) {
    int firstDay = CheckedFirstDay(firstDayOfWeek);
    if (weekday < 1 || weekday > 7)
        Raise(ErrorNumber::InvalidProcedureCall, "weekday out of range");
    // Turns a position counted from firstDay into one counted from Sunday. With Monday first (2),
    // 1 becomes 2, Monday, and 7 wraps to 1, Sunday.
    return locale::Current().WeekdayName((weekday - 1 + firstDay - 1) % 7 + 1, abbreviated);
}

} // namespace tavelo::platform::dates
