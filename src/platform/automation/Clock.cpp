/*
 * Answers "now" from a replaceable provider and falls back to the system's local time when the
 * slot is empty. SetNowProvider and Now share the one process-wide slot held by Provider, so an
 * installed function serves later Now calls until it is exchanged again.
 */
#include "platform/automation/Clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace tavelo::platform::automation {

namespace {
NowProvider& Provider() {
    static NowProvider provider;
    return provider;
}

Date SystemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    if (millis < 0) millis += 1000;
    year_month_day day{year(local.tm_year + 1900), month(static_cast<unsigned>(local.tm_mon + 1)),
                       std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    // A leap second (tm_sec 60) still belongs to the same day.
    double fraction = (secondsOfDay + static_cast<double>(millis) / 1000.0) / 86400.0;
    // At 23:59:60 the sum reaches 86400 seconds, a fraction of 1.0 or more. FromYearMonthDay takes
    // a time in [0, 1), so it is held at the day's last millisecond.
    if (fraction >= 1.0) fraction = 86399.999 / 86400.0;
    return Date::FromYearMonthDay(day, fraction);
}
} // namespace

NowProvider SetNowProvider(NowProvider provider) {
    return std::exchange(Provider(), std::move(provider));
}

Date Now() {
    const NowProvider& provider = Provider();
    return provider ? provider() : SystemNow();
}

} // namespace tavelo::platform::automation
