#include "platform/automation/Date.h"

namespace tavelo::platform::automation {

namespace {
// 30 December 1899 counted from the sys_days epoch (1 January 1970).
constexpr int EpochOffset = -25569;
// Far outside the valid range but well inside int: keeps conversions defined for any input.
constexpr double DayClamp = 100000000.0;
} // namespace

Date Date::FromSerial(double serial) noexcept {
    double day = std::floor(serial);
    return FromDayAndTime(day, serial - day);
}

std::chrono::sys_days Date::Day() const noexcept {
    double day = DayNumber();
    if (!(day > -DayClamp)) day = -DayClamp; // also catches NaN
    if (day > DayClamp) day = DayClamp;
    return std::chrono::sys_days(std::chrono::days(static_cast<int>(day) + EpochOffset));
}

Date Date::FromDays(std::chrono::sys_days day, double timeOfDay) noexcept {
    double number = static_cast<double>(day.time_since_epoch().count() - EpochOffset);
    return FromDayAndTime(number, timeOfDay);
}

bool Date::IsValid() const noexcept {
    double serial = Serial();
    return serial >= MinValue && serial < MaxValue + 1.0;
}

} // namespace tavelo::platform::automation
