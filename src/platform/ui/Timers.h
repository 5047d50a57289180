#pragma once
// Time as the user-interface thread sees it. Window timers are messages on the same queue
// (WM_TIMER), due by the window system's clock: the virtual clock of the headless backend, which
// moves only when a test advances it (due timers then fire in order of their due time, each as
// often as its interval fits), or the real monotonic clock of an interactive backend.
// GetTickCount is that clock in milliseconds, 32 bits wide, wrapping after about 49.7 days.
#include "platform/ui/Messages.h"

#include <cstdint>

namespace tavelo::platform::ui {

using DWORD = std::uint32_t;
using UINT_PTR = std::uintptr_t;

// Milliseconds since the clock started, modulo 2^32.
DWORD GetTickCount() noexcept;
// Seconds since local midnight of the clock's day, with milliseconds as the fraction.
double SecondsSinceMidnight() noexcept;

// A window timer: WM_TIMER with wParam id reaches hwnd every `elapse` milliseconds (at least 1)
// until KillTimer. Setting an existing id restarts it. Returns id, 0 for an unknown window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

} // namespace tavelo::platform::ui
