// SDL key and text events as the window system's input. Built only with SDL2.
#if TAVELO_HAVE_SDL2
#include "platform/ui/SdlKeyMap.h"

#include "platform/ui/Input.h"

#include <SDL.h>

#include <array>

namespace tavelo::platform::ui::sdl {

namespace {

// Works from the scancode because the same physical key means a digit or a navigation key
// depending on Num Lock. Zero means "not a keypad key handled here" and sends VirtualKeyOf on to
// its next lookup. Operators and Enter ignore Num Lock.
int KeypadKey(int scancode, bool numLock) {
    // Without Num Lock the keypad is a second set of navigation keys.
    static constexpr std::array<int, 10> navigation = {
        VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR, VK_INSERT};
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) {
        // The scancodes run 1 to 9 and then 0, so KP_1 gives (0 + 1) % 10 = 1 and KP_0 gives (9 +
        // 1) % 10 = 0.
        const int digit = (scancode - SDL_SCANCODE_KP_1 + 1) % 10; // KP_1 .. KP_9, KP_0
        // The table starts at digit 1 and ends with digit 0, hence the shift by nine: digit 1
        // reads index 0 (VK_END), digit 0 reads index 9 (VK_INSERT). Reordering the table breaks
        // this.
        return numLock ? VK_NUMPAD0 + digit : navigation[(digit + 9) % 10];
    }
    switch (scancode) {
    case SDL_SCANCODE_KP_PERIOD:
        return numLock ? VK_DECIMAL : VK_DELETE;
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

// Looks at the keycode, so a layout that remaps these keys is followed. Left and right Shift, Ctrl
// and Alt collapse into one virtual key each, while the two GUI keys stay distinct.
int NamedKey(SDL_Keycode keycode) {
    switch (keycode) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RGUI:
        return VK_RWIN;
    case SDLK_APPLICATION:
        return VK_APPS;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    default:
        return 0;
    }
}

// Punctuation by what the key types unshifted.
int PunctuationKey(SDL_Keycode keycode) {
    // A symbol missing here falls through to KeyByPosition: on a French layout the key that types
    // ':' sits where US has the period, and so becomes VK_OEM_PERIOD.
    switch (keycode) {
    case ';':
        return VK_OEM_1;
    case '=':
        return VK_OEM_PLUS;
    case ',':
        return VK_OEM_COMMA;
    case '-':
        return VK_OEM_MINUS;
    case '.':
        return VK_OEM_PERIOD;
    case '/':
        return VK_OEM_2;
    case '`':
        return VK_OEM_3;
    case '[':
        return VK_OEM_4;
    case '\\':
        return VK_OEM_5;
    case ']':
        return VK_OEM_6;
    case '\'':
        return VK_OEM_7;
    default:
        return 0;
    }
}

// Keys whose symbol is not ASCII (other layouts, dead keys): by their place on a US keyboard.
int KeyByPosition(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    switch (scancode) {
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return VK_OEM_102;
    default:
        return 0;
    }
}

} // namespace

int ShiftFromModifiers(unsigned modifiers) noexcept {
    int shift = 0;
    // Each KMOD mask covers both the left and the right key, so either side sets the bit. Num
    // Lock, Caps Lock and GUI leave no trace in the result.
    if (modifiers & KMOD_SHIFT) shift |= vbShiftMask;
    if (modifiers & KMOD_CTRL) shift |= vbCtrlMask;
    if (modifiers & KMOD_ALT) shift |= vbAltMask;
    return shift;
}

// The first lookup that gives a nonzero key wins, so the order matters: keypad before keycodes,
// the digit row before letters and punctuation, and the US position last. The modifiers serve only
// to read Num Lock. Zero means the key has no mapping.
int VirtualKeyOf(std::int32_t keycode, int scancode, unsigned modifiers) noexcept {
    if (const int k = KeypadKey(scancode, (modifiers & KMOD_NUM) != 0)) return k;
    if (const int k = NamedKey(keycode)) return k;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    // SDL numbers F13 to F24 in a separate run from F1 to F12, so they need their own range; the
    // virtual keys are contiguous, and F13 is VK_F1 + 12.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + (scancode - SDL_SCANCODE_F13);
    // The top row gives digits whatever the layout types there.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return '0' + (scancode - SDL_SCANCODE_1 + 1) % 10;
    // Letter virtual keys are the uppercase ASCII codes, so 'q' becomes 'Q'. Using the keycode
    // keeps letters true to the layout: the key at the US Q position on a French keyboard gives
    // 'A'.
    if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
    if (keycode >= '0' && keycode <= '9') return keycode;
    if (const int k = PunctuationKey(keycode)) return k;
    return KeyByPosition(scancode);
}

void TranslateKey(const KeyEvent& key, std::vector<InputEvent>& out) {
    const int vk = VirtualKeyOf(key.keycode, key.scancode, key.modifiers);
    // An unmapped key produces neither a down nor an up event.
    if (!vk) return;
    InputEvent e;
    e.kind = key.down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.key = vk;
    e.shift = ShiftFromModifiers(key.modifiers);
    e.repeat = key.down && key.repeat;
    out.push_back(e);
    if (!key.down) return;
    // Text input never carries these; the classic keyboard types them as characters.
    if (const int ch = ControlCharacterOf(vk, e.shift)) {
        // The character follows its KeyDown in the queue, and a held key adds one for each repeat.
        // Here the key field carries a character code, not a virtual key.
        InputEvent c;
        c.kind = InputEvent::Kind::Char;
        c.key = ch;
        c.shift = e.shift;
        out.push_back(c);
    }
}

void TranslateText(std::string_view utf8, unsigned modifiers, std::vector<InputEvent>& out) {
    // With Ctrl alone the text is dropped, so a shortcut does not also type its letter. Alt or the
    // mode key beside Ctrl lets it through, since AltGr can be reported that way and types real
    // characters on many layouts.
    if ((modifiers & KMOD_CTRL) && !(modifiers & (KMOD_ALT | KMOD_MODE))) return;
    AppendTypedCharacters(utf8, ShiftFromModifiers(modifiers), out);
}

} // namespace tavelo::platform::ui::sdl
#endif
