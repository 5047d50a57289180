// Text from the desktop's text input, any bytes: every character typed is one code-page byte
// that stands for printable text, and never more characters than the input had bytes.
#include "platform/gdi/CodePage.h"
#include "platform/ui/Input.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace ui = tavelo::platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ui::InputEvent> out;
    ui::AppendTypedCharacters(text, ui::vbShiftMask, out);
    if (out.size() > size) std::abort();
    for (const auto& e : out) {
        if (e.kind != ui::InputEvent::Kind::Char || e.shift != ui::vbShiftMask) std::abort();
        if (e.key < 0x20 || e.key > 0xFF) std::abort();
        const char32_t cp =
            tavelo::platform::gdi::SystemCodePageToUnicode(static_cast<unsigned char>(e.key));
        if (cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) std::abort();
    }
    return 0;
}
