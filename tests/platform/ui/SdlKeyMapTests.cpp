// SDL key and text events as virtual keys, shift states and KeyAscii.
#if TAVELO_HAVE_SDL2
#include "platform/ui/SdlKeyMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace ui = tavelo::platform::ui;
namespace sdl = tavelo::platform::ui::sdl;

namespace {

// Every event a key press gives, as "D<vk>/<shift>", "U<vk>/<shift>", "C<char>/<shift>", "R" for
// a repeat, so one string says what happened and in which order.
std::string Describe(const std::vector<ui::InputEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        // The space goes in before every entry but the first, so no events give an empty string
        // and nothing trails at the end.
        if (!out.empty()) out += ' ';
        switch (e.kind) {
        case ui::InputEvent::Kind::KeyDown:
            // The shift state prints as the decimal sum of its bits: in the table below Shift is
            // 1, Ctrl is 2 and Alt is 4, so Ctrl+Shift+X starts with "D88/3".
            out += "D" + std::to_string(e.key) + "/" + std::to_string(e.shift);
            // Only key-down entries carry the mark, so a held Backspace reads "D8/0R C8/0" with
            // nothing on its character.
            if (e.repeat) out += "R";
            break;
        case ui::InputEvent::Kind::KeyUp:
            out += "U" + std::to_string(e.key) + "/" + std::to_string(e.shift);
            break;
        case ui::InputEvent::Kind::Char:
            out += "C" + std::to_string(e.key) + "/" + std::to_string(e.shift);
            break;
        default:
            // No expected string holds a "?", so an event of any other kind fails the comparison.
            out += "?";
        }
    }
    return out;
}

// One row is a key press plus the text that SDL reports for it as a separate event. The expected
// string is compared whole, so a missing, extra or reordered event fails the row.
struct KeyCase {
    const char* what;
    // The keycode is the symbol the layout gives, the scancode the physical position. Rows where
    // the two disagree, such as the ampersand typed by the 1 key, pin down which of them decides
    // the virtual key.
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    // SDL KMOD bits, with left and right variants. The rows with Caps Lock, Num Lock or AltGr
    // (KMOD_MODE) expect a shift state of 0, since those are not part of the mask.
    unsigned modifiers;
    bool repeat;
    const char* text; // the text input the key typed, nullptr for none
    const char* expected;
};

// Letters and digits use their ASCII capital as virtual key, keypad digits count from 96 (7 is
// 103) and function keys from 112 (F12 is 123). Enter, Backspace, Escape and Ctrl+letter have no
// text and still expect a character; Ctrl+C gives 3 because 67 - 64 = 3. Ctrl drops the text "1",
// while AltGr lets "@" through. The Cyrillic row takes key 65 from the position of A and expects
// no character, as the code page has none for it.
const KeyCase kKeys[] = {
    {"letter", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, false, "a", "D65/0 C97/0"},
    {"shifted letter", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, false, "A", "D65/1 C65/1"},
    {"caps lock letter", SDLK_a, SDL_SCANCODE_A, KMOD_CAPS, false, "A", "D65/0 C65/0"},
    {"digit", SDLK_1, SDL_SCANCODE_1, KMOD_NONE, false, "1", "D49/0 C49/0"},
    {"shifted digit", SDLK_2, SDL_SCANCODE_2, KMOD_RSHIFT, false, "@", "D50/1 C64/1"},
    {"digit row on a layout that types symbols", SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_NONE, false,
     "&", "D49/0 C38/0"},
    {"zero", SDLK_0, SDL_SCANCODE_0, KMOD_NONE, false, "0", "D48/0 C48/0"},
    {"keypad digit with Num Lock", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, false, "7",
     "D103/0 C55/0"},
    {"keypad zero with Num Lock", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, false, "0",
     "D96/0 C48/0"},
    {"keypad digit without Num Lock is Home", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, false,
     nullptr, "D36/0"},
    {"keypad 2 without Num Lock is Down", SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, false, nullptr,
     "D40/0"},
    {"keypad 0 without Num Lock is Insert", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, false, nullptr,
     "D45/0"},
    {"keypad period with Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, false, ".",
     "D110/0 C46/0"},
    {"keypad period without Num Lock is Delete", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE,
     false, nullptr, "D46/0"},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, false, nullptr, "D13/0 C13/0"},
    {"keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM, false, "+", "D107/0 C43/0"},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, false, nullptr, "D112/0"},
    {"F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_NONE, false, nullptr, "D115/0"},
    {"F12 with Ctrl", SDLK_F12, SDL_SCANCODE_F12, KMOD_LCTRL, false, nullptr, "D123/2"},
    {"F13", SDLK_F13, SDL_SCANCODE_F13, KMOD_NONE, false, nullptr, "D124/0"},
    {"left arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, false, nullptr, "D37/0"},
    {"shifted right arrow", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_SHIFT, false, nullptr, "D39/1"},
    {"up arrow held", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, true, nullptr, "D38/0R"},
    {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, false, nullptr, "D34/0"},
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, false, nullptr, "D13/0 C13/0"},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, false, nullptr, "D8/0 C8/0"},
    {"Backspace held", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true, nullptr,
     "D8/0R C8/0"},
    {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, false, nullptr, "D27/0 C27/0"},
    {"Tab types nothing", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, false, nullptr, "D9/0"},
    {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, false, nullptr, "D9/1"},
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, false, " ", "D32/0 C32/0"},
    {"Ctrl+C types 3", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, false, nullptr, "D67/2 C3/2"},
    {"Ctrl+V types 22", SDLK_v, SDL_SCANCODE_V, KMOD_RCTRL, false, nullptr, "D86/2 C22/2"},
    {"Ctrl+Shift+X types 24", SDLK_x, SDL_SCANCODE_X, KMOD_LCTRL | KMOD_LSHIFT, false, nullptr,
     "D88/3 C24/3"},
    {"Ctrl+digit text is dropped", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, false, "1", "D49/2"},
    {"Alt+letter types nothing", SDLK_f, SDL_SCANCODE_F, KMOD_LALT, false, nullptr, "D70/4"},
    {"AltGr text goes through", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, false, "@", "D81/0 C64/0"},
    {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, nullptr, "D16/1"},
    {"right Ctrl alone", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, nullptr, "D17/2"},
    {"Alt alone", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, false, nullptr, "D18/4"},
    {"punctuation by symbol", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, false, ";",
     "D186/0 C59/0"},
    {"minus", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_NONE, false, "-", "D189/0 C45/0"},
    {"shifted slash", SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_SHIFT, false, "?", "D191/1 C63/1"},
    {"non-Latin letter by position", 0x444 /* Cyrillic ef */, SDL_SCANCODE_A, KMOD_NONE, false,
     "\xD1\x84", "D65/0"},
    {"accented letter key by position", 0xE8 /* è */, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, false,
     "\xC3\xA8", "D219/0 C232/0"},
    {"ISO key beside left Shift", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, false, "<",
     "D226/0 C60/0"},
    {"unknown key types only its text", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_NONE, false, "x",
     "C120/0"},
};

} // namespace

TEST(SdlKeyMap, KeysGiveVirtualKeysShiftStatesAndCharacters) {
    for (const KeyCase& c : kKeys) {
        // A fresh list for each row, because both translate calls append to it and the comparison
        // covers the whole list.
        std::vector<ui::InputEvent> events;
        // The down flag keeps its default here; the D entries in the table need that default to
        // mean a press.
        sdl::KeyEvent key;
        key.keycode = c.keycode;
        key.scancode = c.scancode;
        key.modifiers = c.modifiers;
        key.repeat = c.repeat;
        sdl::TranslateKey(key, events);
        // Text comes after the key, the order in which SDL sends the two events. With nullptr the
        // call is skipped, so the character in rows such as Enter can only come from TranslateKey.
        if (c.text) sdl::TranslateText(c.text, c.modifiers, events);
        // EXPECT lets the loop go on after a mismatch, and the row's name tells which key failed.
        EXPECT_EQ(Describe(events), c.expected) << c.what;
    }
}

// Enter is the telling key here: its press gives "D13/0 C13/0" in the table above, so a character
// leaking into the release would show up as an extra C entry.
TEST(SdlKeyMap, KeyUpCarriesTheKeyAndShiftButNoCharacter) {
    std::vector<ui::InputEvent> events;
    sdl::KeyEvent key;
    key.down = false;
    key.keycode = SDLK_RETURN;
    key.scancode = SDL_SCANCODE_RETURN;
    key.modifiers = KMOD_LSHIFT;
    key.repeat = true; // a release is never a repeat
    sdl::TranslateKey(key, events);
    EXPECT_EQ(Describe(events), "U13/1");
}

#endif
