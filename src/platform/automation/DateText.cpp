// Dates to and from text with the user's regional settings.
#include "platform/automation/AsciiText.h"
#include "platform/automation/Clock.h"
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace tavelo::platform::automation {

namespace {

using namespace std::chrono;

using ascii::EqualsNoCase;
using ascii::IsDigit;
using ascii::IsLetter;

// One piece of a date text. Separators are not kept: only the ':' that joins time fields
// matters, and it is recorded on the number before it.
struct Token {
    enum Kind { Number, MonthName, Am, Pm, Weekday } kind;
    int value = 0;  // the number, or the month 1..12
    int digits = 0; // digit count of a number
    bool beforeColon = false;
    bool afterColon = false;
    bool hasFraction = false; // its decimal part rounds it up (seconds only)
};

// A word of the text: a month name (full or abbreviated, with or without a trailing full
// stop), an AM/PM marker, or a weekday name (ignored). Anything else makes the text no date.
std::optional<Token> ReadWord(std::string_view word, const locale::RegionalSettings& rs) {
    if (!word.empty() && word.back() == '.') word.remove_suffix(1);
    for (int m = 1; m <= 12; ++m) {
        for (bool abbreviated : {false, true}) {
            for (std::string_view name :
                 {rs.MonthName(m, abbreviated), rs.StandAloneMonthName(m, abbreviated)}) {
                if (!name.empty() && name.back() == '.') name.remove_suffix(1);
                if (!name.empty() && EqualsNoCase(word, name)) return Token{Token::MonthName, m};
            }
        }
    }
    if (EqualsNoCase(word, rs.AmText()) || EqualsNoCase(word, "am") || EqualsNoCase(word, "a"))
        return Token{Token::Am};
    if (EqualsNoCase(word, rs.PmText()) || EqualsNoCase(word, "pm") || EqualsNoCase(word, "p"))
        return Token{Token::Pm};
    for (int w = 1; w <= 7; ++w)
        for (bool abbreviated : {false, true})
            if (EqualsNoCase(word, rs.WeekdayName(w, abbreviated)))
                return Token{Token::Weekday}; // read and ignored: "Friday, 5 March 2004"
    return std::nullopt;
}

constexpr size_t MaxTokens = 12;

std::optional<std::vector<Token>> Tokenize(std::string_view s, const locale::RegionalSettings& rs) {
    std::vector<Token> tokens;
    size_t i = 0;
    bool pendingColon = false;
    while (i < s.size()) {
        char c = s[i];
        if (IsDigit(c)) {
            size_t j = i;
            long long n = 0;
            while (j < s.size() && IsDigit(s[j])) {
                if (n < 100000) n = n * 10 + (s[j] - '0');
                ++j;
            }
            if (j - i > 5) return std::nullopt; // no field of a date has more digits
            Token t{Token::Number, static_cast<int>(n), static_cast<int>(j - i)};
            t.afterColon = pendingColon;
            pendingColon = false;
            tokens.push_back(t);
            i = j;
        } else if (c == ':') {
            if (tokens.empty() || tokens.back().kind != Token::Number || pendingColon)
                return std::nullopt;
            tokens.back().beforeColon = true;
            pendingColon = true;
            ++i;
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || c == ' ' || c == '\t') {
            if (pendingColon) return std::nullopt;
            // A decimal part of the seconds ("12:30:15.5") is read and dropped by rounding.
            if (c == '.' && !tokens.empty() && tokens.back().afterColon && i + 1 < s.size() &&
                IsDigit(s[i + 1])) {
                size_t j = i + 1;
                int firstDigit = s[j] - '0';
                while (j < s.size() && IsDigit(s[j]))
                    ++j;
                tokens.back().hasFraction = firstDigit >= 5;
                i = j;
                continue;
            }
            ++i;
        } else if (IsLetter(c) || static_cast<unsigned char>(c) >= 0x80) {
            size_t j = i;
            while (j < s.size() && (IsLetter(s[j]) || static_cast<unsigned char>(s[j]) >= 0x80))
                ++j;
            if (j < s.size() && s[j] == '.') ++j;
            if (pendingColon) return std::nullopt;
            std::optional<Token> word = ReadWord(s.substr(i, j - i), rs);
            if (!word) return std::nullopt;
            if (word->kind != Token::Weekday) tokens.push_back(*word);
            i = j;
        } else {
            return std::nullopt;
        }
        if (tokens.size() > MaxTokens) return std::nullopt;
    }
    if (pendingColon) return std::nullopt;
    return tokens;
}

int WindowYear(const Token& t) {
    if (t.digits <= 2) return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

std::optional<year_month_day> MakeDay(int y, int m, int d) {
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    year_month_day ymd{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
    if (!ymd.ok()) return std::nullopt;
    return ymd;
}

// The day from the numbers (and at most one month name) in the order of the locale. Where
// the locale's order gives no valid date, day and month swap (13/5 is the 13th of May
// whatever the order), as people write either.
std::optional<year_month_day> ReadDay(const std::vector<Token>& parts, locale::DateOrder order) {
    // Only a text without a year asks the clock.
    auto currentYear = [] { return static_cast<int>(Now().YearMonthDay().year()); };
    std::vector<Token> numbers;
    std::optional<int> monthName;
    for (const Token& t : parts) {
        if (t.kind == Token::MonthName) {
            if (monthName) return std::nullopt;
            monthName = t.value;
        } else {
            numbers.push_back(t);
        }
    }
    if (monthName) {
        if (numbers.size() == 1) {
            const Token& n = numbers[0];
            if (n.digits >= 3 || n.value > 31) return MakeDay(WindowYear(n), *monthName, 1);
            return MakeDay(currentYear(), *monthName, n.value);
        }
        if (numbers.size() != 2) return std::nullopt;
        const Token& a = numbers[0];
        const Token& b = numbers[1];
        if (a.digits >= 3 || a.value > 31) return MakeDay(WindowYear(a), *monthName, b.value);
        return MakeDay(WindowYear(b), *monthName, a.value);
    }
    if (numbers.size() == 2) {
        const Token& a = numbers[0];
        const Token& b = numbers[1];
        // A month and a year ("3/2004"), or a day and a month of this year.
        if (b.digits >= 3 || (b.value > 31 && a.value <= 12))
            return MakeDay(WindowYear(b), a.value, 1);
        if (a.digits >= 3) return MakeDay(WindowYear(a), b.value, 1);
        int d = a.value, m = b.value;
        if (order == locale::DateOrder::MonthDayYear) std::swap(d, m);
        if (auto ymd = MakeDay(currentYear(), m, d)) return ymd;
        return MakeDay(currentYear(), d, m);
    }
    if (numbers.size() != 3) return std::nullopt;
    const Token& a = numbers[0];
    const Token& b = numbers[1];
    const Token& c = numbers[2];
    if (a.digits >= 3 || a.value > 31 || order == locale::DateOrder::YearMonthDay)
        return MakeDay(WindowYear(a), b.value, c.value);
    int y = WindowYear(c);
    int d = a.value, m = b.value;
    if (order == locale::DateOrder::MonthDayYear) std::swap(d, m);
    if (auto ymd = MakeDay(y, m, d)) return ymd;
    return MakeDay(y, d, m);
}

// h[:mm[:ss]] with an optional AM/PM marker, as seconds since midnight.
std::optional<int> ReadTime(const std::vector<Token>& parts) {
    std::vector<Token> numbers;
    int half = 0; // 1 AM, 2 PM
    for (const Token& t : parts) {
        if (t.kind == Token::Am || t.kind == Token::Pm) {
            if (half != 0) return std::nullopt;
            half = t.kind == Token::Am ? 1 : 2;
        } else if (t.kind == Token::Number) {
            if (half != 0) return std::nullopt; // the marker comes last
            numbers.push_back(t);
        } else {
            return std::nullopt;
        }
    }
    if (numbers.empty() || numbers.size() > 3) return std::nullopt;
    int h = numbers[0].value;
    int m = numbers.size() > 1 ? numbers[1].value : 0;
    int sec = numbers.size() > 2 ? numbers[2].value : 0;
    if (numbers.size() == 1 && half == 0) return std::nullopt; // a lone number is no time
    if (half != 0) {
        if (h < 1 || h > 12) return std::nullopt;
        h = (h % 12) + (half == 2 ? 12 : 0);
    }
    if (h > 23 || m > 59 || sec > 59) return std::nullopt;
    int total = h * 3600 + m * 60 + sec;
    if (numbers.size() > 2 && numbers[2].hasFraction) ++total;
    return total;
}

std::optional<Date> Recognise(std::string_view text) {
    const locale::RegionalSettings& rs = locale::Current();
    auto tokens = Tokenize(text, rs);
    if (!tokens || tokens->empty()) return std::nullopt;

    // The time is the run of numbers joined by ':' plus a following AM/PM marker; a number
    // with a marker right after it ("5 PM") is a time too.
    size_t timeBegin = tokens->size(), timeEnd = tokens->size();
    for (size_t k = 0; k < tokens->size(); ++k) {
        const Token& t = (*tokens)[k];
        bool marker = k + 1 < tokens->size() &&
                      ((*tokens)[k + 1].kind == Token::Am || (*tokens)[k + 1].kind == Token::Pm);
        if (t.kind == Token::Number && (t.beforeColon || marker)) {
            timeBegin = k;
            timeEnd = k + 1;
            while (timeEnd < tokens->size() && (*tokens)[timeEnd].afterColon)
                ++timeEnd;
            if (timeEnd < tokens->size() &&
                ((*tokens)[timeEnd].kind == Token::Am || (*tokens)[timeEnd].kind == Token::Pm))
                ++timeEnd;
            break;
        }
    }
    std::vector<Token> dateParts, timeParts;
    for (size_t k = 0; k < tokens->size(); ++k) {
        const Token& t = (*tokens)[k];
        if (k >= timeBegin && k < timeEnd)
            timeParts.push_back(t);
        else if (t.kind == Token::Am || t.kind == Token::Pm || t.afterColon)
            return std::nullopt;
        else
            dateParts.push_back(t);
    }
    double fraction = 0.0;
    if (!timeParts.empty()) {
        auto seconds = ReadTime(timeParts);
        if (!seconds) return std::nullopt;
        if (*seconds >= 86400) return std::nullopt;
        fraction = *seconds / 86400.0;
    }
    if (dateParts.empty()) {
        if (timeParts.empty()) return std::nullopt;
        return Date(fraction);
    }
    auto ymd = ReadDay(dateParts, rs.Order());
    if (!ymd) return std::nullopt;
    return Date::FromYearMonthDay(*ymd, fraction);
}

std::string TwoDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

} // namespace

Date CDate(std::string_view text) {
    if (auto date = Recognise(text)) return *date;
    Raise(ErrorNumber::TypeMismatch, "not a date");
}

bool IsDate(std::string_view text) noexcept {
    try {
        return Recognise(text).has_value();
    } catch (...) {
        return false;
    }
}

std::string CStr(Date d) {
    if (!d.IsValid()) Raise(ErrorNumber::InvalidProcedureCall, "date out of range");
    const locale::RegionalSettings& rs = locale::Current();
    // Seconds rounded to the nearest (halves to even), carrying into the next day.
    double fraction = d.TimeOfDay();
    double rounded = Round(fraction * 86400.0);
    sys_days day = d.Day();
    int seconds = static_cast<int>(rounded);
    if (seconds >= 86400) {
        day += days(1);
        seconds -= 86400;
    }
    // A time alone (the day 30 December 1899) is written without its day.
    bool hasDate = day != Date().Day();
    std::string out;
    if (hasDate) {
        year_month_day ymd{day};
        int y = static_cast<int>(ymd.year());
        int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        int dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
        char year[8];
        std::snprintf(year, sizeof year, "%04d", y);
        const std::string& sep = rs.DateSeparator();
        switch (rs.Order()) {
        case locale::DateOrder::DayMonthYear:
            out = TwoDigits(dd) + sep + TwoDigits(m) + sep + year;
            break;
        case locale::DateOrder::MonthDayYear:
            out = std::to_string(m) + sep + std::to_string(dd) + sep + year;
            break;
        case locale::DateOrder::YearMonthDay:
            out = std::string(year) + sep + TwoDigits(m) + sep + TwoDigits(dd);
            break;
        }
    }
    if (seconds != 0 || !hasDate) {
        if (!out.empty()) out += ' ';
        int h = seconds / 3600, n = seconds / 60 % 60, s = seconds % 60;
        bool twelveHour = rs.LongTimeFormat().find("AM/PM") != std::string::npos;
        if (twelveHour) {
            int h12 = h % 12 == 0 ? 12 : h % 12;
            out += std::to_string(h12) + ":" + TwoDigits(n) + ":" + TwoDigits(s) + " " +
                   (h < 12 ? rs.AmText() : rs.PmText());
        } else {
            out += TwoDigits(h) + ":" + TwoDigits(n) + ":" + TwoDigits(s);
        }
    }
    return out;
}

} // namespace tavelo::platform::automation
