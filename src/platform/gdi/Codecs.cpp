// BMP and ICO readers and writers. Every size in a header is checked against the bytes that
// are actually there before anything is allocated, so hostile headers cannot ask for more
// memory than the data could fill; every failure is error 481.
#include "platform/automation/RuntimeError.h"
#include "platform/gdi/DecodeLimits.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Png.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tavelo::platform::gdi {

using namespace detail;
using automation::ErrorNumber;
using automation::Raise;

namespace {

// Does not return, so callers can go on after a failed check as if the condition held, with no
// error value to pass back.
[[noreturn]] void Invalid(const char* why) {
    Raise(ErrorNumber::InvalidPicture, why);
}

// Reads little-endian values at absolute offsets and raises an error for a range outside the data.
// It only views the bytes, so the buffer must outlive the reader and the pointers and spans it
// hands out.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t size() const { return data_.size(); }
    // The count is compared with what remains after the offset, rather than adding the two,
    // because a sum of large header values could wrap around and pass. The first test keeps the
    // subtraction from wrapping. A count of zero at the very end is accepted.
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    // The comma operator runs the range check before the byte is touched.
    std::uint32_t U8(std::size_t o) const { return Need(o, 1), data_[o]; }
    std::uint32_t U16(std::size_t o) const {
        return Need(o, 2), data_[o] | (std::uint32_t{data_[o + 1]} << 8);
    }
    std::uint32_t U32(std::size_t o) const {
        Need(o, 4);
        // The bytes are widened to unsigned before shifting, since a byte of 128 or more shifted
        // left by 24 would not fit in a signed int.
        return data_[o] | (std::uint32_t{data_[o + 1]} << 8) | (std::uint32_t{data_[o + 2]} << 16) |
               (std::uint32_t{data_[o + 3]} << 24);
    }
    std::int32_t I32(std::size_t o) const { return static_cast<std::int32_t>(U32(o)); }
    const std::uint8_t* At(std::size_t o, std::size_t count) const {
        return Need(o, count), data_.data() + o;
    }
    std::span<const std::uint8_t> Sub(std::size_t o, std::size_t count) const {
        Need(o, count);
        return data_.subspan(o, count);
    }

  private:
    void Need(std::size_t o, std::size_t count) const {
        if (!Has(o, count)) Invalid("truncated data");
    }
    std::span<const std::uint8_t> data_;
};

// Bytes in one stored row, padded to a multiple of four. Three pixels of 24 bits are 72 bits,
// which round up to three 32-bit words, or 12 bytes. The 64-bit width keeps the product from
// overflowing for widths that fit in 32 bits.
std::size_t Stride(std::int64_t width, int bpp) {
    return static_cast<std::size_t>(((width * bpp + 31) / 32) * 4);
}

// The shift and width of a bit mask, to scale a field to 8 bits.
struct Field {
    int shift = 0, bits = 0;
    // Counts the zeros below the field, then the ones in it: 0x7C00 gives shift 10 and 5 bits. A
    // zero mask returns early, as the first loop would never end on it. Bits left over after the
    // run of ones mean a second group, as in 0x0F0F.
    explicit Field(std::uint32_t mask) {
        if (mask == 0) return;
        while (!(mask & 1))
            mask >>= 1, ++shift;
        while (mask & 1)
            mask >>= 1, ++bits;
        if (mask != 0) bits = 0; // not contiguous: treated as missing
    }
    std::uint32_t Get(std::uint32_t v) const {
        if (bits == 0) return 0;
        // A 32-bit field has its own case because shifting a 32-bit value by 32 is undefined.
        const std::uint32_t raw = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
        // Wide fields keep their top eight bits.
        if (bits >= 8) return raw >> (bits - 8);
        // Replicate the high bits into the low ones: 5 bits 31 becomes 255.
        std::uint32_t out = 0;
        for (int filled = 0; filled < 8; filled += bits)
            out = (out << bits) | raw;
        // The loop collects whole copies of the field, at least eight bits in all, and this drops
        // the excess. For 5 bits it holds two copies, 10 bits, and shifts by 2, so raw 16 gives
        // 528 and then 132.
        return (out >> (((8 + bits - 1) / bits) * bits - 8)) & 255;
    }
};

// A packed DIB: header at `offset`, pixels at `pixelOffset` (or right after the palette),
// `rows` rows of `width` pixels. Returns a bottom-up bitmap (8 bits with a colour table for
// up to 8 bits per pixel) and, for icons, reads nothing beyond the colour image.
struct Dib {
    std::int64_t width = 0, height = 0; // height: the rows of the colour image
    bool topDown = false;
    int bpp = 0;
    // 0 is uncompressed, 1 is run-length coding with 8 bits, 2 the same with 4 bits, and 3 means
    // the masks below describe the pixel fields.
    std::uint32_t compression = 0;
    std::vector<RGBQUAD> palette;
    // In the order red, green, blue, alpha. Zero means not given; DecodePixels then uses a default
    // for the three colours and leaves alpha at zero.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t pixels = 0; // offset of the first stored row
};

// Parses and checks the header and colour table but not the pixel rows: the offset left in pixels
// may still lie past the end of the data. The caller must run CheckRows, or decode with checked
// reads, before relying on it.
Dib ReadDibHeader(const Reader& r, std::size_t offset, bool icon) {
    Dib d;
    const std::uint32_t headerSize = r.U32(offset);
    std::size_t paletteEntry = 4;
    std::int64_t rawHeight;
    std::uint32_t colorsUsed = 0;
    // The oldest header form has 16-bit sizes, no compression field and three-byte colour entries.
    // colorsUsed stays zero, so a full colour table is expected.
    if (headerSize == 12) {
        d.width = r.U16(offset + 4);
        rawHeight = static_cast<std::int16_t>(r.U16(offset + 6));
        if (r.U16(offset + 8) != 1) Invalid("planes must be 1");
        d.bpp = static_cast<int>(r.U16(offset + 10));
        paletteEntry = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        d.width = r.I32(offset + 4);
        rawHeight = r.I32(offset + 8);
        if (r.U16(offset + 12) != 1) Invalid("planes must be 1");
        d.bpp = static_cast<int>(r.U16(offset + 14));
        d.compression = r.U32(offset + 16);
        colorsUsed = r.U32(offset + 32);
        // The longer headers hold the masks inside themselves, at offset 40; the alpha mask exists
        // only from 56 bytes on.
        if (headerSize >= 52) {
            for (int k = 0; k < (headerSize >= 56 ? 4 : 3); ++k)
                d.masks[k] = r.U32(offset + 40 + 4 * static_cast<std::size_t>(k));
        }
    } else {
        Invalid("unknown bitmap header");
    }
    if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32) {
        Invalid("unsupported bits per pixel");
    }
    if (d.compression == 3) {
        if (d.bpp != 16 && d.bpp != 32) Invalid("bit fields need 16 or 32 bits");
        // With the 40-byte header the three masks follow it instead, and there is no alpha mask.
        // Their 12 bytes are skipped again when the colour table is located below.
        if (headerSize == 40) {
            for (int k = 0; k < 3; ++k)
                d.masks[k] = r.U32(offset + 40 + 4 * static_cast<std::size_t>(k));
        }
    } else if (d.compression == 1 || d.compression == 2) {
        if (d.bpp != (d.compression == 1 ? 8 : 4)) Invalid("run-length coding needs 8 or 4 bits");
        if (rawHeight < 0) Invalid("run-length bitmaps are bottom-up");
    } else if (d.compression != 0) {
        Invalid("unsupported compression");
    }
    // The smallest 32-bit height is refused because its magnitude, 2147483648, is one more than an
    // int can hold, and rows are later counted with int.
    if (d.width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min()) {
        Invalid("bad size");
    }
    // A negative height means that the first stored row is the top one.
    d.topDown = rawHeight < 0;
    d.height = rawHeight < 0 ? -rawHeight : rawHeight;
    // An icon's header counts the rows of the colour image and of the mask together, so 64 stands
    // for an image 32 rows high.
    if (icon) {
        if (d.topDown || d.height % 2 != 0) Invalid("bad icon image height");
        d.height /= 2;
    }
    std::size_t paletteOffset =
        offset + headerSize + (d.compression == 3 && headerSize == 40 ? 12 : 0);
    if (d.bpp <= 8) {
        const std::uint32_t maxColors = 1u << d.bpp;
        // Zero means the full table for the depth, 16 entries for 4 bits. The check against the
        // maximum comes before the multiplication and the resize, so at most 256 entries are
        // allocated.
        const std::uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
        if (count > maxColors) Invalid("colour table too large");
        if (!r.Has(paletteOffset, count * paletteEntry)) Invalid("truncated colour table");
        d.palette.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Entries are stored blue, green, red. A fourth byte, where there is one, is ignored
            // and set to zero.
            const std::uint8_t* p = r.At(paletteOffset + i * paletteEntry, 3);
            d.palette[i] = RGBQUAD{p[0], p[1], p[2], 0};
        }
        paletteOffset += count * paletteEntry;
    } else if (colorsUsed != 0 && headerSize >= 40) {
        // A colour table may precede true-colour pixels; it is only a display hint.
        if (colorsUsed > 256) Invalid("colour table too large");
        paletteOffset += colorsUsed * 4;
    }
    // The position if the pixels follow directly; DecodeBmp replaces it when the file header names
    // an offset.
    d.pixels = paletteOffset;
    return d;
}

// Builds the bitmap from rows already known to be present.
std::unique_ptr<BitmapObj> DecodePixels(const Reader& r, const Dib& d, bool topDownResult) {
    const std::size_t stride = Stride(d.width, d.bpp);
    const bool paletted = d.bpp <= 8;
    // Depths of 1 and 4 bits are widened to one index per byte, so the colour table can be kept as
    // it is.
    int outBpp = paletted ? 8 : d.bpp;
    if (d.bpp == 16 && d.compression == 3) outBpp = 24; // arbitrary fields: widen
    if (d.width > std::numeric_limits<int>::max() || d.height > std::numeric_limits<int>::max()) {
        Invalid("bad size");
    }
    auto b =
        MakeBitmap(static_cast<int>(d.width), static_cast<int>(d.height), outBpp, topDownResult);
    if (!b) Invalid("image too large");
    if (paletted) b->palette = d.palette;
    // Without masks, 16-bit pixels are taken as 5-5-5 and 32-bit ones as eight bits per colour.
    // The fields are used only for compression 3; other pixels are copied as stored.
    const Field red(d.masks[0] ? d.masks[0] : (d.bpp == 16 ? 0x7C00u : 0xFF0000u));
    const Field green(d.masks[1] ? d.masks[1] : (d.bpp == 16 ? 0x03E0u : 0x00FF00u));
    const Field blue(d.masks[2] ? d.masks[2] : (d.bpp == 16 ? 0x001Fu : 0x0000FFu));
    const Field alpha(d.masks[3]);
    // Both orientations meet here: the stored row is mirrored for bottom-up data, while Row takes
    // y from the top however the result is laid out. In a bottom-up image of 10 rows, y 0 reads
    // stored row 9.
    for (std::int64_t y = 0; y < d.height; ++y) {
        // y counts rows from the top of the image.
        const std::int64_t stored = d.topDown ? y : d.height - 1 - y;
        const std::uint8_t* src =
            r.At(d.pixels + static_cast<std::size_t>(stored) * stride, stride);
        std::uint8_t* dst = b->Row(static_cast<int>(y));
        const int w = static_cast<int>(d.width);
        switch (d.bpp) {
        case 1:
            // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted right by 5.
            for (int x = 0; x < w; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            // The even pixel is in the high half of the byte, the odd one in the low half.
            for (int x = 0; x < w; ++x)
                dst[x] = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
            break;
        case 8:
        case 24:
            // Only the pixels are copied, not the source's row padding.
            std::memcpy(dst, src,
                        static_cast<std::size_t>(w) * static_cast<std::size_t>(d.bpp / 8));
            break;
        case 16:
            if (d.compression != 3) {
                std::memcpy(dst, src, static_cast<std::size_t>(w) * 2);
            } else {
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t v = src[2 * x] | (std::uint32_t{src[2 * x + 1]} << 8);
                    // Destination bytes are ordered blue, green, red, whatever order the masks
                    // describe.
                    dst[3 * x] = static_cast<std::uint8_t>(blue.Get(v));
                    dst[3 * x + 1] = static_cast<std::uint8_t>(green.Get(v));
                    dst[3 * x + 2] = static_cast<std::uint8_t>(red.Get(v));
                }
            }
            break;
        case 32:
            if (d.compression != 3) {
                std::memcpy(dst, src, static_cast<std::size_t>(w) * 4);
            } else {
                for (int x = 0; x < w; ++x) {
                    std::uint32_t v;
                    std::memcpy(&v, src + 4 * x, 4);
                    dst[4 * x] = static_cast<std::uint8_t>(blue.Get(v));
                    dst[4 * x + 1] = static_cast<std::uint8_t>(green.Get(v));
                    dst[4 * x + 2] = static_cast<std::uint8_t>(red.Get(v));
                    // With no alpha mask this writes zero.
                    dst[4 * x + 3] = static_cast<std::uint8_t>(alpha.Get(v));
                }
            }
            break;
        }
    }
    return b;
}

// Run-length coded pixels (8 or 4 bits): counted runs, and escapes for the end of a line,
// the end of the image, a jump, and literal pixels padded to whole words. Such data can
// describe a large image in a few bytes, so the image is capped; pixels that would fall
// outside it are dropped, and data that ends early is an error.

std::unique_ptr<BitmapObj> DecodeRunLength(const Reader& r, const Dib& d) {
    // Both sizes fit in 32 bits, so the 64-bit product cannot overflow. The cap is tested before
    // the bitmap is allocated.
    if (d.width * d.height > kMaxDecodedPixels) Invalid("run-length image too large");
    auto b = MakeBitmap(static_cast<int>(d.width), static_cast<int>(d.height), 8, false);
    if (!b) Invalid("image too large");
    b->palette = d.palette;
    const bool four = d.compression == 2;
    std::int64_t x = 0, y = 0; // y counts stored rows, from the bottom
    std::size_t at = d.pixels;
    // The position advances even for a dropped pixel. A run past the right edge does not wrap; x
    // returns to zero only at an end-of-line escape. Stored rows count from the bottom, so y is
    // mirrored for Row.
    auto put = [&](std::uint32_t index) {
        if (x < d.width && y < d.height)
            b->Row(static_cast<int>(d.height - 1 - y))[x] = static_cast<std::uint8_t>(index);
        ++x;
    };
    // Ends when the last row is closed or at the end-of-image escape. Data that stops before
    // either raises an error.
    while (y < d.height) {
        if (!r.Has(at, 2)) Invalid("truncated run-length data");
        const std::uint32_t count = r.U8(at), value = r.U8(at + 1);
        at += 2;
        if (count > 0) {
            // A 4-bit run alternates the two halves of its byte, high half first: count 5 with
            // value 0x3A gives 3, 10, 3, 10, 3.
            for (std::uint32_t k = 0; k < count; ++k)
                put(four ? ((k & 1) ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!r.Has(at, 2)) Invalid("truncated run-length data");
            // A jump moves right and up from the current position and may leave the image; put
            // then drops pixels, or the loop ends.
            x += r.U8(at);
            y += r.U8(at + 1);
            at += 2;
        } else {
            // Here value is the number of literal pixels, at least 3. Five 4-bit pixels take 3
            // bytes, and one padding byte follows.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (!r.Has(at, bytes)) Invalid("truncated run-length data");
            for (std::uint32_t k = 0; k < value; ++k) {
                const std::uint32_t byte = r.U8(at + (four ? k / 2 : k));
                put(four ? ((k & 1) ? byte & 15 : byte >> 4) : byte);
            }
            // The padding byte itself is not checked, so the position may end one past the data;
            // Has refuses such an offset on the next pass.
            at += bytes + (bytes & 1); // literals end on a word boundary
        }
    }
    return b;
}

// True when `rows` rows of `stride` bytes fit in `available` bytes (no product overflows).
bool Fits(std::size_t stride, std::int64_t rows, std::size_t available) {
    // Dividing instead of multiplying gives the same answer without overflow: three rows of 12
    // bytes in 35 fail, as 35 / 3 is 11. The first test also keeps zero out of the divisor.
    return rows <= 0 || stride <= available / static_cast<std::size_t>(rows);
}

// Must run before DecodePixels so that the bitmap it allocates is backed by real data. The offset
// is tested first; otherwise the subtraction could wrap to a huge size and let everything through.
void CheckRows(const Reader& r, const Dib& d) {
    if (!r.Has(d.pixels, 0) || !Fits(Stride(d.width, d.bpp), d.height, r.size() - d.pixels)) {
        Invalid("truncated pixels");
    }
}

// Low byte first, as the formats require; higher bits of x are dropped.
void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// The colour image of an icon as true colour, top-down (24 bits, or 32 keeping alpha).
std::unique_ptr<BitmapObj> ToTrueColor(std::unique_ptr<BitmapObj> b) {
    // Returned unchanged, including its row order, so the caller must already have asked for
    // top-down rows.
    if (b->bitsPerPixel == 24 || b->bitsPerPixel == 32) return b;
    auto out = MakeBitmap(b->width, b->height, 24, true);
    if (!out) Invalid("image too large");
    std::vector<std::uint32_t> row(static_cast<std::size_t>(b->width));
    // The rows pass through plain colour values, which resolves colour-table indexes and 16-bit
    // pixels alike.
    for (int y = 0; y < b->height; ++y) {
        ReadRow(*b, y, 0, b->width, row.data());
        WriteRow(*out, y, 0, b->width, row.data());
    }
    return out;
}

} // namespace

// Checks the file header, lets ReadDibHeader parse the rest from byte 14, and registers the
// decoded bitmap under the handle it returns.
HBITMAP DecodeBmp(std::span<const std::uint8_t> bytes) {
    const Reader r(bytes);
    // 26 bytes are the 14-byte file header and the smallest bitmap header, 12 bytes.
    if (r.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') Invalid("not a bitmap file");
    Dib d = ReadDibHeader(r, 14, false);
    const std::uint32_t offBits = r.U32(10);
    // Zero keeps the position right after the colour table. An offset past the end is caught later
    // by CheckRows or by the run-length reader's own checks.
    if (offBits != 0) {
        if (offBits < 14 + 12) Invalid("bad pixel offset");
        d.pixels = offBits;
    }
    // Run-length data has no fixed row size, so CheckRows does not apply and the decoder checks as
    // it reads.
    if (d.compression == 1 || d.compression == 2) {
        return HBITMAP{Register(DecodeRunLength(r, d))};
    }
    CheckRows(r, d);
    auto b = DecodePixels(r, d, false);
    return HBITMAP{Register(std::move(b))};
}

std::vector<std::uint8_t> EncodeBmp(HBITMAP handle) {
    BitmapObj* b = FindBitmap(handle.value);
    if (!b) Invalid("no bitmap");
    const std::size_t paletteBytes = b->bitsPerPixel == 8 ? b->palette.size() * 4 : 0;
    const std::size_t headerBytes = 14 + 40 + paletteBytes;
    std::vector<std::uint8_t> out;
    out.reserve(headerBytes + b->byteCount);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(headerBytes + b->byteCount));
    Put32(out, 0);
    // The pixel offset: 54 without a colour table, 1078 with 256 entries.
    Put32(out, static_cast<std::uint32_t>(headerBytes));
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(b->width));
    // A positive height declares bottom-up rows, which is why the loop below writes the last row
    // first, whatever order the bitmap itself uses.
    Put32(out, static_cast<std::uint32_t>(b->height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(b->bitsPerPixel));
    Put32(out, BI_RGB);
    Put32(out, static_cast<std::uint32_t>(b->byteCount));
    Put32(out, 3780); // 96 pixels per inch
    Put32(out, 3780);
    Put32(out, static_cast<std::uint32_t>(b->bitsPerPixel == 8 ? b->palette.size() : 0));
    Put32(out, 0);
    for (std::size_t i = 0; i < paletteBytes / 4; ++i) {
        const RGBQUAD& q = b->palette[i];
        out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
    }
    // Padding bytes are written as zeros, as the reader leaves them, so a picture saves back
    // to the same bytes whatever a caller wrote into its scan-line padding.
    const std::size_t used = (static_cast<std::size_t>(b->width) * b->bitsPerPixel + 7) / 8;
    // For three pixels of 24 bits, 9 bytes are used out of a stride of 12, which leaves 3 of
    // padding.
    const std::size_t padding = static_cast<std::size_t>(b->stride) - used;
    for (int y = b->height - 1; y >= 0; --y) {
        const std::uint8_t* row = b->Row(y);
        out.insert(out.end(), row, row + used);
        out.insert(out.end(), padding, std::uint8_t{0});
    }
    return out;
}

HICON DecodeIco(std::span<const std::uint8_t> bytes) {
    const Reader r(bytes);
    // The second word is 1 for icons and 2 for cursors; both are accepted.
    if (r.size() < 6 || r.U16(0) != 0 || (r.U16(2) != 1 && r.U16(2) != 2))
        Invalid("not an icon file");
    const std::uint32_t count = r.U16(4);
    if (count == 0) Invalid("icon file without images");
    if (!r.Has(6, 16 * static_cast<std::size_t>(count))) Invalid("truncated icon directory");
    // The first image is the picture's icon.
    const std::uint32_t size = r.U32(6 + 8);
    const std::uint32_t offset = r.U32(6 + 12);
    // The minimum of 8 bytes lets the signature comparison below read its whole length.
    if (!r.Has(offset, size) || size < 8) Invalid("icon image outside the file");
    const std::span<const std::uint8_t> image = r.Sub(offset, size);
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::equal(kPng, kPng + 8, image.begin())) {
        const HBITMAP decoded = DecodePng(image); // throws 481 itself
        BitmapObj* png = FindBitmap(decoded.value);
        // The icon needs a bitmap of its own, so the decoded one is cloned and its handle deleted.
        // The deletion comes before the check, so a failed clone leaves no handle behind.
        std::unique_ptr<BitmapObj> color = png ? CloneBitmap(*png) : nullptr;
        DeleteObject(decoded);
        if (!color) Invalid("icon image too large");
        auto top = MakeBitmap(color->width, color->height, color->bitsPerPixel, true);
        if (!top) Invalid("icon image too large");
        // Row counts from the top in both bitmaps, so this copy also turns a bottom-up image into
        // a top-down one.
        for (int y = 0; y < color->height; ++y)
            std::memcpy(top->Row(y), color->Row(y), static_cast<std::size_t>(color->stride));
        return RegisterIcon(std::move(top), nullptr);
    }
    const Reader ir(image);
    // Icon images start directly with the bitmap header, with no file header, so the offset is 0.
    Dib d = ReadDibHeader(ir, 0, true);
    if (d.compression != 0) Invalid("compressed icon image");
    // Also needed by the mask test below, which subtracts the pixel offset and colour bytes from
    // the size and would wrap if they did not fit.
    CheckRows(ir, d);
    const std::size_t maskStride = Stride(d.width, 1);
    const std::size_t colorBytes = Stride(d.width, d.bpp) * static_cast<std::size_t>(d.height);
    // 32-bit images may leave the mask out: their alpha says everything.
    const bool hasMask = Fits(maskStride, d.height, ir.size() - d.pixels - colorBytes);
    if (!hasMask && d.bpp != 32) Invalid("truncated icon mask");
    auto color = ToTrueColor(DecodePixels(ir, d, true));
    std::unique_ptr<BitmapObj> mask;
    if (hasMask) {
        mask = MakeBitmap(static_cast<int>(d.width), static_cast<int>(d.height), 8, true);
        if (!mask) Invalid("icon image too large");
        // Index 0 is black and 1 is white, so the one-bit mask becomes an 8-bit bitmap that still
        // reads as 0 or 1 per pixel.
        mask->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        const std::size_t maskStart = d.pixels + static_cast<std::size_t>(colorBytes);
        for (std::int64_t y = 0; y < d.height; ++y) {
            // The mask follows the colour rows directly and is stored bottom-up as well, so the
            // last stored row becomes row 0.
            const std::uint8_t* src = ir.At(
                maskStart + static_cast<std::size_t>(d.height - 1 - y) * maskStride, maskStride);
            std::uint8_t* dst = mask->Row(static_cast<int>(y));
            for (std::int64_t x = 0; x < d.width; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    const HICON icon = RegisterIcon(std::move(color), std::move(mask));
    if (!icon) Invalid("bad icon image");
    return icon;
}

namespace detail {
// An icon as ICO data: one 32-bit image with its AND mask.
std::vector<std::uint8_t> EncodeIco(HICON handle) {
    IconObj* icon = FindIcon(handle.value);
    if (!icon) Invalid("no icon");
    const BitmapObj& c = *icon->color;
    const std::size_t stride = Stride(c.width, 32), maskStride = Stride(c.width, 1);
    const std::size_t imageBytes = 40 + stride * static_cast<std::size_t>(c.height) +
                                   maskStride * static_cast<std::size_t>(c.height);
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    // The directory has one byte for each side, and zero stands for 256.
    out.push_back(static_cast<std::uint8_t>(c.width >= 256 ? 0 : c.width));
    out.push_back(static_cast<std::uint8_t>(c.height >= 256 ? 0 : c.height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(imageBytes));
    // The image starts after the 6-byte file header and one 16-byte directory entry.
    Put32(out, 22);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(c.width));
    // Twice the height, since the mask rows count too; DecodeIco halves it again.
    Put32(out, static_cast<std::uint32_t>(2 * c.height));
    Put16(out, 1);
    Put16(out, 32);
    // Compression, image size, both resolutions and both colour counts are zero, which completes
    // the 40-byte header.
    for (int k = 0; k < 6; ++k)
        Put32(out, 0);
    for (int y = c.height - 1; y >= 0; --y) {
        const std::uint8_t* row = c.Row(y);
        const std::uint8_t* m = icon->mask ? icon->mask->Row(y) : nullptr;
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t v = ReadPixel(c, row, x);
            // With useAlpha the fourth byte of the stored pixel is taken, which presumes a 32-bit
            // colour bitmap. Otherwise the mask decides: a set pixel becomes 0, a clear one or a
            // missing mask 255.
            const std::uint8_t a = icon->useAlpha ? row[4 * x + 3] : (m && m[x] ? 0 : 255);
            out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), a});
        }
    }
    // The mask comes after all the colour rows, also bottom-up. Its buffer starts at zero, so
    // padding bits stay clear.
    for (int y = c.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> bits(maskStride, 0);
        const std::uint8_t* m = icon->mask ? icon->mask->Row(y) : nullptr;
        for (int x = 0; x < c.width; ++x) {
            // Only an alpha of exactly 0 sets the bit; partly transparent pixels stay opaque in
            // the mask. Pixel 10 sets bit 0x20 of byte 1, the order DecodeIco reads.
            const bool transparent = icon->useAlpha ? c.Row(y)[4 * x + 3] == 0 : (m && m[x]);
            if (transparent)
                bits[static_cast<std::size_t>(x >> 3)] |=
                    static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}
} // namespace detail

} // namespace tavelo::platform::gdi
