#pragma once
// The user's regional settings, read once per locale from ICU and cached: month and weekday
// names in the form a date format uses them (Italian: "novembre", "lun"), the decimal and
// grouping separators, and the order of day, month and year for recognising dates in text.
// The locale comes from LC_ALL, LC_TIME, LANG (C or POSIX means en_US), overridden by the
// TAVELO_LOCALE variable, overridden in code by SetLocale. An unknown name falls back to
// ICU's root data rather than failing. Settings objects live until the process ends, so a
// reference from Current() stays valid across SetLocale calls.
#include <string>
#include <string_view>

namespace tavelo::platform::locale {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

class RegionalSettings {
  public:
    // Reads everything from ICU for a locale name such as "it_IT" or "en-US".
    explicit RegionalSettings(std::string_view localeName);

    const std::string& Name() const noexcept { return name_; } // canonical, e.g. "it_IT"

    // month 1..12. The format form is the name as it stands next to a day ("5 marca" in
    // Polish); the stand-alone form names the month by itself ("marzec"). Many languages,
    // English and Italian among them, use one form for both.
    const std::string& MonthName(int month, bool abbreviated = false) const;
    const std::string& StandAloneMonthName(int month, bool abbreviated = false) const;
    // weekday 1 (Sunday) .. 7 (Saturday).
    const std::string& WeekdayName(int weekday, bool abbreviated = false) const;

    const std::string& DecimalSeparator() const noexcept { return decimal_; }
    const std::string& GroupingSeparator() const noexcept { return grouping_; }
    DateOrder Order() const noexcept { return order_; }
    // The separator of the locale's short numeric date ("/" for en_US and it_IT).
    const std::string& DateSeparator() const noexcept { return dateSeparator_; }
    // The locale's short date, long date and long time as Format patterns (short date with
    // a four-digit year: "m/d/yyyy" for en_US, "dd/mm/yyyy" for it_IT).
    const std::string& ShortDateFormat() const noexcept { return shortDate_; }
    const std::string& LongDateFormat() const noexcept { return longDate_; }
    const std::string& LongTimeFormat() const noexcept { return longTime_; }
    // AM/PM markers.
    const std::string& AmText() const noexcept { return am_; }
    const std::string& PmText() const noexcept { return pm_; }

  private:
    std::string name_;
    std::string months_[12], monthsShort_[12];
    std::string standAloneMonths_[12], standAloneMonthsShort_[12];
    std::string weekdays_[7], weekdaysShort_[7];
    std::string decimal_ = ".", grouping_ = ",", dateSeparator_ = "/";
    std::string shortDate_ = "m/d/yyyy", longDate_ = "dddd, mmmm d, yyyy";
    std::string longTime_ = "h:nn:ss AM/PM";
    std::string am_ = "AM", pm_ = "PM";
    DateOrder order_ = DateOrder::MonthDayYear;
};

// The settings in effect: the code override, else TAVELO_LOCALE, else the environment.
const RegionalSettings& Current();
// The locale name the environment asks for (TAVELO_LOCALE, LC_ALL, LC_TIME, LANG), with the
// encoding and modifier stripped ("it_IT.UTF-8@euro" -> "it_IT"), C/POSIX/empty -> "en_US".
std::string EnvironmentLocaleName();
// Overrides the environment (tests, the host's options). An empty name returns to the
// environment's choice.
void SetLocale(std::string_view localeName);
// The cached settings for a locale name (read from ICU on first use).
const RegionalSettings& ForLocale(std::string_view localeName);
// The override in effect ("" when the environment decides).
std::string LocaleOverride();

// Pins the locale for a scope (tests) and puts the previous override back afterwards.
class ScopedLocale {
  public:
    explicit ScopedLocale(std::string_view localeName) : previous_(LocaleOverride()) {
        SetLocale(localeName);
    }
    ~ScopedLocale() { SetLocale(previous_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

  private:
    std::string previous_;
};

} // namespace tavelo::platform::locale
