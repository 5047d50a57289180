// Brushes, single pixels, fills, the host surface's lines and boxes, and the focus
// rectangle.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstdlib>

namespace tavelo::platform::gdi {

using namespace detail;

namespace {

// Limits are exclusive on both sides. DrawLine takes a step for each pixel of a slanted line, even
// outside the clip, so this also bounds its loops.
bool InRange(std::int64_t v) {
    return v > -kCoordinateLimit && v < kCoordinateLimit;
}

void PlotDevice(Target& t, std::int64_t x, std::int64_t y, std::uint32_t xrgb) {
    // The clip's right and bottom are exclusive. Testing in 64 bits first makes the narrowing to
    // int below lossless.
    if (x < t.clip.left || x >= t.clip.right || y < t.clip.top || y >= t.clip.bottom) return;
    WritePixel(*t.bitmap, t.bitmap->Row(static_cast<int>(y)), static_cast<int>(x), xrgb);
}

// Fills a logical rectangle (right and bottom exclusive) through the clip.
void FillLogical(Target& t, std::int64_t l, std::int64_t top, std::int64_t r, std::int64_t b,
                 std::uint32_t xrgb) {
    // Clamping in 64 bits before narrowing lets far-off edges through without overflow. With a
    // clip of 0 to 100, a span of 150 to 200 becomes 100 to 100, which is empty. std::clamp needs
    // lo <= hi, so the clip must not be inverted.
    auto clampTo = [](std::int64_t v, LONG lo, LONG hi) {
        return static_cast<LONG>(std::clamp<std::int64_t>(v, lo, hi));
    };
    RECT device{clampTo(l + t.dx, t.clip.left, t.clip.right),
                clampTo(top + t.dy, t.clip.top, t.clip.bottom),
                clampTo(r + t.dx, t.clip.left, t.clip.right),
                clampTo(b + t.dy, t.clip.top, t.clip.bottom)};
    FillDeviceRect(*t.bitmap, device, xrgb);
}

} // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<BrushObj>();
    // System colours are resolved at creation; FillRect converts the stored value without
    // resolving it again.
    b->color = ResolveColor(color);
    return HBRUSH{Register(std::move(b))};
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= kSysColorCount) return HBRUSH{};
    // The first call with a valid index builds the brushes for the whole table, and later calls
    // return the same handles. Their colours are those read at that first call.
    static std::vector<HBRUSH> brushes = [] {
        std::vector<HBRUSH> v;
        for (int i = 0; i < kSysColorCount; ++i) {
            auto b = std::make_unique<BrushObj>();
            b->color = GetSysColor(i);
            b->stock = true;
            v.push_back(HBRUSH{Register(std::move(b))});
        }
        return v;
    }();
    return brushes[static_cast<std::size_t>(index)];
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brushHandle) {
    Target t;
    BrushObj* brush = FindBrush(brushHandle.value);
    if (!rect || !brush || !ResolveTarget(dc, t)) return 0;
    // A hollow brush paints nothing but still reports success. The rectangle's right and bottom
    // are exclusive, so 0 to 10 covers ten columns.
    if (!brush->hollow) {
        FillLogical(t, rect->left, rect->top, rect->right, rect->bottom,
                    ColorrefToXrgb(brush->color));
    }
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Target t;
    if (!ResolveTarget(dc, t)) return CLR_INVALID;
    const std::int64_t dx = std::int64_t{x} + t.dx, dy = std::int64_t{y} + t.dy;
    if (dx < t.clip.left || dx >= t.clip.right || dy < t.clip.top || dy >= t.clip.bottom) {
        return CLR_INVALID;
    }
    std::uint8_t* row = t.bitmap->Row(static_cast<int>(dy));
    WritePixel(*t.bitmap, row, static_cast<int>(dx), ColorrefToXrgb(ResolveColor(color)));
    // Read back from the bitmap, so the result is the colour actually stored, which can differ
    // from the one asked for at lower depths.
    return XrgbToColorref(ReadPixel(*t.bitmap, row, static_cast<int>(dx)));
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Target t;
    if (!ResolveTarget(dc, t)) return CLR_INVALID;
    const std::int64_t dx = std::int64_t{x} + t.dx, dy = std::int64_t{y} + t.dy;
    // A pixel outside the clip cannot be read, even where the bitmap itself has one.
    if (dx < t.clip.left || dx >= t.clip.right || dy < t.clip.top || dy >= t.clip.bottom) {
        return CLR_INVALID;
    }
    return XrgbToColorref(
        ReadPixel(*t.bitmap, t.bitmap->Row(static_cast<int>(dy)), static_cast<int>(dx)));
}

BOOL DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    Target t;
    if (!ResolveTarget(dc, t)) return FALSE;
    if (!InRange(x1) || !InRange(y1) || !InRange(x2) || !InRange(y2)) return FALSE;
    const std::uint32_t c = ColorrefToXrgb(ResolveColor(color));
    // Bresenham stepping along the major axis; the end point itself is left out.
    std::int64_t x = x1, y = y1;
    // Widened before subtracting, so the difference is taken in 64 bits.
    const std::int64_t adx = std::llabs(std::int64_t{x2} - x1),
                       ady = std::llabs(std::int64_t{y2} - y1);
    const int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
    // Level and upright lines, the frames of every control, are runs: the same pixels as
    // the stepping below, filled a row or a column at a time.
    if (ady == 0 && adx > 0) {
        // A run to the left keeps its start and drops its end: from 10 to 5, adx is 5 and from is
        // 6, filling columns 6 to 10.
        const std::int64_t from = stepX > 0 ? x : x - adx + 1;
        FillLogical(t, from, y, from + adx, y + 1, c);
        return TRUE;
    }
    if (adx == 0 && ady > 0) {
        // The same shift for an upward run: from row 10 to row 5 it fills rows 6 to 10.
        const std::int64_t from = stepY > 0 ? y : y - ady + 1;
        FillLogical(t, x, from, x + 1, from + ady, c);
        return TRUE;
    }
    // A line of zero length lands here too and draws nothing, as the loop runs adx times.
    if (adx >= ady) {
        // The error decides when to step sideways, and a value of 0 stays on the row. From (0,0)
        // to (4,2) it starts at 0 and alternates between 0 and 4, plotting (0,0), (1,0), (2,1) and
        // (3,1).
        std::int64_t error = 2 * ady - adx;
        for (std::int64_t i = 0; i < adx; ++i) {
            PlotDevice(t, x + t.dx, y + t.dy, c);
            if (error > 0) {
                y += stepY;
                error -= 2 * adx;
            }
            error += 2 * ady;
            x += stepX;
        }
    } else {
        // The same stepping for steep lines with the axes exchanged: y moves every time and x only
        // when the error is above 0.
        std::int64_t error = 2 * adx - ady;
        for (std::int64_t i = 0; i < ady; ++i) {
            PlotDevice(t, x + t.dx, y + t.dy, c);
            if (error > 0) {
                x += stepX;
                error -= 2 * ady;
            }
            error += 2 * adx;
            y += stepY;
        }
    }
    return TRUE;
}

BOOL DrawBox(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    Target t;
    if (!ResolveTarget(dc, t)) return FALSE;
    if (!InRange(x1) || !InRange(y1) || !InRange(x2) || !InRange(y2)) return FALSE;
    // The corners may come in any order, and all four edges belong to the box.
    const std::int64_t l = std::min(x1, x2), r = std::max(x1, x2), top = std::min(y1, y2),
                       b = std::max(y1, y2);
    const std::uint32_t c = ColorrefToXrgb(ResolveColor(color));
    // The + 1 turns inclusive edges into the exclusive ones FillLogical takes: corners 2 and 5
    // cover pixels 2 to 5. Corner pixels are filled twice with the same colour, which changes
    // nothing.
    FillLogical(t, l, top, r + 1, top + 1, c);
    FillLogical(t, l, b, r + 1, b + 1, c);
    FillLogical(t, l, top, l + 1, b + 1, c);
    FillLogical(t, r, top, r + 1, b + 1, c);
    return TRUE;
}

BOOL FillBox(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    Target t;
    if (!ResolveTarget(dc, t)) return FALSE;
    if (!InRange(x1) || !InRange(y1) || !InRange(x2) || !InRange(y2)) return FALSE;
    // Widened before the + 1 for the same inclusive edges; two equal corners fill a single pixel.
    FillLogical(t, std::min(x1, x2), std::min(y1, y2), std::int64_t{std::max(x1, x2)} + 1,
                std::int64_t{std::max(y1, y2)} + 1, ColorrefToXrgb(ResolveColor(color)));
    return TRUE;
}

BOOL ClearDC(HDC dc, COLORREF color) {
    Target t;
    if (!ResolveTarget(dc, t)) return FALSE;
    // The clip is already in device coordinates, so no offset is added, and pixels outside it keep
    // their colour.
    FillDeviceRect(*t.bitmap, t.clip, ColorrefToXrgb(ResolveColor(color)));
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    Target t;
    if (!rect || !ResolveTarget(dc, t)) return FALSE;
    if (!InRange(rect->left) || !InRange(rect->top) || !InRange(rect->right) ||
        !InRange(rect->bottom)) {
        return FALSE;
    }
    const std::int64_t l = std::int64_t{rect->left} + t.dx, top = std::int64_t{rect->top} + t.dy,
                       r = std::int64_t{rect->right} + t.dx, b = std::int64_t{rect->bottom} + t.dy;
    // Right and bottom are exclusive, so an empty or inverted rectangle has no outline and counts
    // as success.
    if (l >= r || top >= b) return TRUE;
    BitmapObj& bmp = *t.bitmap;
    // The mask holds the bits to flip: the whole palette index at 8 bits, the fifteen colour bits
    // at 16, and the three colour bytes otherwise.
    const std::uint32_t mask = bmp.bitsPerPixel == 8    ? 0xFF
                               : bmp.bitsPerPixel == 16 ? 0x7FFF
                                                        : 0xFFFFFF;
    // Every other pixel of the outline, on the checkerboard of the device's pixel grid, so
    // abutting rectangles line up. Each pixel is visited once: a second call undoes the first.
    auto invert = [&](std::int64_t x, std::int64_t y) {
        // The lowest bit gives the right parity for negative sums as well.
        if (((x + y) & 1) != 0) return;
        if (x < t.clip.left || x >= t.clip.right || y < t.clip.top || y >= t.clip.bottom) return;
        std::uint8_t* p = bmp.Row(static_cast<int>(y)) + x * bmp.BytesPerPixel();
        // Takes the mask a byte at a time, lowest first, so 16 bits use 0xFF and then 0x7F.
        // Stopping at three bytes leaves the fourth byte of a 32-bit pixel alone.
        for (int k = 0; k < bmp.BytesPerPixel() && k < 3; ++k) {
            p[k] = static_cast<std::uint8_t>(p[k] ^ (mask >> (8 * k)));
        }
    };
    for (std::int64_t x = l; x < r; ++x) {
        invert(x, top);
        // In a rectangle one pixel high both edges are the same row, and inverting it twice would
        // erase it.
        if (b - 1 != top) invert(x, b - 1);
    }
    // The corners were done with the rows above, so the columns run from top + 1 to b - 2.
    for (std::int64_t y = top + 1; y < b - 1; ++y) {
        invert(l, y);
        // Likewise for a rectangle one pixel wide, where both columns coincide.
        if (r - 1 != l) invert(r - 1, y);
    }
    return TRUE;
}

} // namespace tavelo::platform::gdi
