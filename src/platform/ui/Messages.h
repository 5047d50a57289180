#pragma once
// The vocabulary of the window system: handle and parameter types, window messages, window
// styles, the indices of GetWindowLongA, virtual-key codes and the button and shift masks that
// notifications carry. Values are the classic ones, so code that reads them as numbers (a style
// bit 1, WM_NCACTIVATE 0x0086, key code 115 for F4) means what it says. Nothing here has state.
#include "platform/gdi/Gdi.h"

#include <cstdint>

namespace tavelo::platform::ui {

// A window handle is the gdi layer's handle value, handed out by the window system: never a
// pointer to the window object, never reused after the window is destroyed, so a stale handle
// is simply unknown (failure results). HWND{} is "no window".
using gdi::BOOL;
using gdi::DWORD;
using gdi::FALSE;
using gdi::HWND;
using gdi::LONG;
using gdi::TRUE;
using gdi::UINT;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// Pointer-sized "long": SetWindowLongA/GetWindowLongA carry window procedures through it.
using LONG_PTR = std::intptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;  // wParam WA_*, lParam the other window
inline constexpr UINT WM_SETFOCUS = 0x0007;  // wParam the window that lost the focus
inline constexpr UINT WM_KILLFOCUS = 0x0008; // wParam the window that receives the focus
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_NCACTIVATE = 0x0086; // wParam 1 gaining, 0 losing activation
inline constexpr UINT WM_KEYDOWN = 0x0100;    // wParam virtual key, lParam repeat flag
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;       // wParam character code
inline constexpr UINT WM_SYSKEYDOWN = 0x0104; // key down with Alt held
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;   // character with Alt held (access keys)
inline constexpr UINT WM_TIMER = 0x0113;     // wParam the timer id
inline constexpr UINT WM_MOUSEMOVE = 0x0200; // wParam MK_*, lParam client x | y << 16 (signed)
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// wParam MK_* | wheel delta << 16 (signed), lParam screen x | y << 16 (signed)
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215; // lParam the window gaining the capture
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE wParam.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_KEYDOWN lParam bit 30: the key was already down (auto-repeat).
inline constexpr LPARAM KF_REPEAT_BIT = LPARAM{1} << 30;

// Mouse message wParam flags.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// GetWindowLongA / SetWindowLongA indices.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;

// Window styles (the low 16 bits belong to the window's class: buttons use BS_*).
inline constexpr LONG WS_POPUP = static_cast<LONG>(0x80000000u);
inline constexpr LONG WS_CHILD = 0x40000000;
inline constexpr LONG WS_VISIBLE = 0x10000000;
inline constexpr LONG WS_DISABLED = 0x08000000;
inline constexpr LONG WS_CAPTION = 0x00C00000;
inline constexpr LONG WS_BORDER = 0x00800000;
inline constexpr LONG WS_TABSTOP = 0x00010000;
inline constexpr LONG BS_PUSHBUTTON = 0x0000;
inline constexpr LONG BS_DEFPUSHBUTTON = 0x0001; // the thick default-button border

// Virtual-key codes.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C; // keypad 5 without Num Lock
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12; // Alt
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14; // Caps Lock
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21; // Page Up
inline constexpr int VK_NEXT = 0x22;  // Page Down
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C; // Print Screen
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as their characters.
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;    // the context-menu key
inline constexpr int VK_NUMPAD0 = 0x60; // ... VK_NUMPAD9 = 0x69
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70; // ... VK_F24 = 0x87
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
// Punctuation keys, named by what they type on a US keyboard.
inline constexpr int VK_OEM_1 = 0xBA; // ;:
inline constexpr int VK_OEM_PLUS = 0xBB;
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;
inline constexpr int VK_OEM_2 = 0xBF;   // /?
inline constexpr int VK_OEM_3 = 0xC0;   // `~
inline constexpr int VK_OEM_4 = 0xDB;   // [{
inline constexpr int VK_OEM_5 = 0xDC;   // \|
inline constexpr int VK_OEM_6 = 0xDD;   // ]}
inline constexpr int VK_OEM_7 = 0xDE;   // '"
inline constexpr int VK_OEM_102 = 0xE2; // the extra key beside left Shift on ISO keyboards

// Shift state of key and mouse notifications (combined by addition).
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;
// Mouse buttons of mouse notifications (combined by addition).
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

// Mouse message coordinates: x in the low 16 bits, y in the next 16, both signed, so a
// captured press left of or above the window arrives negative.
constexpr LPARAM MAKELPARAM(int x, int y) noexcept {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                               ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}
constexpr int GET_X_LPARAM(LPARAM l) noexcept {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(l) & 0xFFFFu);
}
constexpr int GET_Y_LPARAM(LPARAM l) noexcept {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(l) >> 16) & 0xFFFFu);
}

// One notch of the mouse wheel. Finer wheels report parts of it; positive turns away from the
// user (the view scrolls up), negative toward the user.
inline constexpr int WHEEL_DELTA = 120;
// WM_MOUSEWHEEL's wParam: the key flags in the low 16 bits, the delta (clamped to 16 signed
// bits) in the next 16.
constexpr WPARAM MAKEWHEELWPARAM(WPARAM keys, int delta) noexcept {
    const int d = delta < -32768 ? -32768 : delta > 32767 ? 32767 : delta;
    return (keys & 0xFFFFu) | ((static_cast<WPARAM>(static_cast<std::uint16_t>(d))) << 16);
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) noexcept {
    return static_cast<std::int16_t>((w >> 16) & 0xFFFFu);
}

// Twips: the unit of form geometry and of twips-scaled containers; fixed at 96 dpi.
inline constexpr int TwipsPerPixel = 15;

} // namespace tavelo::platform::ui
