// Windows-1252, the system code page of the "A" text calls.
#include "platform/gdi/CodePage.h"

namespace tavelo::platform::gdi {
namespace {

// 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Each branch puts a length marker in the lead byte and six bits in every byte after it. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Only ASCII and 0xA0-0xFF keep their own number. The bytes 0x80-0x9F stand for the characters of
// kHigh, so U+2122, found at index 25, becomes 0x99, while U+0085 is not in the table and becomes
// a question mark.
char FromUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

char32_t SystemCodePageToUnicode(unsigned char byte) noexcept {
    // A zero entry falls through to the byte's own value, so 0x81 gives U+0081.
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
    return byte;
}

std::string SystemCodePageToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    // The cast to unsigned char comes first because a plain char may be signed, and a byte such as
    // 0xE9 would then widen to a huge code point.
    for (char ch : ansi)
        AppendUtf8(out, SystemCodePageToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8ToSystemCodePage(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        // The number of continuation bytes, from the lead byte's top bits. A continuation byte or
        // 0xF8 and above cannot start a character and gives -1.
        const int extra = b0 < 0x80         ? 0
                          : (b0 >> 5) == 6  ? 1
                          : (b0 >> 4) == 14 ? 2
                          : (b0 >> 3) == 30 ? 3
                                            : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size()) {
            out += extra == 0 ? static_cast<char>(b0) : '?';
            ++i;
            continue;
        }
        // The shifted mask keeps just the payload of the lead byte: five bits for one extra byte,
        // four for two, three for three.
        char32_t c = extra == 0 ? b0 : (b0 & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
        }
        // Only the lead byte is consumed, so the bytes after it are examined again as possible
        // starts: E2 41 42 becomes "?AB".
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += FromUnicode(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace tavelo::platform::gdi
