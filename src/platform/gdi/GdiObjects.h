#pragma once
// Internal to the gdi module: the objects behind the handles, the handle table, and the
// drawing target a context resolves to. Other layers use Gdi.h only.
#include "platform/gdi/Gdi.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace tavelo::platform::gdi::detail {

enum class Kind : std::uint8_t { Dc, Bitmap, Font, Brush, Icon };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selections = 0;         // contexts holding it (fonts, brushes)
    bool pendingDelete = false; // DeleteObject while selected: freed when released
};

// Bitmap bytes come from calloc: a new bitmap is all zero (black), and a large block arrives
// as fresh zero pages the allocator need not clear again, so the first writer touches each
// page once.
struct FreeBytes {
    void operator()(std::uint8_t* p) const noexcept { std::free(p); }
};

struct BitmapObj : Object {
    BitmapObj() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0; // always positive
    bool topDown = false;
    int bitsPerPixel = 0;
    int stride = 0;                 // bytes per row, a multiple of 4
    std::uint8_t* pixels = nullptr; // inside storage
    std::unique_ptr<std::uint8_t[], FreeBytes> storage;
    std::size_t byteCount = 0;
    std::vector<RGBQUAD> palette; // 8 bits only
    std::uint32_t selectedBy = 0; // context holding it (not for stock bitmaps)

    int BytesPerPixel() const { return bitsPerPixel / 8; }
    // Row y counted from the top of the image, as contexts address it.
    std::uint8_t* Row(int y) const {
        const int stored = topDown ? y : height - 1 - y;
        return pixels + static_cast<std::size_t>(stored) * static_cast<std::size_t>(stride);
    }
};

class RealizedFont; // FontEngine.h

struct FontObj : Object {
    FontObj() : Object(Kind::Font) {}
    LOGFONTA logFont;
    std::shared_ptr<RealizedFont> realized;
};

struct BrushObj : Object {
    BrushObj() : Object(Kind::Brush) {}
    COLORREF color = 0; // resolved RGB
    bool hollow = false;
};

struct IconObj : Object {
    IconObj() : Object(Kind::Icon) {}
    std::unique_ptr<BitmapObj> color; // 24 or 32 bits, top-down
    std::unique_ptr<BitmapObj> mask;  // 8 bits, 0 opaque / 1 transparent; may be null
    bool useAlpha = false;            // 32-bit colour with a meaningful alpha byte
};

enum class DcType : std::uint8_t { Memory, Window, Screen };

struct DcObj : Object {
    DcObj() : Object(Kind::Dc) {}
    DcType type = DcType::Memory;
    HWND window;
    HBITMAP bitmap;
    POINT surfaceOrigin;             // window: where its client (0, 0) is in the bitmap
    std::optional<RECT> surfaceClip; // window: its area in the bitmap
    POINT viewportOrigin;
    std::optional<RECT> clip; // device (bitmap) coordinates, set by the clip calls
    HFONT font;               // null: the stock system font
    HBRUSH brush;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
};

// ---- Handle table ----
std::uint32_t Register(std::unique_ptr<Object> object);
Object* Find(std::uint32_t handle);
template <class T> T* FindAs(std::uint32_t handle, Kind kind) {
    Object* o = Find(handle);
    return (o && o->kind == kind) ? static_cast<T*>(o) : nullptr;
}
inline BitmapObj* FindBitmap(std::uint32_t h) {
    return FindAs<BitmapObj>(h, Kind::Bitmap);
}
inline FontObj* FindFont(std::uint32_t h) {
    return FindAs<FontObj>(h, Kind::Font);
}
inline BrushObj* FindBrush(std::uint32_t h) {
    return FindAs<BrushObj>(h, Kind::Brush);
}
inline IconObj* FindIcon(std::uint32_t h) {
    return FindAs<IconObj>(h, Kind::Icon);
}
inline DcObj* FindDc(std::uint32_t h) {
    return FindAs<DcObj>(h, Kind::Dc);
}
// Frees the object and retires its handle value.
void Unregister(std::uint32_t handle);
// A context going away: its bitmap, font and brush are no longer selected by it.
void ReleaseDcSelections(DcObj& dc);

// Stock objects (made on first use).
HBITMAP StockBitmap();
HFONT StockFont(int which);
HBRUSH StockBrush(int which);

// ---- Bitmaps ----
// A new zeroed bitmap object, or null when the size is refused (depth, zero or negative
// sizes, more than 2^31 - 1 bytes). Uncleared, the pixel memory is left as the allocator
// gives it, for a caller that writes every byte before anything reads it.
std::unique_ptr<BitmapObj> MakeBitmap(int width, int height, int bitsPerPixel, bool topDown,
                                      bool cleared = true);
std::unique_ptr<BitmapObj> CloneBitmap(const BitmapObj& source);

// Pixel conversion: 0x00RRGGBB ("xrgb", the byte order of a 32-bit pixel read as a
// little-endian word) to and from one bitmap's format.
std::uint32_t ReadPixel(const BitmapObj& b, const std::uint8_t* row, int x);
void WritePixel(BitmapObj& b, std::uint8_t* row, int x, std::uint32_t xrgb);
// The stored value of a colour in the bitmap's format (palette index for 8 bits).
std::uint32_t EncodeColor(const BitmapObj& b, std::uint32_t xrgb);
int NearestPaletteIndex(const std::vector<RGBQUAD>& palette, std::uint32_t xrgb);
// Whole runs of pixels: `in`/`out` start at the run's first pixel in the format's layout.
void DecodeRow(const BitmapObj& format, const std::uint8_t* in, int count, std::uint32_t* out);
void EncodeRow(const BitmapObj& format, const std::uint32_t* in, int count, std::uint8_t* out);
void ReadRow(const BitmapObj& b, int y, int x, int count, std::uint32_t* out);
void WriteRow(BitmapObj& b, int y, int x, int count, const std::uint32_t* in);
// True when two bitmaps store pixels the same way (depth, and colour table for 8 bits).
bool SameFormat(const BitmapObj& a, const BitmapObj& b);

// Raster operations: the plain per-bit loop instead of the word-wide kernels, for tests
// (also forced by TAVELO_GDI_REFERENCE=1 in the environment).
void ForceReferenceRasterOps(bool on);
// The word-wide kernels without the wider ones the processor may offer, for tests.
void ForceBaselineRasterOps(bool on);
bool ReferenceRasterOps();

constexpr std::uint32_t ColorrefToXrgb(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF XrgbToColorref(std::uint32_t x) {
    return ((x & 0xFF) << 16) | (x & 0xFF00) | ((x >> 16) & 0xFF);
}

// An icon from finished images (colour 24 or 32 bits, mask 8 bits 0/1 or null), both
// top-down; null when the sizes differ.
HICON RegisterIcon(std::unique_ptr<BitmapObj> color, std::unique_ptr<BitmapObj> mask);

// ---- Drawing targets ----
// Coordinates at or beyond this are refused by the drawing calls (origins are clamped to
// it), so that sums of origins, coordinates and lengths never overflow.
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 27;

// What a context draws on: its bitmap, the offset from logical to bitmap coordinates and
// the clip in bitmap coordinates (inside the bitmap, possibly empty).
struct Target {
    DcObj* dc = nullptr;
    BitmapObj* bitmap = nullptr;
    int dx = 0, dy = 0;
    RECT clip;
    bool Empty() const { return clip.left >= clip.right || clip.top >= clip.bottom; }
};
bool ResolveTarget(HDC dc, Target& target);
// Intersects two rectangles (exclusive right/bottom); the result may be empty.
RECT Intersect(const RECT& a, const RECT& b);
// Fills a rectangle of bitmap coordinates (already clipped) with a colour.
void FillDeviceRect(BitmapObj& b, const RECT& r, std::uint32_t xrgb);

} // namespace tavelo::platform::gdi::detail
