/*
 * Maps a runtime error number to its standard text; a number without a case of its own gets the
 * generic application-defined text, so the result is never null.
 */
#include "platform/automation/RuntimeError.h"

namespace tavelo::platform::automation {

const char* ErrorText(int number) noexcept {
    switch (number) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 380: return "Invalid property value";
    case 481: return "Invalid picture";
    default: return "Application-defined or object-defined error";
    }
}

} // namespace tavelo::platform::automation
