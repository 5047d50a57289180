// Icons: a colour image and an AND mask (or an alpha channel), drawn the classic way:
// destination AND mask, then XOR colour.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

namespace tavelo::platform::gdi {

using namespace detail;

namespace {

// Copies any bitmap into the given depth, top-down.
std::unique_ptr<BitmapObj> Convert(const BitmapObj& src, int bitsPerPixel) {
    // The copy is top-down whatever the source is; Row hides the difference, so both loops below
    // address rows from the top of the image.
    auto out = MakeBitmap(src.width, src.height, bitsPerPixel, true);
    if (!out) return nullptr;
    // A 32-bit source is copied byte for byte because ReadRow and WriteRow carry pixels as
    // 0x00RRGGBB, which has no room for the alpha byte. Width and depth are equal on both sides,
    // so one stride fits both rows.
    if (bitsPerPixel == 32 && src.bitsPerPixel == 32) {
        for (int y = 0; y < src.height; ++y)
            std::copy_n(src.Row(y), src.stride, out->Row(y));
        return out;
    }
    std::vector<std::uint32_t> row(static_cast<std::size_t>(src.width));
    for (int y = 0; y < src.height; ++y) {
        ReadRow(src, y, 0, src.width, row.data());
        WriteRow(*out, y, 0, src.width, row.data());
    }
    return out;
}

// Tells whether the fourth byte of a 32-bit image carries alpha: a single non-zero value is
// enough. If all are zero the bytes are taken as unused, since blending with them would make the
// whole icon invisible.
bool HasAlpha(const BitmapObj& b) {
    if (b.bitsPerPixel != 32) return false;
    for (int y = 0; y < b.height; ++y) {
        const std::uint8_t* row = b.Row(y);
        for (int x = 0; x < b.width; ++x) {
            if (row[4 * x + 3] != 0) return true;
        }
    }
    return false;
}

} // namespace

namespace detail {
// Used by the icon decoder: takes ownership of ready-made images.
HICON RegisterIcon(std::unique_ptr<BitmapObj> color, std::unique_ptr<BitmapObj> mask) {
    // DrawIconEx and GetIconInfo index the mask with the colour image's rows and columns, so the
    // sizes must match. A null colour, such as a failed Convert, is refused here as well.
    if (!color || (mask && (mask->width != color->width || mask->height != color->height))) {
        return HICON{};
    }
    auto icon = std::make_unique<IconObj>();
    // Has to run before the move below, which leaves color null.
    icon->useAlpha = HasAlpha(*color);
    icon->color = std::move(color);
    icon->mask = std::move(mask);
    return HICON{Register(std::move(icon))};
}
} // namespace detail

// Builds an icon from copies of the caller's bitmaps, which remain the caller's to delete. A
// missing mask is accepted, a missing or stock colour bitmap is not. The fIcon and hotspot fields
// are not read.
HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info) return HICON{};
    BitmapObj* color = FindBitmap(info->hbmColor.value);
    if (!color || color->stock) return HICON{};
    std::unique_ptr<BitmapObj> maskCopy;
    if (info->hbmMask) {
        BitmapObj* mask = FindBitmap(info->hbmMask.value);
        if (!mask || mask->width != color->width || mask->height != color->height) return HICON{};
        maskCopy = MakeBitmap(mask->width, mask->height, 8, true);
        if (!maskCopy) return HICON{};
        maskCopy->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        for (int y = 0; y < mask->height; ++y) {
            const std::uint8_t* row = mask->Row(y);
            for (int x = 0; x < mask->width; ++x) {
                // The test is on the decoded colour, not the stored index, so a mask of any depth
                // works: black becomes 0 (opaque), every other colour 1 (transparent).
                maskCopy->Row(y)[x] = ReadPixel(*mask, row, x) != 0 ? 1 : 0;
            }
        }
    }
    // Only a 32-bit source keeps its depth, for the alpha; lower depths are widened or converted
    // to 24 bits, so drawing meets just two colour formats.
    auto colorCopy = Convert(*color, color->bitsPerPixel == 32 ? 32 : 24);
    return RegisterIcon(std::move(colorCopy), std::move(maskCopy));
}

BOOL DestroyIcon(HICON icon) {
    if (!FindIcon(icon.value)) return FALSE;
    Unregister(icon.value);
    return TRUE;
}

// Hands out new bitmaps that the caller owns and must delete; the icon keeps its own. They are
// bottom-up while the icon's are top-down, hence the copy row by row.
BOOL GetIconInfo(HICON iconHandle, ICONINFO* info) {
    IconObj* icon = FindIcon(iconHandle.value);
    if (!icon || !info) return FALSE;
    const BitmapObj& c = *icon->color;
    auto mask = MakeBitmap(c.width, c.height, 8, false);
    auto color = MakeBitmap(c.width, c.height, c.bitsPerPixel, false);
    if (!mask || !color) return FALSE;
    mask->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    for (int y = 0; y < c.height; ++y) {
        std::copy_n(c.Row(y), c.stride, color->Row(y));
        // Without a mask the new one stays zeroed, which reads as opaque everywhere.
        if (icon->mask) std::copy_n(icon->mask->Row(y), icon->mask->stride, mask->Row(y));
    }
    // The hotspot is not stored with the icon; the centre is reported, 16, 16 for a 32 by 32
    // image.
    info->fIcon = TRUE;
    info->xHotspot = static_cast<DWORD>(c.width / 2);
    info->yHotspot = static_cast<DWORD>(c.height / 2);
    info->hbmMask = HBITMAP{Register(std::move(mask))};
    info->hbmColor = HBITMAP{Register(std::move(color))};
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON iconHandle, int width, int height, UINT, HBRUSH,
                UINT flags) {
    IconObj* icon = FindIcon(iconHandle.value);
    Target t;
    if (!icon || !ResolveTarget(dc, t) || (flags & DI_NORMAL) == 0) return FALSE;
    const BitmapObj& c = *icon->color;
    // A size of 0 means the image's own size; negative sizes are refused just below.
    const int w = width > 0 ? width : c.width;
    const int h = height > 0 ? height : c.height;
    if (width < 0 || height < 0) return FALSE;
    BitmapObj& dest = *t.bitmap;
    for (int row = 0; row < h; ++row) {
        // 64-bit sums keep a large position plus offset from overflowing before the clip test.
        // Once inside the clip, the value fits an int and lies within the bitmap.
        const std::int64_t dy = std::int64_t{y} + row + t.dy;
        if (dy < t.clip.top || dy >= t.clip.bottom) continue;
        // Nearest-row scaling, rounding down: 32 rows drawn at 48 map row 47 to 47 * 32 / 48 = 31.
        // As row is below h, the result stays below the image height.
        const int sy = static_cast<int>(static_cast<std::int64_t>(row) * c.height / h);
        const std::uint8_t* cRow = c.Row(sy);
        const std::uint8_t* mRow = icon->mask ? icon->mask->Row(sy) : nullptr;
        std::uint8_t* dRow = dest.Row(static_cast<int>(dy));
        for (int col = 0; col < w; ++col) {
            const std::int64_t dx = std::int64_t{x} + col + t.dx;
            if (dx < t.clip.left || dx >= t.clip.right) continue;
            const int sx = static_cast<int>(static_cast<std::int64_t>(col) * c.width / w);
            const std::uint32_t color = ReadPixel(c, cRow, sx);
            const std::uint32_t d = ReadPixel(dest, dRow, static_cast<int>(dx));
            std::uint32_t out;
            // Alpha replaces the mask only when the image is drawn. With DI_MASK alone, even an
            // alpha icon takes the mask branch.
            if (icon->useAlpha && (flags & DI_IMAGE)) {
                const unsigned a = cRow[4 * sx + 3];
                if ((flags & DI_MASK) == 0) {
                    out = color;
                } else {
                    // Blends each channel with rounding: colour 200 over 100 at alpha 128 gives
                    // (25600 + 12700 + 127) / 255 = 150. Alpha 0 keeps the destination and 255
                    // gives the icon's colour.
                    const unsigned na = 255 - a;
                    auto mix = [&](int shift) {
                        return ((((color >> shift) & 255) * a + ((d >> shift) & 255) * na + 127) /
                                255)
                               << shift;
                    };
                    out = mix(16) | mix(8) | mix(0);
                }
            } else {
                const bool transparent = mRow && mRow[sx] != 0;
                // With both flags, an opaque pixel clears the destination and the XOR then yields
                // the icon's colour; a transparent one XORs into the destination, so black leaves
                // it alone and white inverts it. DI_MASK alone paints opaque pixels black, and
                // DI_IMAGE alone writes the colour as it is.
                const std::uint32_t andMask =
                    (flags & DI_MASK) ? (transparent ? 0xFFFFFF : 0) : 0xFFFFFF;
                const std::uint32_t base = (flags & DI_MASK) ? (d & andMask) : d;
                out = (flags & DI_IMAGE) ? (((flags & DI_MASK) ? base : 0) ^ color) : base;
            }
            WritePixel(dest, dRow, static_cast<int>(dx), out);
        }
    }
    return TRUE;
}

} // namespace tavelo::platform::gdi
