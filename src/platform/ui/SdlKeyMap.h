#pragma once
// How SDL's keyboard reaches the window system: an SDL key event becomes a key down or up with
// the virtual-key code and shift state the classic keyboard gives (keypad keys follow Num Lock,
// punctuation keys their US names), plus the character a key types without text input (Enter,
// Backspace, Escape, Ctrl+letter). Typed text arrives separately, as SDL text input, already
// composed (dead keys, input methods); each character becomes a KeyAscii in the system code
// page, and characters the code page lacks are dropped rather than typed as something else.
// Pure functions over SDL's numbers, so the mapping is tested without a display.
#include "platform/ui/Backend.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavelo::platform::ui::sdl {

struct KeyEvent {
    bool down = true;
    bool repeat = false;
    std::int32_t keycode = 0; // SDL_Keycode
    int scancode = 0;         // SDL_Scancode
    unsigned modifiers = 0;   // SDL_Keymod
};

// vbShiftMask | vbCtrlMask | vbAltMask of SDL modifier bits.
int ShiftFromModifiers(unsigned modifiers) noexcept;
// The virtual key of a key, 0 for a key that has none.
int VirtualKeyOf(std::int32_t keycode, int scancode, unsigned modifiers) noexcept;
// Appends KeyDown (and the control character it types) or KeyUp.
void TranslateKey(const KeyEvent& key, std::vector<InputEvent>& out);
// Appends one Char per typed character; `modifiers` are those of the key that typed the text
// (with Ctrl held and neither Alt nor AltGr, text types nothing, as on the classic keyboard).
void TranslateText(std::string_view utf8, unsigned modifiers, std::vector<InputEvent>& out);

} // namespace tavelo::platform::ui::sdl
