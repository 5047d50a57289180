/*
 * Reads month and weekday names, separators and date and time patterns for a locale from ICU, and
 * hands out the settings currently in force. ForLocale builds each set once and keeps it in a
 * cache whose entries are never removed, so references to them stay valid. Current resolves the
 * name from the override, then the environment, and publishes the result through an atomic
 * pointer. SetLocale changes the override and clears that pointer, which makes the next call to
 * Current resolve again.
 */
#include "platform/locale/Locale.h"

#include "platform/automation/RuntimeError.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace tavelo::platform::locale {

namespace {

std::string ToUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// ICU's "en-US", "it_IT.UTF-8@euro" and "it" all become a canonical "xx_YY" name.
std::string StripEncoding(std::string_view name) {
    // Only cuts: "it_IT.UTF-8@euro" becomes "it_IT", and a name with neither character is kept
    // whole. A hyphen as in "en-US" stays until createCanonical sees it.
    auto cut = name.find_first_of(".@");
    return std::string(name.substr(0, cut));
}

// Translates an ICU date/time pattern into this library's Format pattern syntax, so that
// the locale's own short/long forms can be formatted without asking ICU again.
std::string FromIcuPattern(const icu::UnicodeString& icuPattern, bool fourDigitYear) {
    // Works on UTF-8 bytes. Bytes of a multi-byte character match none of the ASCII cases below
    // and are copied as they are. "d MMMM y" comes out as "d mmmm yyyy".
    std::string pattern = ToUtf8(icuPattern);
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        char ch = pattern[i];
        if (ch == '\'') { // quoted literal; '' is a quote
            size_t j = i + 1;
            std::string literal;
            while (j < pattern.size()) {
                if (pattern[j] == '\'') {
                    if (j + 1 < pattern.size() && pattern[j + 1] == '\'') {
                        literal += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern[j++];
            }
            // The loop stopped at once on the closing quote, so the pair stands for one quote
            // character.
            if (j == i + 1) literal = "'"; // a lone '' pair
            for (char l : literal) {
                // Every byte is escaped, so quoted text cannot be taken for a field: 'de' becomes
                // \d\e.
                out += '\\';
                out += l;
            }
            i = j + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == ch)
            ++run;
        switch (ch) {
        case 'y':
        case 'Y':
        case 'u':
            // A single "y" in ICU means the full year, so only a run of exactly two can give "yy",
            // and only when fourDigitYear is false.
            out += (fourDigitYear || run != 2) ? "yyyy" : "yy";
            break;
        case 'M':
        case 'L':
            out += run >= 4 ? "mmmm" : run == 3 ? "mmm" : run == 2 ? "mm" : "m";
            break;
        case 'd':
            out += run >= 2 ? "dd" : "d";
            break;
        case 'E':
        case 'c':
        case 'e':
            out += run >= 4 ? "dddd" : "ddd";
            break;
        case 'h': // 12- and 24-hour clocks alike: an AM/PM field decides which is shown
        case 'K':
        case 'H':
        case 'k':
            out += run >= 2 ? "hh" : "h";
            break;
        // Minutes become "n", because "m" already stands for the month in the output.
        case 'm':
            out += run >= 2 ? "nn" : "n";
            break;
        case 's':
            out += run >= 2 ? "ss" : "s";
            break;
        case 'a':
        case 'b':
        case 'B':
            out += "AM/PM";
            break;
        // Era and zone fields produce nothing; separators they leave at the end are trimmed after
        // the loop.
        case 'G':
        case 'z':
        case 'Z':
        case 'v':
        case 'V':
        case 'O':
        case 'X':
        case 'x':
            break;
        default:
            // Letters that could be read as fields are escaped; everything else is literal.
            for (size_t k = 0; k < run; ++k) {
                unsigned char c = static_cast<unsigned char>(ch);
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || ch == '\\' || ch == '"')
                    out += '\\';
                out += ch;
            }
        }
        i += run;
    }
    // Drop blanks and commas left dangling by removed fields (era, zone).
    while (!out.empty() && (out.back() == ' ' || out.back() == ','))
        out.pop_back();
    return out;
}

// Guards both the cache and overrideName. It is not recursive, so it must be released before
// calling ForLocale.
std::mutex cacheMutex;
// Holding the settings by unique_ptr gives each a fixed address, which `current` and callers'
// references depend on.
std::map<std::string, std::unique_ptr<RegionalSettings>, std::less<>>& Cache() {
    static std::map<std::string, std::unique_ptr<RegionalSettings>, std::less<>> cache;
    return cache;
}
// Null means that the settings must be resolved on the next call to Current.
std::atomic<const RegionalSettings*> current{nullptr};
std::string overrideName; // guarded by cacheMutex

} // namespace

// The names, the number symbols and the patterns are read independently: if ICU fails on one,
// those members keep their initial values and the rest are still filled.
RegionalSettings::RegionalSettings(std::string_view localeName) {
    std::string requested = StripEncoding(localeName);
    icu::Locale loc = icu::Locale::createCanonical(requested.c_str());
    if (loc.isBogus()) loc = icu::Locale::getRoot();
    name_ = loc.getName();

    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(loc, status);
    if (U_SUCCESS(status)) {
        using Ctx = icu::DateFormatSymbols;
        int32_t count = 0;
        // Reads one name array; the count is only known after ICU's call returns.
        auto copy = [&](const icu::UnicodeString* names, std::string* dst, int want, int first) {
            // count is captured by reference, so each call sees the size of the array just
            // fetched. The copy stops at the shorter of want and what ICU supplied.
            for (int k = 0; k < want && first + k < count; ++k)
                dst[k] = ToUtf8(names[first + k]);
        };
        const icu::UnicodeString* names = symbols.getMonths(count, Ctx::FORMAT, Ctx::WIDE);
        copy(names, months_, 12, 0);
        names = symbols.getMonths(count, Ctx::FORMAT, Ctx::ABBREVIATED);
        copy(names, monthsShort_, 12, 0);
        // Some languages inflect a month name inside a date, so the stand-alone forms are kept
        // apart from the format ones.
        names = symbols.getMonths(count, Ctx::STANDALONE, Ctx::WIDE);
        copy(names, standAloneMonths_, 12, 0);
        names = symbols.getMonths(count, Ctx::STANDALONE, Ctx::ABBREVIATED);
        copy(names, standAloneMonthsShort_, 12, 0);
        // ICU's weekday arrays start at index 1 (Sunday).
        names = symbols.getWeekdays(count, Ctx::FORMAT, Ctx::WIDE);
        // Starting at 1 puts Sunday in weekdays_[0], so WeekdayName(1) is Sunday.
        copy(names, weekdays_, 7, 1);
        names = symbols.getWeekdays(count, Ctx::FORMAT, Ctx::ABBREVIATED);
        copy(names, weekdaysShort_, 7, 1);
        const icu::UnicodeString* ampm = symbols.getAmPmStrings(count);
        if (count >= 2) {
            am_ = ToUtf8(ampm[0]);
            pm_ = ToUtf8(ampm[1]);
        }
    }

    // ICU calls do nothing when handed a status that already holds a failure, so it is reset
    // before the next use.
    status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols numbers(loc, status);
    if (U_SUCCESS(status)) {
        decimal_ = ToUtf8(numbers.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        grouping_ = ToUtf8(numbers.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    }

    // Takes ownership of the format and deletes it. A null or non-SimpleDateFormat result gives an
    // empty pattern, which the checks below skip.
    auto patternOf = [&](icu::DateFormat* format) {
        icu::UnicodeString pattern;
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
        delete format;
        return pattern;
    };
    icu::UnicodeString shortPattern =
        patternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc));
    icu::UnicodeString longPattern =
        patternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, loc));
    icu::UnicodeString timePattern =
        patternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, loc));

    if (!shortPattern.isEmpty()) {
        // The order follows the position of the first letter of each field: "M/d/yy" has m = 0, d
        // = 2, y = 5 and falls through to month, day, year. If a field is missing, the initial
        // order stays.
        int32_t y = shortPattern.indexOf(u'y'), m = shortPattern.indexOf(u'M'),
                d = shortPattern.indexOf(u'd');
        if (y >= 0 && m >= 0 && d >= 0) {
            if (y < m && m < d)
                order_ = DateOrder::YearMonthDay;
            else if (d < m)
                order_ = DateOrder::DayMonthYear;
            else
                order_ = DateOrder::MonthDayYear;
        }
        // The separator is the first non-letter between the fields.
        for (int32_t i = 0; i < shortPattern.length(); ++i) {
            char16_t c = shortPattern.charAt(i);
            bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
            // Quotes and blanks are passed over, so "d. M. y" gives "." as the separator.
            if (!letter && c != u'\'' && c != u' ') {
                dateSeparator_ = ToUtf8(icu::UnicodeString(c));
                break;
            }
        }
        // Passing true widens a two-digit year: "M/d/yy" becomes "m/d/yyyy".
        shortDate_ = FromIcuPattern(shortPattern, true);
    }
    if (!longPattern.isEmpty()) longDate_ = FromIcuPattern(longPattern, true);
    if (!timePattern.isEmpty()) longTime_ = FromIcuPattern(timePattern, true);
}

// Months count from 1. The indexing relies on Raise not returning. The reference is to a member
// and lives as long as these settings.
const std::string& RegionalSettings::MonthName(int month, bool abbreviated) const {
    if (month < 1 || month > 12)
        automation::Raise(automation::ErrorNumber::InvalidProcedureCall, "month out of range");
    return abbreviated ? monthsShort_[month - 1] : months_[month - 1];
}

const std::string& RegionalSettings::StandAloneMonthName(int month, bool abbreviated) const {
    MonthName(month); // the same range check
    return abbreviated ? standAloneMonthsShort_[month - 1] : standAloneMonths_[month - 1];
}

const std::string& RegionalSettings::WeekdayName(int weekday, bool abbreviated) const {
    if (weekday < 1 || weekday > 7)
        automation::Raise(automation::ErrorNumber::InvalidProcedureCall, "weekday out of range");
    return abbreviated ? weekdaysShort_[weekday - 1] : weekdays_[weekday - 1];
}

// The first variable that is set and not empty decides alone. "C.UTF-8" is cut to "C" and gives
// "en_US" without looking at the later ones.
std::string EnvironmentLocaleName() {
    for (const char* var : {"TAVELO_LOCALE", "LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(var);
        if (value == nullptr || *value == '\0') continue;
        std::string name = StripEncoding(value);
        if (name.empty() || name == "C" || name == "POSIX") return "en_US";
        return name;
    }
    return "en_US";
}

const RegionalSettings& ForLocale(std::string_view localeName) {
    std::string key = StripEncoding(localeName);
    // The lock is held while the settings are built, so two threads asking for the same new name
    // cannot both construct it.
    std::lock_guard lock(cacheMutex);
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, std::make_unique<RegionalSettings>(key)).first;
    return *it->second;
}

const RegionalSettings& Current() {
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished settings, without taking the lock.
    if (const RegionalSettings* settings = current.load(std::memory_order_acquire))
        return *settings;
    std::string name;
    {
        std::lock_guard lock(cacheMutex);
        name = overrideName;
    }
    // An empty override means that none is set.
    if (name.empty()) name = EnvironmentLocaleName();
    const RegionalSettings& settings = ForLocale(name);
    current.store(&settings, std::memory_order_release);
    return settings;
}

// Returns a copy, since SetLocale may change the string once the lock is released.
std::string LocaleOverride() {
    std::lock_guard lock(cacheMutex);
    return overrideName;
}

// An empty name returns control to the environment. The override is written before the pointer is
// cleared, so a Current call that sees this null finds the new name. References obtained earlier
// keep describing the old locale.
void SetLocale(std::string_view localeName) {
    {
        std::lock_guard lock(cacheMutex);
        overrideName = StripEncoding(localeName);
    }
    current.store(nullptr, std::memory_order_release);
}

} // namespace tavelo::platform::locale
