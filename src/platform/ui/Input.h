#pragma once
// Input as data: what a backend receives from the user, or a test injects. Events join the
// message queue in order and are routed when they are taken from it: keys to the focused window
// (or the active form when nothing has the focus), mouse events to the capture window, else the
// window that was pressed while a button is held, else the window under the point. The wheel
// goes to the capture window, else the window under the point whichever has the focus, else
// (over none of ours) the focused window; a window that does not take it passes it to its
// parent. Nothing runs until the queue is pumped (DoEvents, a modal loop, or the Pump helpers
// below).
#include "platform/ui/Backend.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavelo::platform::ui {

void InjectInput(const InputEvent& event);

// The character a key types that is not text: Enter 13, Backspace 8, Escape 27; with Ctrl
// held (and not Alt) a letter's control character (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24), Enter 10
// and Backspace 127. 0 for every other key, and for everything with Alt held.
int ControlCharacterOf(int virtualKey, int shift) noexcept;

// A key going down (repeat: auto-repeat of a key already down) or up, with the shift state
// (vbShiftMask, vbCtrlMask, vbAltMask). A key down also queues the character it types, as the
// keyboard would (letters and digits, Space, keypad digits, and the control characters above;
// Tab moves the focus and types nothing); with Alt held no character is typed.
void InjectKeyDown(int virtualKey, int shift = 0, bool repeat = false);
void InjectKeyUp(int virtualKey, int shift = 0);
// Down then up.
void InjectKey(int virtualKey, int shift = 0);
// A character without a key (KeyPress only).
void InjectChar(int character);
// The characters of text typed through the desktop's text input (UTF-8, composed or as a letter
// followed by combining accents), as Char events in the system code page. Characters the code
// page lacks, control characters and malformed bytes type nothing.
void AppendTypedCharacters(std::string_view utf8, int shift, std::vector<InputEvent>& out);
// Types text: each character as the key that types it (down, char, up).
void InjectText(std::string_view text);

// Mouse at screen pixels; button is vbLeftButton, vbRightButton or vbMiddleButton.
void InjectMouseMove(int x, int y, int shift = 0);
void InjectMouseDown(int button, int x, int y, int shift = 0);
void InjectMouseUp(int button, int x, int y, int shift = 0);
// The wheel turned by `delta` (WHEEL_DELTA per notch, positive away from the user) with the
// mouse at screen pixels x, y.
void InjectMouseWheel(int delta, int x, int y, int shift = 0);
// Move, press and release at one point.
void InjectClick(int button, int x, int y, int shift = 0);

// Headless only: moves the virtual clock forward, firing due timers in order on the way (the
// queue is pumped after each), then pumps. Throws RuntimeError 5 on an interactive backend.
void AdvanceClock(std::uint32_t milliseconds);

} // namespace tavelo::platform::ui
