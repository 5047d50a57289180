// Input as data: injected events join the queue; a key down also queues the character it types.
#include "platform/ui/Input.h"

#include "platform/gdi/CodePage.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowSystemState.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cctype>
#include <unordered_map>

namespace tavelo::platform::ui {

namespace {

// The character a key types with the given shift state, 0 for none (US keyboard layout).
int CharacterOf(int vk, int shift) {
    // Ctrl and Alt outrank Shift, so a chord gives a control character or nothing, not text:
    // Ctrl+Shift+C gives 3, just as Ctrl+C does.
    if (shift & (vbCtrlMask | vbAltMask)) return ControlCharacterOf(vk, shift);
    const bool shifted = (shift & vbShiftMask) != 0;
    if (vk >= 'A' && vk <= 'Z') return shifted ? vk : vk - 'A' + 'a';
    // The string lists the shifted digits in key order from 0, so Shift+2 takes index 2, "@".
    if (vk >= '0' && vk <= '9') return shifted ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
    if (vk == VK_SPACE) return ' ';
    // Enter, Backspace and Escape end here with or without Shift. Other keys, punctuation
    // included, give 0, and InjectKeyDown then queues no Char.
    return ControlCharacterOf(vk, shift);
}

InputEvent Event(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}

// The code-page byte of each Unicode character the code page has.
const std::unordered_map<char32_t, int>& CodePageBytes() {
    static const auto table = [] {
        std::unordered_map<char32_t, int> t;
        // emplace keeps the first entry for a key, so if two bytes map to one character, the lower
        // byte wins.
        for (int b = 0; b < 256; ++b)
            t.emplace(gdi::SystemCodePageToUnicode(static_cast<unsigned char>(b)), b);
        return t;
    }();
    return table;
}

} // namespace

int ControlCharacterOf(int vk, int shift) noexcept {
    // Tested before Ctrl, so Ctrl+Alt combinations give 0 as well.
    if (shift & vbAltMask) return 0;
    if (shift & vbCtrlMask) {
        if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
        return vk == VK_RETURN ? 10 : vk == VK_BACK ? 127 : 0;
    }
    switch (vk) {
    case VK_RETURN:
        return 13;
    case VK_BACK:
        return 8;
    case VK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

void InjectInput(const InputEvent& event) {
    WindowSystem::Get().PostInput(event);
}

void InjectKeyDown(int virtualKey, int shift, bool repeat) {
    InputEvent e = Event(InputEvent::Kind::KeyDown);
    e.key = virtualKey;
    e.shift = shift;
    e.repeat = repeat;
    InjectInput(e);
    // The Char follows its key down directly and carries the same shift state. An auto-repeat
    // queues another Char each time, as a held key does.
    if (const int ch = CharacterOf(virtualKey, shift)) {
        InputEvent c = Event(InputEvent::Kind::Char);
        c.key = ch;
        c.shift = shift;
        InjectInput(c);
    }
}

void InjectKeyUp(int virtualKey, int shift) {
    InputEvent e = Event(InputEvent::Kind::KeyUp);
    e.key = virtualKey;
    e.shift = shift;
    InjectInput(e);
}

void InjectKey(int virtualKey, int shift) {
    InjectKeyDown(virtualKey, shift);
    InjectKeyUp(virtualKey, shift);
}

void InjectChar(int character) {
    InputEvent c = Event(InputEvent::Kind::Char);
    // Only the low byte is kept: 0x141 is queued as 0x41.
    c.key = character & 0xFF;
    InjectInput(c);
}

void InjectText(std::string_view text) {
    for (const char raw : text) {
        // Going through unsigned char keeps bytes from 0x80 up in 128..255; a signed char would
        // make them negative.
        const int ch = static_cast<unsigned char>(raw);
        // A letter's virtual key is its upper-case code, so "a" is sent as key 0x41 without Shift
        // and CharacterOf turns it back into "a". Characters outside letters, digits and space
        // become a lone Char, with no key down or up.
        if (ch >= 'a' && ch <= 'z')
            InjectKey(ch - 'a' + 'A');
        else if (ch >= 'A' && ch <= 'Z')
            InjectKey(ch, vbShiftMask);
        else if (ch >= '0' && ch <= '9')
            InjectKey(ch);
        else if (ch == ' ')
            InjectKey(VK_SPACE);
        else
            InjectChar(ch);
    }
}

void AppendTypedCharacters(std::string_view utf8, int shift, std::vector<InputEvent>& out) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    // A letter followed by a combining accent types the accented letter.
    UErrorCode status = U_ZERO_ERROR;
    // Composing turns "e" plus U+0301 into the single U+00E9, which the byte table can look up. If
    // the normalizer is unavailable or fails, the text goes on as it came.
    if (const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        U_SUCCESS(status) && nfc) {
        icu::UnicodeString composed = nfc->normalize(text, status);
        if (U_SUCCESS(status)) text = composed;
    }
    const auto& bytes = CodePageBytes();
    // Steps by whole code points, so a surrogate pair is looked up once and not as two halves.
    for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const auto cp = static_cast<char32_t>(text.char32At(i));
        // U+FFFD is what fromUTF8 puts in place of malformed bytes. The table covers all 256
        // bytes, control codes included, so these have to be dropped before the lookup.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xFFFD) continue; // not typed text
        const auto it = bytes.find(cp);
        if (it == bytes.end()) continue;
        InputEvent c = Event(InputEvent::Kind::Char);
        c.key = it->second;
        c.shift = shift;
        out.push_back(c);
    }
}

static void Mouse(InputEvent::Kind kind, int button, int x, int y, int shift) {
    InputEvent e = Event(kind);
    e.button = button;
    e.x = x;
    e.y = y;
    e.shift = shift;
    InjectInput(e);
}

void InjectMouseMove(int x, int y, int shift) {
    Mouse(InputEvent::Kind::MouseMove, 0, x, y, shift);
}
void InjectMouseDown(int button, int x, int y, int shift) {
    Mouse(InputEvent::Kind::MouseDown, button, x, y, shift);
}
void InjectMouseUp(int button, int x, int y, int shift) {
    Mouse(InputEvent::Kind::MouseUp, button, x, y, shift);
}
void InjectMouseWheel(int delta, int x, int y, int shift) {
    // Built apart from Mouse because a wheel event carries a delta and no button.
    InputEvent e = Event(InputEvent::Kind::MouseWheel);
    e.wheel = delta;
    e.x = x;
    e.y = y;
    e.shift = shift;
    InjectInput(e);
}
void InjectClick(int button, int x, int y, int shift) {
    // The move is queued ahead of the press, so the pointer has already reached the point when the
    // press is routed.
    InjectMouseMove(x, y, shift);
    InjectMouseDown(button, x, y, shift);
    InjectMouseUp(button, x, y, shift);
}

void AdvanceClock(std::uint32_t milliseconds) {
    WindowSystem::Get().AdvanceClock(milliseconds);
}

} // namespace tavelo::platform::ui
