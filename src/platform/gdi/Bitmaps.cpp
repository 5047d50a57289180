// Device-independent bitmaps: creation, pixel formats, colour tables, and copying packed
// DIB data in and out.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tavelo::platform::gdi {
namespace detail {

// Common allocator for the bitmaps made in this unit; returns null for a bad size, an unsupported
// depth or lack of memory. Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, which
// round up to 16 bytes. With cleared false the pixels hold arbitrary bytes until they are written.
std::unique_ptr<BitmapObj> MakeBitmap(int width, int height, int bitsPerPixel, bool topDown,
                                      bool cleared) {
    if (width <= 0 || height <= 0) return nullptr;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        return nullptr;
    }
    // Sizes are checked in 64 bits before anything is allocated: the row and the whole
    // image must both fit in a signed 32-bit byte count.
    const std::int64_t rowBytes = ((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
    const std::int64_t total = rowBytes * height;
    if (rowBytes > std::numeric_limits<std::int32_t>::max() ||
        total > std::numeric_limits<std::int32_t>::max()) {
        return nullptr;
    }
    auto b = std::make_unique<BitmapObj>();
    b->width = width;
    b->height = height;
    b->topDown = topDown;
    b->bitsPerPixel = bitsPerPixel;
    b->stride = static_cast<int>(rowBytes);
    b->byteCount = static_cast<std::size_t>(total);
    b->storage.reset(static_cast<std::uint8_t*>(cleared ? std::calloc(b->byteCount, 1)
                                                        : std::malloc(b->byteCount)));
    if (!b->storage) return nullptr;
    // pixels is a plain pointer into storage, so it stays valid only as long as the object owns
    // that block.
    b->pixels = b->storage.get();
    // An 8-bit bitmap starts with a grey ramp, index i being the grey level i, so its pixels have
    // colours even if no colour table is supplied.
    if (bitsPerPixel == 8) {
        b->palette.resize(256);
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<BYTE>(i);
            b->palette[static_cast<std::size_t>(i)] = RGBQUAD{v, v, v, 0};
        }
    }
    return b;
}

// Copies geometry, pixels and colour table, but no other state of the source. The row layout must
// be the one MakeBitmap computes, since the whole block is copied by the source's byte count.
std::unique_ptr<BitmapObj> CloneBitmap(const BitmapObj& source) {
    auto b = MakeBitmap(source.width, source.height, source.bitsPerPixel, source.topDown);
    if (!b) return nullptr;
    std::memcpy(b->pixels, source.pixels, source.byteCount);
    b->palette = source.palette;
    return b;
}

namespace {
// Widens 5 bits to 8 by repeating the top bits below, so the ends map exactly: 31 gives 248 | 7 =
// 255, 0 stays 0, and 16 gives 132.
inline std::uint32_t Expand5(std::uint32_t v) {
    return (v << 3) | (v >> 2);
}
} // namespace

// Returns the colour as 0x00RRGGBB whatever the storage format; row points to the start of the
// pixel row and x is not checked. This is the common form that the row functions exchange.
std::uint32_t ReadPixel(const BitmapObj& b, const std::uint8_t* row, int x) {
    switch (b.bitsPerPixel) {
    case 8: {
        const std::size_t i = row[x];
        // A colour table may have fewer than 256 entries; indexes past its end read as black.
        if (i >= b.palette.size()) return 0;
        const RGBQUAD& q = b.palette[i];
        return (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
    }
    case 16: {
        // The low byte comes first, and the fields are five bits each for red, green and blue from
        // bit 14 down; bit 15 is ignored.
        const std::uint32_t v = row[2 * x] | (std::uint32_t{row[2 * x + 1]} << 8);
        return (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
    }
    case 24: {
        const std::uint8_t* p = row + 3 * x;
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    case 32: {
        const std::uint8_t* p = row + 4 * x;
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    }
    return 0;
}

// Finds the entry with the smallest squared distance in red, green and blue. An empty table gives
// 0, which ReadPixel then shows as black.
int NearestPaletteIndex(const std::vector<RGBQUAD>& palette, std::uint32_t xrgb) {
    const int r = (xrgb >> 16) & 255, g = (xrgb >> 8) & 255, bl = xrgb & 255;
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].rgbRed - r, dg = palette[i].rgbGreen - g,
                  db = palette[i].rgbBlue - bl;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when several entries are equally near, so
        // duplicate colours map predictably.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
            // Nothing can be nearer than an exact match.
            if (d == 0) break;
        }
    }
    return best;
}

// Turns 0x00RRGGBB into the value stored for one pixel: an index, a 5-5-5 word or the colour
// itself. At 16 bits the low three bits of each part are dropped, so 0xFF8040 becomes 31, 16, 8,
// packed as 0x7E08.
std::uint32_t EncodeColor(const BitmapObj& b, std::uint32_t xrgb) {
    switch (b.bitsPerPixel) {
    case 8:
        return static_cast<std::uint32_t>(NearestPaletteIndex(b.palette, xrgb));
    case 16:
        return (((xrgb >> 19) & 31) << 10) | (((xrgb >> 11) & 31) << 5) | ((xrgb >> 3) & 31);
    default:
        return xrgb & 0xFFFFFF;
    }
}

// Counterpart of ReadPixel. At 8 and 16 bits a colour may come back changed, as only the nearest
// entry or five bits per part are kept.
void WritePixel(BitmapObj& b, std::uint8_t* row, int x, std::uint32_t xrgb) {
    switch (b.bitsPerPixel) {
    case 8:
        row[x] = static_cast<std::uint8_t>(NearestPaletteIndex(b.palette, xrgb));
        break;
    case 16: {
        const std::uint32_t v = EncodeColor(b, xrgb);
        row[2 * x] = static_cast<std::uint8_t>(v);
        row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        break;
    }
    case 24: {
        std::uint8_t* p = row + 3 * x;
        p[0] = static_cast<std::uint8_t>(xrgb);
        p[1] = static_cast<std::uint8_t>(xrgb >> 8);
        p[2] = static_cast<std::uint8_t>(xrgb >> 16);
        break;
    }
    case 32: {
        std::uint8_t* p = row + 4 * x;
        p[0] = static_cast<std::uint8_t>(xrgb);
        p[1] = static_cast<std::uint8_t>(xrgb >> 8);
        p[2] = static_cast<std::uint8_t>(xrgb >> 16);
        // The fourth byte is written as zero, matching what EncodeRow stores for 32-bit pixels.
        p[3] = 0;
        break;
    }
    }
}

// Decodes count pixels starting at in; only the depth and colour table of format are used, so it
// need not own the pixels. The two common depths have their own loops to avoid choosing the format
// for each pixel.
void DecodeRow(const BitmapObj& format, const std::uint8_t* in, int count, std::uint32_t* out) {
    switch (format.bitsPerPixel) {
    case 24:
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = in + 3 * i;
            out[i] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
        break;
    case 32:
        for (int i = 0; i < count; ++i) {
            std::uint32_t v;
            // Copying through memcpy needs no alignment of the input. The mask then drops the
            // unused top byte, so callers can compare colours directly.
            std::memcpy(&v, in + 4 * i, 4);
            out[i] = v & 0xFFFFFF;
        }
        break;
    default:
        for (int i = 0; i < count; ++i)
            out[i] = ReadPixel(format, in, i);
    }
}

// Inverse of DecodeRow for a run of pixels; out must have room for count pixels, and padding at
// the end of the row is not written.
void EncodeRow(const BitmapObj& format, const std::uint32_t* in, int count, std::uint8_t* out) {
    switch (format.bitsPerPixel) {
    case 24:
        for (int i = 0; i < count; ++i) {
            std::uint8_t* p = out + 3 * i;
            p[0] = static_cast<std::uint8_t>(in[i]);
            p[1] = static_cast<std::uint8_t>(in[i] >> 8);
            p[2] = static_cast<std::uint8_t>(in[i] >> 16);
        }
        break;
    case 32:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t v = in[i] & 0xFFFFFF;
            std::memcpy(out + 4 * i, &v, 4);
        }
        break;
    case 16:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t v = EncodeColor(format, in[i]);
            out[2 * i] = static_cast<std::uint8_t>(v);
            out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        break;
    case 8: {
        // A nearest-colour search per pixel is slow; a small direct-mapped memo of recent
        // colours keeps photos and runs of one colour fast.
        constexpr int kMemo = 1024;
        std::uint32_t keys[kMemo];
        std::uint8_t values[kMemo];
        // Colours are masked to 24 bits, so this key can match none of them and marks a slot as
        // empty; values needs no initial content.
        std::fill_n(keys, kMemo, 0xFFFFFFFFu);
        for (int i = 0; i < count; ++i) {
            const std::uint32_t c = in[i] & 0xFFFFFF;
            // The product wraps at 32 bits and the shift keeps its top ten, so the slot lies in
            // 0..1023.
            const std::uint32_t slot = (c * 2654435761u) >> 22;
            // Two colours sharing a slot simply evict each other. The full colour is compared, so
            // a collision costs a new search but never gives a wrong index.
            if (keys[slot] != c) {
                keys[slot] = c;
                values[slot] = static_cast<std::uint8_t>(NearestPaletteIndex(format.palette, c));
            }
            out[i] = values[slot];
        }
        break;
    }
    }
}

// Reads count pixels of row y from column x. Nothing is clipped here: the caller must keep x +
// count within the width and y within the height.
void ReadRow(const BitmapObj& b, int y, int x, int count, std::uint32_t* out) {
    DecodeRow(b,
              b.Row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(b.BytesPerPixel()),
              count, out);
}

// Same contract as ReadRow: the span must already be clipped to the bitmap.
void WriteRow(BitmapObj& b, int y, int x, int count, const std::uint32_t* in) {
    EncodeRow(b, in, count,
              b.Row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(b.BytesPerPixel()));
}

// True when raw pixel values mean the same colours in both bitmaps. Above 8 bits the depth settles
// it; 8-bit pixels are indexes, so the tables must agree in length and in each colour. The
// reserved byte is not compared.
bool SameFormat(const BitmapObj& a, const BitmapObj& b) {
    if (a.bitsPerPixel != b.bitsPerPixel) return false;
    if (a.bitsPerPixel != 8) return true;
    if (a.palette.size() != b.palette.size()) return false;
    for (std::size_t i = 0; i < a.palette.size(); ++i) {
        const RGBQUAD &p = a.palette[i], &q = b.palette[i];
        if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue)
            return false;
    }
    return true;
}

} // namespace detail

using namespace detail;

namespace {

// The palette of an 8-bit DIB description: biClrUsed entries (0 = 256), at most 256.
std::vector<RGBQUAD> PaletteOf(const BITMAPINFO& info) {
    std::size_t n = info.bmiHeader.biClrUsed == 0 ? 256 : info.bmiHeader.biClrUsed;
    // The cap matches what an 8-bit index can address. The caller's structure must really hold
    // this many entries after its header.
    n = std::min<std::size_t>(n, 256);
    return std::vector<RGBQUAD>(info.bmiColors, info.bmiColors + n);
}

// Accepts uncompressed single-plane images only. A negative height means top-down rows, and the
// smallest LONG is refused because it has no positive counterpart to negate to.
bool ValidHeader(const BITMAPINFOHEADER& h) {
    return h.biSize >= 40 && h.biPlanes == 1 && h.biCompression == BI_RGB && h.biWidth > 0 &&
           h.biHeight != 0 && h.biHeight != std::numeric_limits<LONG>::min();
}

// Shared by both section functions, which have checked info and set *bits to null beforehand, so
// the early returns here leave no stale pointer. A null dc is allowed; any other must name a known
// device context.
HBITMAP MakeDIBSection(HDC dc, const BITMAPINFO* info, void** bits, bool cleared) {
    if (dc && !FindDc(dc.value)) return HBITMAP{};
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!ValidHeader(h)) return HBITMAP{};
    const bool topDown = h.biHeight < 0;
    auto b =
        MakeBitmap(h.biWidth, topDown ? -h.biHeight : h.biHeight, h.biBitCount, topDown, cleared);
    if (!b) return HBITMAP{};
    if (b->bitsPerPixel == 8) {
        // Replaces the grey ramp from MakeBitmap with the caller's colours, possibly fewer than
        // 256.
        b->palette = PaletteOf(*info);
    }
    // Fetched now because b is empty once ownership moves to Register; the pixel block itself does
    // not move.
    std::uint8_t* memory = b->pixels;
    const HBITMAP handle{Register(std::move(b))};
    // The pointer is handed out only with a valid handle, as the registered object owns the memory
    // behind it.
    if (handle && bits) *bits = memory;
    return handle;
}

} // namespace

// Pixels start zeroed. Only direct colours and memory allocated here are supported, so a
// file-mapping section, an offset or another usage is refused with a null handle.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset) {
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section || offset != 0) return HBITMAP{};
    return MakeDIBSection(dc, info, bits, true);
}

// Skips the zero fill, which saves time on large images. The caller must write all the pixels
// before anything reads them.
HBITMAP CreateDIBSectionForOverwrite(HDC dc, const BITMAPINFO* info, void** bits) {
    if (bits) *bits = nullptr;
    if (!info) return HBITMAP{};
    return MakeDIBSection(dc, info, bits, false);
}

// Takes depth and colour table from the bitmap selected in the device context. Without a context,
// or while a stock bitmap is selected, the result has 32 bits.
HBITMAP CreateCompatibleBitmap(HDC dcHandle, int width, int height) {
    int depth = 32;
    const std::vector<RGBQUAD>* palette = nullptr;
    if (dcHandle) {
        DcObj* dc = FindDc(dcHandle.value);
        if (!dc) return HBITMAP{};
        if (BitmapObj* b = FindBitmap(dc->bitmap.value); b && !b->stock) {
            depth = b->bitsPerPixel;
            palette = &b->palette;
        }
    }
    auto b = MakeBitmap(width, height, depth, false);
    if (!b) return HBITMAP{};
    // Copied before Register, while the borrowed pointer to the selected bitmap's table is surely
    // still good.
    if (palette) b->palette = *palette;
    return HBITMAP{Register(std::move(b))};
}

UINT GetDIBColorTable(HDC dcHandle, UINT start, UINT count, RGBQUAD* colors) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc || !colors) return 0;
    BitmapObj* b = FindBitmap(dc->bitmap.value);
    if (!b || b->bitsPerPixel != 8 || b->stock || start >= b->palette.size()) return 0;
    // Cut to what the table holds: with 16 entries, start 10 and count 20 give 6. The start test
    // above keeps the subtraction from wrapping.
    const UINT n = std::min<UINT>(count, static_cast<UINT>(b->palette.size()) - start);
    std::copy_n(b->palette.begin() + start, n, colors);
    return n;
}

// Changes how existing 8-bit pixels look without touching them, since they are only indexes.
// Returns the number of entries set, cut at 256: start 250 and count 10 set 6.
UINT SetDIBColorTable(HDC dcHandle, UINT start, UINT count, const RGBQUAD* colors) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc || !colors) return 0;
    BitmapObj* b = FindBitmap(dc->bitmap.value);
    if (!b || b->bitsPerPixel != 8 || b->stock || start >= 256) return 0;
    const UINT n = std::min<UINT>(count, 256 - start);
    // A short table grows to reach the new entries: from 16 entries, start 20 and count 4 make 24,
    // and the gap 16..19 becomes black.
    if (b->palette.size() < start + n) b->palette.resize(start + n);
    std::copy_n(colors, n, b->palette.begin() + start);
    return n;
}

// Draws part of a caller's image row by row, clipped to source and destination. The buffer holds
// only the scan lines from startScan on, so a large image can be delivered in bands. Once the
// arguments pass, the result is lines, even if clipping leaves nothing to draw.
int SetDIBitsToDevice(HDC dcHandle, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                      int ySrc, UINT startScan, UINT lines, const void* bits,
                      const BITMAPINFO* info, UINT usage) {
    if (!bits || !info || usage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!ValidHeader(h)) return 0;
    Target t;
    if (!ResolveTarget(dcHandle, t)) return 0;
    // Describe the caller's memory as a bitmap object without owning it, so the pixel
    // readers apply; sizes are validated the same way as for a new bitmap.
    const bool topDown = h.biHeight < 0;
    // Widened before negation, so row comparisons below use one 64-bit type.
    const std::int64_t dibHeight = topDown ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    const int bpp = h.biBitCount;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
    const std::int64_t stride = ((static_cast<std::int64_t>(h.biWidth) * bpp + 31) / 32) * 4;
    if (stride * static_cast<std::int64_t>(lines) > std::numeric_limits<std::int32_t>::max())
        return 0;
    if (width == 0 || height == 0 || lines == 0) return static_cast<int>(lines);

    // Only depth and colour table matter to ReadPixel, which gets the row address separately; the
    // height of 1 is therefore just a placeholder.
    BitmapObj source;
    source.width = h.biWidth;
    source.height = 1;
    source.bitsPerPixel = bpp;
    source.stride = static_cast<int>(stride);
    if (bpp == 8) source.palette = PaletteOf(*info);
    const auto* base = static_cast<const std::uint8_t*>(bits);
    BitmapObj& dest = *t.bitmap;

    std::vector<std::uint32_t> row;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(height); ++i) {
        // i counts rows of the source part from its top.
        std::int64_t storageRow; // row index in storage order
        if (topDown) {
            storageRow = static_cast<std::int64_t>(ySrc) + i;
        } else {
            // Bottom-up storage keeps the lowest row first, so the top of the part is its highest
            // index: ySrc 0 and height 4 give rows 3, 2, 1, 0.
            storageRow =
                static_cast<std::int64_t>(ySrc) + static_cast<std::int64_t>(height) - 1 - i;
        }
        // Rows outside the image are skipped one by one, so the remaining rows keep their place on
        // the destination.
        if (storageRow < 0 || storageRow >= dibHeight) continue;
        // Rows belonging to another band are left for the call that brings them.
        if (storageRow < startScan || storageRow >= static_cast<std::int64_t>(startScan) + lines)
            continue;
        // The clip box is in pixels of the target bitmap, so the context's offset is added before
        // comparing.
        const std::int64_t dy = static_cast<std::int64_t>(yDest) + i + t.dy;
        if (dy < t.clip.top || dy >= t.clip.bottom) continue;
        // Columns: source x in [xSrc, xSrc + width) ∩ [0, biWidth), destination in clip.
        std::int64_t sx0 = std::max<std::int64_t>(xSrc, 0);
        std::int64_t sx1 =
            std::min<std::int64_t>(static_cast<std::int64_t>(xSrc) + width, h.biWidth);
        // Columns cut off on the source's left shift the destination too: xSrc -2 and xDest 10
        // start at source 0 and destination 12, before the offset.
        std::int64_t dx0 = static_cast<std::int64_t>(xDest) + t.dx + (sx0 - xSrc);
        if (dx0 < t.clip.left) {
            // Cutting at the clip's left edge advances both sides equally: a start 3 pixels
            // outside skips 3 source columns.
            sx0 += t.clip.left - dx0;
            dx0 = t.clip.left;
        }
        // With dx0 at 15, ten columns left and a right edge of 20, only five remain.
        if (dx0 + (sx1 - sx0) > t.clip.right) sx1 = sx0 + (t.clip.right - dx0);
        // Must come before the count is used, since clipping can leave an empty or even negative
        // span.
        if (sx1 <= sx0) continue;
        const int count = static_cast<int>(sx1 - sx0);
        row.resize(static_cast<std::size_t>(count));
        // The buffer begins at startScan, so with startScan 10 storage row 12 lies two strides in.
        const std::uint8_t* src = base + static_cast<std::size_t>(storageRow - startScan) *
                                             static_cast<std::size_t>(stride);
        for (int k = 0; k < count; ++k)
            row[static_cast<std::size_t>(k)] = ReadPixel(source, src, static_cast<int>(sx0) + k);
        // Passing through 0x00RRGGBB lets source and destination differ in depth; WriteRow picks
        // the nearest index for an 8-bit target.
        WriteRow(dest, static_cast<int>(dy), static_cast<int>(dx0), count, row.data());
    }
    return static_cast<int>(lines);
}

// Answers questions about the bitmap when bits is null or the header's depth is 0, and otherwise
// copies rows out, converting if needed. Returns the bitmap's height for a query, the number of
// rows copied for a copy, and 0 on refusal.
int GetDIBits(HDC dcHandle, HBITMAP bitmap, UINT startScan, UINT lines, void* bits,
              BITMAPINFO* info, UINT usage) {
    if (!info || usage != DIB_RGB_COLORS || (dcHandle && !FindDc(dcHandle.value))) return 0;
    BitmapObj* b = FindBitmap(bitmap.value);
    if (!b) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0 || !bits) {
        const bool ask = h.biBitCount == 0;
        h.biSize = 40;
        h.biWidth = b->width;
        // Only a zero depth asks for the bitmap's own format. With a depth given and no buffer,
        // the caller's depth and height stay, and the image size is computed for that depth.
        if (ask) {
            h.biHeight = b->topDown ? -b->height : b->height;
            h.biBitCount = static_cast<WORD>(b->bitsPerPixel);
        }
        h.biPlanes = 1;
        h.biCompression = BI_RGB;
        const std::int64_t stride =
            ((static_cast<std::int64_t>(b->width) * h.biBitCount + 31) / 32) * 4;
        // Size of the whole image, not of the requested lines: 5 by 10 pixels at 24 bits are 16 *
        // 10 = 160 bytes.
        h.biSizeImage = static_cast<DWORD>(stride * b->height);
        if (h.biBitCount == 8) {
            h.biClrUsed = static_cast<DWORD>(b->palette.size());
            std::copy(b->palette.begin(), b->palette.end(), info->bmiColors);
        }
        // A zero depth together with a buffer goes on to copy, using the header just filled in.
        if (!bits) return b->height;
    }
    const int bpp = h.biBitCount;
    // Output is 24 or 32 bits, or 8 bits from an 8-bit bitmap; no reduction to a colour table is
    // done here.
    if (bpp != 24 && bpp != 32 && !(bpp == 8 && b->bitsPerPixel == 8)) return 0;
    if (h.biWidth != b->width) return 0;
    // Only the sign of the caller's height counts, choosing the row order of the output; its size
    // is not compared with the bitmap.
    const bool topDown = h.biHeight < 0;
    const std::int64_t stride = ((static_cast<std::int64_t>(b->width) * bpp + 31) / 32) * 4;
    // The indexes mean nothing without their colours, so the table goes out with them. info must
    // have room for all its entries.
    if (bpp == 8) {
        std::copy(b->palette.begin(), b->palette.end(), info->bmiColors);
        h.biClrUsed = static_cast<DWORD>(b->palette.size());
    }
    auto* out = static_cast<std::uint8_t*>(bits);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(b->width));
    int copied = 0;
    // Scan lines count in the output's order, and a request past the end is cut short: start 8 and
    // 5 lines of a 10-row bitmap copy 2.
    for (std::int64_t s = startScan;
         s < static_cast<std::int64_t>(startScan) + lines && s < b->height; ++s) {
        const int yTop = topDown ? static_cast<int>(s) : b->height - 1 - static_cast<int>(s);
        std::uint8_t* dst =
            out + static_cast<std::size_t>(s - startScan) * static_cast<std::size_t>(stride);
        if (bpp == 8) {
            // Copies the indexes unchanged and leaves the padding bytes of the output row as they
            // were.
            std::memcpy(dst, b->Row(yTop), static_cast<std::size_t>(b->width));
        } else {
            ReadRow(*b, yTop, 0, b->width, row.data());
            // Carries nothing but the depth, which is all WritePixel needs for 24 and 32 bits.
            BitmapObj shape;
            shape.bitsPerPixel = bpp;
            for (int x = 0; x < b->width; ++x)
                WritePixel(shape, dst, x, row[static_cast<std::size_t>(x)]);
        }
        ++copied;
    }
    return copied;
}

} // namespace tavelo::platform::gdi
