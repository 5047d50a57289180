#include "platform/automation/Runtime.h"

#include "platform/automation/AsciiText.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tavelo::platform::automation {

namespace {

using ascii::IsBlank;
using ascii::IsDigit;

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (lower -3, difference 0.5)
// gives -2. NaN and infinities fail both comparisons and come out unchanged in kind, so callers
// can test the result.
double RoundHalfEven(double x) {
    double lower = std::floor(x);
    double diff = x - lower;
    if (diff > 0.5) return lower + 1.0;
    if (diff < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// A decimal number gathered into plain ASCII ("-123.45e6") so that from_chars, which is
// exact and locale-free, does the conversion. The scanners below fill it.
struct Digits {
    bool negative = false;
    std::string mantissa; // digits with at most one '.', leading zeros kept
    long long exponent = 0;
    bool hasDigit = false;
};

// The decimal exponent just above the leading significant digit (1 for "5", -1 for
// "0.05"), to tell an overflow from an underflow.
long long LeadingExponent(const Digits& d) {
    // The position is counted from the point: "5" has point 1 and k 0, giving 1; "0.05" has point
    // 1 and k 3, giving -(3 - 1 - 1) = -1. The written exponent is then added.
    size_t point = d.mantissa.find('.');
    if (point == std::string::npos) point = d.mantissa.size();
    for (size_t k = 0; k < d.mantissa.size(); ++k) {
        char c = d.mantissa[k];
        if (c == '.' || c == '0') continue;
        long long position =
            k < point ? static_cast<long long>(point - k) : -static_cast<long long>(k - point - 1);
        return position + d.exponent;
    }
    return 0;
}

double ToDouble(const Digits& d) {
    std::string text;
    text.reserve(d.mantissa.size() + 24);
    if (d.negative) text += '-';
    text += d.mantissa;
    if (d.exponent != 0) {
        text += 'e';
        text += std::to_string(d.exponent);
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports too large and too small with the same code, so the leading digit's
    // position decides: "1e400" gives 401 and raises, "1e-400" gives -399 and reads as zero.
    if (ec == std::errc::result_out_of_range) {
        if (LeadingExponent(d) > 0) Raise(ErrorNumber::Overflow);
        return 0.0; // too small for a Double: zero, as the runtime reads it
    }
    if (ec != std::errc() || !std::isfinite(value)) Raise(ErrorNumber::Overflow);
    return value;
}

// Saturating exponent digits: the value is only used to build the text for from_chars.
void AddExponentDigit(long long& e, char c) {
    // Once e has nine digits further ones are dropped, so it stays below 1000000000 and cannot
    // overflow however long the text is.
    if (e < 100000000) e = e * 10 + (c - '0');
}

// "&H…" / "&O…" as the runtime reads them: a value up to &HFFFF is a 16-bit one, up to
// &HFFFFFFFF a 32-bit one, both signed (so "&HFFFF" is -1). Returns the characters used, 0 when
// none.
size_t ScanRadix(std::string_view s, size_t i, double& value, bool& tooLong) {
    // Works on a prefix: scanning stops at the first character that is no digit of the radix, and
    // the caller decides whether leftover text matters. When tooLong is set, value is left
    // unassigned.
    if (i + 1 >= s.size() || s[i] != '&') return 0;
    char kind = s[i + 1];
    int radix = (kind == 'h' || kind == 'H') ? 16 : (kind == 'o' || kind == 'O') ? 8 : 0;
    if (radix == 0) return 0;
    size_t j = i + 2;
    std::uint64_t n = 0;
    tooLong = false;
    while (j < s.size()) {
        char c = s[j];
        int digit = IsDigit(c)               ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : 99;
        // Other characters map to 99, so one comparison ends the scan for them and for an 8 or 9
        // in octal.
        if (digit >= radix) break;
        if (n >> 40)
            tooLong = true; // keeps n bounded; such a value is refused anyway
        else
            n = n * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
        ++j;
    }
    // A bare "&H" is no number at all, so it counts as nothing used.
    if (j == i + 2) return 0;
    // The narrowing casts apply the sign: &H8000 becomes -32768, while &H10000 no longer fits 16
    // bits and stays 65536.
    if (n <= 0xFFFFu)
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(n));
    else if (n <= 0xFFFFFFFFull)
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    else
        tooLong = true;
    return j - i;
}

// The strict, locale-aware reading behind CDbl and friends: the whole text must be one
// number. Returns false for text that is not a number (the caller raises 13).
bool ParseLocaleNumber(std::string_view s, double& value) {
    const locale::RegionalSettings& rs = locale::Current();
    std::string_view dec = rs.DecimalSeparator();
    std::string_view grp = rs.GroupingSeparator();
    // A no-break space as the grouping mark is typed as a plain space.
    bool spaceGroups = grp == "\xC2\xA0" || grp == "\xE2\x80\xAF";

    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
    if (s.empty()) return false;

    Digits d;
    size_t i = 0;
    // Remembered so that a number carries one sign at most: "-5" and "5-" are read, "-5-" is
    // refused.
    bool leadingSign = s[i] == '+' || s[i] == '-';
    if (leadingSign) {
        d.negative = s[i] == '-';
        ++i;
        while (i < s.size() && IsBlank(s[i]))
            ++i;
    }
    bool tooLong = false;
    // Tried before the decimal scan, as '&' would end that scan at once. A minus applies after the
    // 16- or 32-bit reading, so "-&HFFFF" is 1.
    if (size_t used = ScanRadix(s, i, value, tooLong)) {
        if (i + used != s.size()) return false;
        if (tooLong) Raise(ErrorNumber::Overflow);
        if (d.negative) value = -value;
        return true;
    }
    bool inFraction = false;
    while (i < s.size()) {
        char c = s[i];
        if (IsDigit(c)) {
            d.mantissa += c;
            d.hasDigit = true;
            ++i;
        } else if (!inFraction && !dec.empty() && s.substr(i, dec.size()) == dec) {
            inFraction = true;
            d.mantissa += '.';
            i += dec.size();
        } else if (!inFraction && d.hasDigit && i + 1 < s.size() &&
                   ((!grp.empty() && s.substr(i, grp.size()) == grp) ||
                    (spaceGroups && c == ' '))) {
            // A grouping mark counts only between digits of the whole part.
            size_t len = (spaceGroups && c == ' ') ? 1 : grp.size();
            // A digit must follow the mark, so "1,000," fails. Group lengths are not checked: with
            // ',' as the mark, "1,23" reads as 123.
            if (i + len >= s.size() || !IsDigit(s[i + len])) return false;
            i += len;
        } else {
            break;
        }
    }
    if (!d.hasDigit) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        bool negativeExp = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExp = s[j++] == '-';
        // An exponent letter without digits makes the whole text invalid here, whereas Val ignores
        // it.
        if (j >= s.size() || !IsDigit(s[j])) return false;
        while (j < s.size() && IsDigit(s[j]))
            AddExponentDigit(d.exponent, s[j++]);
        if (negativeExp) d.exponent = -d.exponent;
        i = j;
    }
    if (i < s.size()) {
        // A trailing sign ("5-") is the last thing a number may carry.
        if (i + 1 == s.size() && (s[i] == '-' || s[i] == '+') && !leadingSign) {
            d.negative = s[i] == '-';
        } else {
            return false;
        }
    }
    value = ToDouble(d);
    return true;
}

// Lets snprintf round to the given count of significant digits, then lays those digits out again
// with the user's decimal separator, in fixed or exponent form.
std::string DecimalText(double x, int significant) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
    if (x == 0.0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, x);
    std::string_view text(buf);
    bool negative = text[0] == '-';
    if (negative) text.remove_prefix(1);
    size_t ePos = text.find('e');
    std::string digits;
    // Keeping digits alone also drops whatever decimal point the C library printed.
    for (char c : text.substr(0, ePos))
        if (IsDigit(c)) digits += c;
    // Read after the rounding, so a carry such as 9.99… to 10 is already in the exponent.
    int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const std::string& dec = locale::Current().DecimalSeparator();
    std::string out = negative ? "-" : "";
    // With 15 digits, 1E+15 switches to exponent form while 123456789012345 (exponent 14) stays
    // fixed. At the low end 0.0001 is fixed and 0.00001 becomes 1E-05.
    if (exponent >= significant || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) out += dec + digits.substr(1);
        char expBuf[16];
        std::snprintf(expBuf, sizeof expBuf, "E%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        out += expBuf;
    } else if (exponent < 0) {
        out += "0" + dec + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // Digits before the separator: 1234.5 has exponent 3, so four of "12345" go in front. For
        // 150 the digits are "15" and one stripped zero is put back.
        size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + dec + digits.substr(whole);
        }
    }
    return out;
}

} // namespace

double Round(double x, int digits) {
    if (digits < 0) Raise(ErrorNumber::InvalidProcedureCall, "negative digit count");
    if (!std::isfinite(x)) return x;
    if (digits == 0) return RoundHalfEven(x);
    // 10^22 is the largest power of ten a double holds exactly; beyond that the scale itself would
    // be inexact.
    if (digits > 22) return x;
    double scale = std::pow(10.0, digits);
    double scaled = x * scale;
    // A value whose scaled form overflows is far too large to have a fractional part, so it is
    // already rounded.
    if (!std::isfinite(scaled)) return x;
    // Round(0.125, 2) scales to 12.5, ties to 12 and returns 0.12.
    return RoundHalfEven(scaled) / scale;
}

// Int goes down and Fix goes toward zero: for -2.5 they give -3 and -2.
double Int(double x) noexcept {
    return std::floor(x);
}
double Fix(double x) noexcept {
    return std::trunc(x);
}

std::int32_t IntDiv(std::int32_t a, std::int32_t b) {
    if (b == 0) Raise(ErrorNumber::DivisionByZero);
    // The one quotient that does not fit 32 bits; in C++ the division would be undefined. Other
    // quotients truncate toward zero, so -7 by 2 is -3.
    if (a == std::numeric_limits<std::int32_t>::min() && b == -1) Raise(ErrorNumber::Overflow);
    return a / b;
}

std::int32_t Mod(std::int32_t a, std::int32_t b) {
    if (b == 0) Raise(ErrorNumber::DivisionByZero);
    if (b == -1) return 0; // also keeps INT32_MIN Mod -1 defined
    // The remainder takes the sign of the dividend: -7 Mod 3 is -1.
    return a % b;
}

// Operands are rounded before dividing, not the quotient after: 7.5 by 2.5 becomes 8 by 2, which
// is 4. A divisor of 0.4 rounds to 0 and raises DivisionByZero.
std::int32_t IntDiv(double a, double b) {
    return IntDiv(CLng(a), CLng(b));
}
std::int32_t Mod(double a, double b) {
    return Mod(CLng(a), CLng(b));
}

// Reads as far as the text makes a number and ignores the rest: "12abc" is 12 and "abc" is 0. The
// radix form is tried before the sign, so "-&H10" also gives 0.
double Val(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    double radixValue = 0.0;
    bool tooLong = false;
    if (ScanRadix(s, i, radixValue, tooLong)) {
        if (tooLong) Raise(ErrorNumber::Overflow);
        return radixValue;
    }
    Digits d;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
    bool inFraction = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (IsDigit(c)) {
            d.mantissa += c;
            d.hasDigit = true;
        } else if (c == '.' && !inFraction) {
            inFraction = true;
            d.mantissa += '.';
        } else {
            break;
        }
    }
    if (!d.hasDigit) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        bool negativeExp = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExp = s[j++] == '-';
        // The exponent counts only if it has digits; "5e+" is still 5.
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                AddExponentDigit(d.exponent, s[j++]);
            if (negativeExp) d.exponent = -d.exponent;
        }
    }
    double value = ToDouble(d);
    return value == 0.0 ? 0.0 : value; // no negative zero from "-0"
}

double CDbl(std::string_view text) {
    double value = 0.0;
    if (!ParseLocaleNumber(text, value)) Raise(ErrorNumber::TypeMismatch, "not a number");
    return value;
}

// The text overloads share CDbl's parsing and errors, then apply the target's own limits: "70000"
// passes CDbl but overflows in CInt.
float CSng(std::string_view text) {
    return CSng(CDbl(text));
}
std::int16_t CInt(std::string_view text) {
    return CInt(CDbl(text));
}
std::int32_t CLng(std::string_view text) {
    return CLng(CDbl(text));
}

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}
} // namespace

bool CBool(std::string_view text) {
    // The word comparisons need the blanks gone; ParseLocaleNumber would strip them itself. The
    // result is a view into the caller's text.
    std::string_view t = Trim(text);
    if (ascii::EqualsNoCase(t, "true")) return true;
    if (ascii::EqualsNoCase(t, "false")) return false;
    double value = 0.0;
    if (!ParseLocaleNumber(t, value)) Raise(ErrorNumber::TypeMismatch, "not a Boolean");
    return value != 0.0;
}

bool IsNumeric(std::string_view text) noexcept {
    try {
        double value = 0.0;
        return ParseLocaleNumber(text, value);
    } catch (const RuntimeError&) {
        return true; // a number, only too large for a Double
    }
}

std::int16_t CInt(double x) {
    double r = RoundHalfEven(x);
    // The range is tested after rounding: 32767.4 fits, 32767.5 rounds to 32768 and overflows. The
    // negated form also sends NaN to the error, since the cast would be undefined for it.
    if (!(r >= -32768.0 && r <= 32767.0)) Raise(ErrorNumber::Overflow);
    return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double x) {
    double r = RoundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(ErrorNumber::Overflow);
    return static_cast<std::int32_t>(r);
}

float CSng(double x) {
    if (std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
    // Infinities pass through; a finite value beyond FLT_MAX raises instead of turning into one.
    if (std::isfinite(x) && std::fabs(x) > static_cast<double>(FLT_MAX))
        Raise(ErrorNumber::Overflow);
    return static_cast<float>(x);
}

// Fifteen digits hide binary noise: 0.1 + 0.2 prints as 0.3. The float overload uses seven for the
// same reason, since 0.1f widens to 0.100000001….
std::string CStr(double x) {
    return DecimalText(x, 15);
}
std::string CStr(float x) {
    return DecimalText(static_cast<double>(x), 7);
}
std::string CStr(std::int32_t x) {
    return std::to_string(x);
}
// Fixed words in any locale, which CBool reads back.
std::string CStr(bool b) {
    return b ? "True" : "False";
}

std::string Mid(std::string_view text, std::int64_t start) {
    if (start < 1) Raise(ErrorNumber::InvalidProcedureCall, "start below 1");
    // Positions start at 1 and count chars. A start past the end gives an empty string, not an
    // error.
    if (static_cast<std::uint64_t>(start) > text.size()) return {};
    return std::string(text.substr(static_cast<size_t>(start - 1)));
}

std::string Mid(std::string_view text, std::int64_t start, std::int64_t length) {
    if (length < 0) Raise(ErrorNumber::InvalidProcedureCall, "negative length");
    // The checks on start are left to the two-argument form; a length beyond the rest is simply
    // not applied.
    std::string rest = Mid(text, start);
    if (static_cast<std::uint64_t>(length) < rest.size()) rest.resize(static_cast<size_t>(length));
    return rest;
}

std::string Left(std::string_view text, std::int64_t length) {
    if (length < 0) Raise(ErrorNumber::InvalidProcedureCall, "negative length");
    return std::string(text.substr(0, static_cast<std::uint64_t>(length) < text.size()
                                          ? static_cast<size_t>(length)
                                          : text.size()));
}

std::string Right(std::string_view text, std::int64_t length) {
    if (length < 0) Raise(ErrorNumber::InvalidProcedureCall, "negative length");
    // Clamped so that size() - n cannot wrap below zero: Right("abc", 5) returns "abc".
    size_t n = static_cast<std::uint64_t>(length) < text.size() ? static_cast<size_t>(length)
                                                                : text.size();
    return std::string(text.substr(text.size() - n));
}

} // namespace tavelo::platform::automation
