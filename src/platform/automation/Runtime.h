#pragma once
// The runtime's numeric rules and text/number conversions. Rounding to a whole number sends
// halves to the even neighbour; Int rounds down; Fix and integer division truncate toward
// zero. Conversions from text honour the current regional settings (decimal and grouping
// separators, the order of day, month and year); Val does not (full stop only). Errors are
// RuntimeError: 5 bad argument, 6 overflow, 11 division by zero, 13 type mismatch.
#include "platform/automation/Date.h"
#include "platform/automation/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavelo::platform::automation {

// Round(x) to a whole number, halves to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2).
// With digits > 0, rounds to that many decimals the same way; digits < 0 raises 5.
double Round(double x, int digits = 0);
// The largest whole number not above x (Int(-1.5) = -2).
double Int(double x) noexcept;
// x truncated toward zero (Fix(-1.5) = -1).
double Fix(double x) noexcept;

// The runtime's "\" and Mod on 32-bit integers: truncating toward zero, the remainder
// takes the sign of the dividend. 11 when b = 0; 6 for INT32_MIN \ -1.
std::int32_t IntDiv(std::int32_t a, std::int32_t b);
std::int32_t Mod(std::int32_t a, std::int32_t b);
// The operand forms: both sides are first rounded to 32-bit integers (CLng), as the
// runtime does for "\" and Mod on floating-point values.
std::int32_t IntDiv(double a, double b);
std::int32_t Mod(double a, double b);

// The number at the start of a text: leading blanks (space, tab, CR, LF) skipped, then an
// optional sign, digits with an optional full stop and fraction, an optional exponent
// (E or D). Reading stops at the first character that cannot continue the number, a blank
// included ("1 2" -> 1, "12abc" -> 12, "5_" -> 5); no digits give 0 ("_5" -> 0, "" -> 0).
// "&H1F" and "&O17" read hexadecimal and octal. Raises only 6, for a number beyond the
// double range ("1E400"), so no infinity ever leaves it.
double Val(std::string_view text);

// Locale-aware conversions from text. Empty or non-numeric text raises 13; a number
// outside the target type raises 6. Surrounding blanks are allowed, grouping separators
// are ignored between digits, the locale's decimal separator marks the fraction; a
// leading or trailing sign and "&H" hexadecimal are accepted.
double CDbl(std::string_view text);
float CSng(std::string_view text);
std::int16_t CInt(std::string_view text); // halves to even: "12,5" -> 12, "13,5" -> 14 (it_IT)
std::int32_t CLng(std::string_view text);
bool CBool(std::string_view text); // "True"/"False" (any case) or a number (<> 0)
bool IsNumeric(std::string_view text) noexcept;

// Numeric conversions between the runtime's types.
std::int16_t CInt(double x); // halves to even; 6 outside -32768..32767 (and for NaN)
std::int32_t CLng(double x); // halves to even; 6 outside 32-bit (and for NaN)
float CSng(double x);        // 6 when |x| exceeds the single range

// Date recognition from text with the user's regional settings: a date in the locale's
// day/month/year order with "/", "-", "." or blanks between the numbers, month names
// (full or abbreviated, any case) in place of the month, a four-digit year first (ISO
// order), an optional time "h:mm[:ss]" with optional AM/PM, or a time alone. Two-digit
// years follow the window 0-29 -> 2000-2029, 30-99 -> 1930-1999. Text that is no date
// raises 13; a date outside 1 January 100 .. 31 December 9999 raises 13 as well.
Date CDate(std::string_view text);
bool IsDate(std::string_view text) noexcept;
// Variant forms: numbers convert as serial values (outside the valid range: 6), Date as
// is, text through recognition, anything else 13.
Date CDate(const Variant& v);
bool IsDate(const Variant& v) noexcept;
bool IsNumeric(const Variant& v) noexcept;
// Plain text picks the text forms above, not the Variant ones.
inline Date CDate(const char* text) {
    return CDate(std::string_view(text));
}
inline Date CDate(const std::string& text) {
    return CDate(std::string_view(text));
}
inline bool IsDate(const char* text) noexcept {
    return IsDate(std::string_view(text));
}
inline bool IsDate(const std::string& text) noexcept {
    return IsDate(std::string_view(text));
}
inline bool IsNumeric(const char* text) noexcept {
    return IsNumeric(std::string_view(text));
}
inline bool IsNumeric(const std::string& text) noexcept {
    return IsNumeric(std::string_view(text));
}

// Text of a number or date as CStr writes it: the shortest form that reads back to the
// same value (at most 15 significant digits for Double, 7 for Single), the locale's
// decimal separator, no grouping, exponent form "1E+20" for large magnitudes.
std::string CStr(double x);
std::string CStr(float x);
std::string CStr(std::int32_t x);
std::string CStr(bool b); // "True" / "False"
// A date as the short date (locale order, "/" between, four-digit year) and, when it has
// a time of day, " h:nn:ss"; a time alone (day 30 Dec 1899) gives only the time.
std::string CStr(Date d);
std::string CStr(const Variant& v);

// Characters of a text by 1-based position, as the runtime's Mid/Left/Right: positions past
// the end give "", a start below 1 or a negative length raises 5. Counts bytes of UTF-8.
std::string Mid(std::string_view text, std::int64_t start);
std::string Mid(std::string_view text, std::int64_t start, std::int64_t length);
std::string Left(std::string_view text, std::int64_t length);
std::string Right(std::string_view text, std::int64_t length);

} // namespace tavelo::platform::automation
