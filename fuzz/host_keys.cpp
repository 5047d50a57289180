// Key sequences from test scripts: either strokes that each name a key or a character, or a
// KeySequenceError whose position lies inside the text (or just past its end).
#include "host/KeySequence.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        for (const tavelo::host::KeyStroke& s : tavelo::host::ParseKeySequence(text)) {
            if (s.virtualKey < 0 || s.virtualKey > 255 || s.shift < 0 || s.shift > 7) std::abort();
            if (s.virtualKey == 0 && s.shift != 0) std::abort(); // characters carry no shift
        }
    } catch (const tavelo::host::KeySequenceError& e) {
        if (e.Position() < 1 || e.Position() > size + 1) std::abort();
    }
    return 0;
}
