// Formatting with arbitrary patterns (a DateFormat property is outside input): any pattern
// formats, any date outside the valid range raises error 5, nothing else escapes.
#include "platform/automation/RuntimeError.h"
#include "platform/dates/Dates.h"
#include "platform/locale/Locale.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace tavelo::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    auto firstDay = static_cast<dates::FirstDayOfWeek>(data[8] % 9);          // 8 is invalid
    auto firstWeek = static_cast<dates::FirstWeekOfYear>((data[8] / 9) % 5); // 4 is invalid
    locale::SetLocale(data[9] & 1 ? "it_IT" : "en_US");
    std::string_view pattern(reinterpret_cast<const char*>(data + 10), size - 10);
    automation::Date d(value);
    bool argumentsValid = d.IsValid() && static_cast<int>(firstDay) <= 7 &&
                          static_cast<int>(firstWeek) <= 3;
    try {
        std::string text = dates::Format(d, pattern, firstDay, firstWeek);
        // Named forms expand a letter into a few dozen characters at most.
        if (!argumentsValid || text.size() > 64 * pattern.size() + 64) std::abort();
    } catch (const automation::RuntimeError& e) {
        if (argumentsValid || e.number() != 5) std::abort();
    }
    return 0;
}
