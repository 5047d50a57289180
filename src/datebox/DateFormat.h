#pragma once
// The field list of a date box: a date pattern split into one record per token, each
// record either a date or time field (shown in a field box) or a piece of literal text
// (shown in a separator label). Parsing never fails: whatever is not a known token is
// literal text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::datebox {

// Indexes the six components of a date.
enum DatePart : std::int32_t { Year = 0, Month = 1, Day = 2, Hour = 3, Minute = 4, Second = 5 };
inline constexpr int DatePartCount = 6;

inline constexpr bool IsTimePart(std::int32_t part) noexcept {
    return part == Hour || part == Minute || part == Second;
}

// The fixed range and date-add interval of one component.
struct PartRange {
    std::int32_t Min;
    std::int32_t Max;
    std::string_view Interval;
};

// Year stops at 9980 so that stepping near the top of the calendar keeps room to move.
inline constexpr PartRange PartRanges[DatePartCount] = {
    {100, 9980, "yyyy"}, {1, 12, "m"}, {1, 31, "d"}, {0, 23, "h"}, {0, 59, "n"}, {0, 59, "s"},
};

struct FieldInfo {
    bool IsLiteral = false;
    std::int32_t Width = -1;  // measured width in the control's scale units; -1 unmeasured
    std::string Format;       // field: pattern to format it with; literal: the text shown
    std::int32_t Digits = -1; // digit positions of an editable numeric field, else -1
    bool Editable = false;
    std::int32_t Part = -1;    // the DatePart shown, -1 for a literal
    std::int32_t Step = 1;     // multiplier of SmallChange/LargeChange when stepped
    std::int32_t Control = -1; // txtData or lblSeparator element showing it; -1 until created

    friend bool operator==(const FieldInfo&, const FieldInfo&) = default;
};

// Protects an escaped letter while the named formats are expanded.
inline constexpr std::string_view FormatMarker = "@#°ç*§";

// The most records (field boxes and separator labels together) a DateBox pattern may make.
// Every record is a constituent control, so a longer pattern is refused with error 380
// (invalid property value) and changes nothing.
inline constexpr std::size_t MaxFormatFields = 256;

// The records of a pattern, in pattern order. The pattern is lower-cased first, so literal
// letters show in lower case; "c", "ddddd", "dddddd" and "ttttt" are expanded; "&x" is the
// letter x and "&&" an ampersand.
std::vector<FieldInfo> ParseFormat(std::string_view pattern);

// ParseFormat for a DateBox: a pattern of more than MaxFormatFields records raises
// RuntimeError 380 naming the count and the limit.
std::vector<FieldInfo> ParseFormatChecked(std::string_view pattern);

// Appends the record of one token to fields.
void AddFormatToken(std::vector<FieldInfo>& fields, std::string_view token);

} // namespace tavelo::datebox
