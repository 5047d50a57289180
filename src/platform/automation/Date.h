#pragma once
// The automation date: a double counting days from 30 December 1899, with the time of day
// as the fraction. Before that day the fraction still means "time after midnight", so
// -1.25 is 29 December 1899 at 06:00 and plain double comparison does not follow the time
// axis there. This type keeps the raw double (what is stored and passed around) and offers
// the calendar day, the time of day and an ordering on the time axis. It never rejects a
// value: range checks (1 January 100 to 31 December 9999) belong to the operations that
// build dates.
#include <chrono>
#include <cmath>
#include <compare>

namespace tavelo::platform::automation {

class Date {
  public:
    // The limits of a valid date: 1 January 100 and 31 December 9999 (plus its time of day).
    static constexpr double MinValue = -657434.0;
    static constexpr double MaxValue = 2958465.0;

    constexpr Date() noexcept = default;
    constexpr explicit Date(double value) noexcept : value_(value) {}

    // The stored double, exactly as the runtime keeps it.
    constexpr double value() const noexcept { return value_; }
    constexpr bool IsEmpty() const noexcept { return value_ == 0.0; }

    // Whole days from 30 December 1899, the sign carried by the stored value (truncated).
    double DayNumber() const noexcept { return std::trunc(value_); }
    // Time of day as a fraction in [0, 1): |value - DayNumber()|.
    double TimeOfDay() const noexcept { return std::fabs(value_ - std::trunc(value_)); }

    // The position on a continuous time axis in days (DayNumber + TimeOfDay). Monotonic in
    // real time, so this is what every comparison of dates uses.
    double Serial() const noexcept { return DayNumber() + TimeOfDay(); }
    // The date at a position of the time axis (the inverse of Serial).
    static Date FromSerial(double serial) noexcept;

    // A day and a time of day (fraction in [0, 1)) composed into one date.
    static Date FromDayAndTime(double dayNumber, double timeOfDay) noexcept {
        return Date(dayNumber < 0 ? dayNumber - timeOfDay : dayNumber + timeOfDay);
    }

    // Calendar conversions. The day is exact for any finite value in the valid range.
    std::chrono::sys_days Day() const noexcept;
    std::chrono::year_month_day YearMonthDay() const noexcept { return {Day()}; }
    static Date FromDays(std::chrono::sys_days day, double timeOfDay = 0.0) noexcept;
    static Date FromYearMonthDay(std::chrono::year_month_day ymd, double timeOfDay = 0.0) noexcept {
        return FromDays(std::chrono::sys_days(ymd), timeOfDay);
    }

    // True inside 1 January 100 00:00 … 31 December 9999 23:59:59.999.
    bool IsValid() const noexcept;

    // Dates compare on the time axis (see Serial), never as raw doubles. -0.25 and 0.25
    // are the same moment (30 December 1899 06:00) and compare equal.
    friend bool operator==(Date a, Date b) noexcept { return a.Serial() == b.Serial(); }
    friend std::partial_ordering operator<=>(Date a, Date b) noexcept {
        return a.Serial() <=> b.Serial();
    }

  private:
    double value_ = 0.0;
};

// Spelled-out forms of the ordering: -1.25 (29 Dec 06:00) is before -1.5 (29 Dec 12:00).
inline bool IsBefore(Date a, Date b) noexcept {
    return a < b;
}
inline bool IsAfter(Date a, Date b) noexcept {
    return a > b;
}

} // namespace tavelo::platform::automation
