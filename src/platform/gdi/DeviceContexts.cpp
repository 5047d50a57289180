// Device contexts: memory, window and screen contexts, their state, and what they draw on.
#include <cstring>
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavelo::platform::gdi {
namespace detail {

// Creates and destroys device contexts in the shared handle table and turns a context into a
// concrete drawing target. Memory contexts start on the stock bitmap, while screen and window
// contexts attach to a bitmap kept in the window state or supplied by the installed provider.
// ResolveTarget joins origins and clips for the clipping calls; stored clips are in bitmap pixels,
// but callers pass and get logical coordinates. A context from CreateCompatibleDC ends with
// DeleteDC and one from GetDC with ReleaseDC; each refuses the other's kind.
RECT Intersect(const RECT& a, const RECT& b) {
    // Disjoint inputs give an inverted rectangle, such as left 10 and right 5, so users must test
    // for left >= right rather than for zero width.
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Writes t only when both the context and its selected bitmap still exist. The pointers are
// borrowed from the handle table, so t must not outlive either object.
bool ResolveTarget(HDC dcHandle, Target& t) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc) return false;
    BitmapObj* b = FindBitmap(dc->bitmap.value);
    if (!b) return false;
    t.dc = dc;
    t.bitmap = b;
    t.dx = dc->surfaceOrigin.x + dc->viewportOrigin.x;
    t.dy = dc->surfaceOrigin.y + dc->viewportOrigin.y;
    // Starting from the bitmap bounds keeps a non-empty result inside the pixels, whatever the
    // stored clips say.
    RECT clip{0, 0, b->width, b->height};
    if (dc->surfaceClip) clip = Intersect(clip, *dc->surfaceClip);
    if (dc->clip) clip = Intersect(clip, *dc->clip);
    t.clip = clip;
    return true;
}

// Checks only for an empty rectangle: r must already be clipped to the bitmap, as the clip in a
// Target is.
void FillDeviceRect(BitmapObj& b, const RECT& r, std::uint32_t xrgb) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    const int count = r.right - r.left;
    const std::uint32_t stored = EncodeColor(b, xrgb);
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = b.Row(y);
        switch (b.bitsPerPixel) {
        case 8:
            std::fill_n(row + r.left, count, static_cast<std::uint8_t>(stored));
            break;
        case 16:
            for (int x = r.left; x < r.right; ++x) {
                row[2 * x] = static_cast<std::uint8_t>(stored);
                row[2 * x + 1] = static_cast<std::uint8_t>(stored >> 8);
            }
            break;
        case 24: {
            // Blue comes first in memory: 0x112233 is laid out as 33, 22, 11.
            const std::uint8_t px[3] = {static_cast<std::uint8_t>(xrgb),
                                        static_cast<std::uint8_t>(xrgb >> 8),
                                        static_cast<std::uint8_t>(xrgb >> 16)};
            std::uint8_t* p = row + std::ptrdiff_t{r.left} * 3;
            for (int x = 0; x < count; ++x, p += 3)
                std::memcpy(p, px, 3);
            break;
        }
        case 32: {
            // Clears and fills of whole windows run through here: whole words, which the
            // compiler turns into wide stores.
            const std::uint32_t word = xrgb & 0xFFFFFFu;
            std::uint8_t* p = row + std::ptrdiff_t{r.left} * 4;
            for (int x = 0; x < count; ++x, p += 4)
                std::memcpy(p, &word, 4);
            break;
        }
        default:
            for (int x = r.left; x < r.right; ++x)
                WritePixel(b, row, x, xrgb);
        }
    }
}

namespace {

// Origins stay within the coordinate limit, so sums of an origin and a coordinate never
// overflow.
LONG ClampCoordinate(LONG v) {
    constexpr auto limit = static_cast<LONG>(kCoordinateLimit);
    return std::clamp<LONG>(v, -limit, limit);
}

struct WindowState {
    WindowSurfaceProvider provider;
    HBITMAP screen;
    HWND desktop{1};
};

WindowState& Windows() {
    static auto& state = *new WindowState; // outlives main, like the handle table
    return state;
}

HDC NewDc(DcType type, HWND window, HBITMAP bitmap) {
    auto dc = std::make_unique<DcObj>();
    dc->type = type;
    dc->window = window;
    dc->bitmap = bitmap;
    // The stock font is made when first needed: contexts that never draw text never load
    // a font.
    dc->font = HFONT{};
    dc->brush = StockBrush(WHITE_BRUSH);
    return HDC{Register(std::move(dc))};
}

} // namespace
} // namespace detail

using namespace detail;

void SetWindowSurfaceProvider(WindowSurfaceProvider provider) {
    Windows().provider = std::move(provider);
}

void SetScreenBitmap(HBITMAP bitmap) {
    Windows().screen = bitmap;
}

HBITMAP GetScreenBitmap() {
    WindowState& w = Windows();
    // Covers both no bitmap set and one that has since been deleted. The replacement is
    // remembered, so later calls return the same handle.
    if (!FindBitmap(w.screen.value)) {
        auto b = MakeBitmap(1024, 768, 32, false);
        w.screen = HBITMAP{Register(std::move(b))};
    }
    return w.screen;
}

void SetDesktopWindow(HWND window) {
    Windows().desktop = window;
}
HWND GetDesktopWindow() {
    return Windows().desktop;
}

HDC CreateCompatibleDC(HDC dc) {
    if (dc && !FindDc(dc.value)) return HDC{};
    return NewDc(DcType::Memory, HWND{}, StockBitmap());
}

BOOL DeleteDC(HDC dcHandle) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc || dc->type != DcType::Memory) return FALSE;
    // Must come before Unregister, which gives up the object dc points to.
    ReleaseDcSelections(*dc);
    Unregister(dcHandle.value);
    return TRUE;
}

HDC GetDC(HWND window) {
    WindowState& w = Windows();
    if (!window || window == w.desktop) {
        return NewDc(DcType::Screen, window, GetScreenBitmap());
    }
    if (!w.provider) return HDC{};
    std::optional<WindowSurface> surface = w.provider(window);
    if (!surface || !FindBitmap(surface->bitmap.value)) return HDC{};
    const HDC handle = NewDc(DcType::Window, window, surface->bitmap);
    if (DcObj* dc = FindDc(handle.value)) {
        // Clamped because ResolveTarget adds this to the viewport origin in plain integer
        // arithmetic.
        dc->surfaceOrigin =
            POINT{ClampCoordinate(surface->origin.x), ClampCoordinate(surface->origin.y)};
        dc->surfaceClip = surface->clip;
    }
    return handle;
}

int ReleaseDC(HWND window, HDC dcHandle) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc || dc->type == DcType::Memory) return 0;
    if (dc->type == DcType::Window && dc->window != window) return 0; // the screen's is anyone's
    ReleaseDcSelections(*dc);
    Unregister(dcHandle.value);
    return 1;
}

int GetDeviceCaps(HDC dcHandle, int index) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc) return 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kPixelsPerInch;
    case HORZRES:
    case VERTRES: {
        // The size is the screen bitmap's for every kind of context, even a memory one.
        BitmapObj* screen = FindBitmap(GetScreenBitmap().value);
        if (!screen) return 0;
        return index == HORZRES ? screen->width : screen->height;
    }
    case BITSPIXEL: {
        BitmapObj* b = FindBitmap(dc->bitmap.value);
        if (dc->type == DcType::Memory && b && !b->stock) return b->bitsPerPixel;
        if (dc->type == DcType::Memory) return 1; // the stock 1 x 1 bitmap is monochrome
        return b ? b->bitsPerPixel : 32;
    }
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

BOOL GetWindowExtEx(HDC dc, SIZE* size) {
    if (!FindDc(dc.value) || !size) return FALSE;
    *size = SIZE{1, 1};
    return TRUE;
}

// Computes a * b / c through a 64-bit product. For 7 * 1 / 2 the quotient is 3 and the remainder
// 1; twice 1 reaches 2, so the result becomes 4, and -7 gives -4. A zero divisor or a result
// outside int returns -1, which is also a possible true result.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    // Round half away from zero, in integers so no precision is lost.
    std::int64_t q = product / c;
    const std::int64_t r = product % c;
    if (r != 0) {
        const std::int64_t twice = 2 * (r < 0 ? -r : r);
        // Widened before the sign change, since negating the smallest int would overflow.
        const std::int64_t absC = c < 0 ? -static_cast<std::int64_t>(c) : c;
        if (twice >= absC) q += ((product < 0) != (c < 0)) ? -1 : 1;
    }
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(q);
}

BOOL SetViewportOrgEx(HDC dcHandle, int x, int y, POINT* previous) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc) return FALSE;
    if (previous) *previous = dc->viewportOrigin;
    // Moves only later coordinates. A clip already set stays on the same bitmap pixels, because it
    // is stored in device coordinates.
    dc->viewportOrigin = POINT{ClampCoordinate(x), ClampCoordinate(y)};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dcHandle, POINT* origin) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc || !origin) return FALSE;
    *origin = dc->viewportOrigin;
    return TRUE;
}

namespace {
// Adds the target's offset in 64 bits and saturates, so a right edge of 2147483647 with an offset
// of 10 stays at the maximum instead of wrapping negative.
RECT ToDevice(const Target& t, const RECT& r) {
    auto add = [](LONG v, int d) {
        const std::int64_t s = static_cast<std::int64_t>(v) + d;
        return static_cast<LONG>(std::clamp<std::int64_t>(s, std::numeric_limits<LONG>::min(),
                                                          std::numeric_limits<LONG>::max()));
    };
    return RECT{add(r.left, t.dx), add(r.top, t.dy), add(r.right, t.dx), add(r.bottom, t.dy)};
}
int RegionKind(const RECT& r) {
    return (r.left >= r.right || r.top >= r.bottom) ? 1 : 2;
}
} // namespace

int IntersectClipRect(HDC dcHandle, int left, int top, int right, int bottom) {
    Target t;
    if (!ResolveTarget(dcHandle, t)) return 0;
    const RECT clip = Intersect(t.clip, ToDevice(t, RECT{left, top, right, bottom}));
    // The stored clip already includes the previous clip, the surface clip and the bitmap bounds,
    // so repeated calls can only shrink the drawable area.
    t.dc->clip = clip;
    return RegionKind(clip);
}

BOOL SetClipRect(HDC dcHandle, const RECT* clip) {
    Target t;
    if (!ResolveTarget(dcHandle, t)) return FALSE;
    if (clip) {
        // Replaces the old clip instead of intersecting with it. ResolveTarget still applies the
        // bitmap bounds and surface clip on each use, so a large rectangle cannot widen drawing
        // past them.
        t.dc->clip = ToDevice(t, *clip);
    } else {
        t.dc->clip.reset();
    }
    return TRUE;
}

// Undoes the origin offset: device columns 100 to 300 with an offset of 120 are reported as -20 to
// 180. An empty clip still fills the box and returns 1.
int GetClipBox(HDC dcHandle, RECT* box) {
    Target t;
    if (!ResolveTarget(dcHandle, t) || !box) return 0;
    *box = RECT{t.clip.left - t.dx, t.clip.top - t.dy, t.clip.right - t.dx, t.clip.bottom - t.dy};
    return RegionKind(t.clip);
}

} // namespace tavelo::platform::gdi
