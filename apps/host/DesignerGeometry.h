#pragma once
// What the designer window's files share: its measures in window pixels, and the small
// geometry of handles, grips and rubber bands. Not for use outside the designer window.
#include "platform/gdi/Gdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdint>

namespace tavelo::host::designer {

namespace gdi = platform::gdi;
namespace ui = platform::ui;
using gdi::POINT;
using gdi::RECT;

// Window client pixels.
constexpr int ToolboxWidth = 34, ToolSize = 28, ToolGap = 2;
constexpr int StatusHeight = 20;
constexpr int BrowserWidth = 240;
constexpr int FormMargin = 8; // around the design form, room for handles and the grip
constexpr int MinimumWidth = 640, MinimumHeight = 420;
constexpr int HandleSize = 6, GripSize = 7;
// A press that moves less than this is a click, not a drag.
constexpr int ClickDistance = 3;
constexpr int Twips = ui::TwipsPerPixel;

constexpr gdi::COLORREF Black = 0x000000, White = 0xFFFFFF, GridDot = 0x606060;

// Twips to pixels, rounding down also below zero.
inline int PixelsOf(std::int64_t twips) noexcept {
    const std::int64_t p = twips >= 0 ? twips / Twips : -((-twips + Twips - 1) / Twips);
    return static_cast<int>(std::clamp<std::int64_t>(p, INT32_MIN / 2, INT32_MAX / 2));
}

inline bool Inside(const RECT& r, POINT p) noexcept {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

inline RECT Normalized(POINT a, POINT b) noexcept {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The centre of handle `h` of `r` (0 top-left, then clockwise).
inline POINT HandleCentre(const RECT& r, int h) noexcept {
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    const POINT centres[8] = {{r.left, r.top},    {mx, r.top},         {r.right, r.top},
                              {r.right, my},      {r.right, r.bottom}, {mx, r.bottom},
                              {r.left, r.bottom}, {r.left, my}};
    return centres[h];
}

inline RECT Square(POINT centre, int size) noexcept {
    return {centre.x - size / 2, centre.y - size / 2, centre.x - size / 2 + size,
            centre.y - size / 2 + size};
}

inline bool MovesLeft(int h) noexcept {
    return h == 0 || h == 6 || h == 7;
}
inline bool MovesRight(int h) noexcept {
    return h == 2 || h == 3 || h == 4;
}
inline bool MovesTop(int h) noexcept {
    return h == 0 || h == 1 || h == 2;
}
inline bool MovesBottom(int h) noexcept {
    return h == 4 || h == 5 || h == 6;
}

inline void FillRectangle(gdi::HDC dc, const RECT& r, gdi::COLORREF c) {
    gdi::FillBox(dc, r.left, r.top, r.right - 1, r.bottom - 1, c);
}

} // namespace tavelo::host::designer
