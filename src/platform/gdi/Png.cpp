// PNG through libpng: export of any bitmap as 8-bit RGB, top row first (simplified
// interface), and decoding for icons with PNG images and for tests that read screenshots
// back (the full reader, so that 16-bit samples are not taken for linear light).
#include "platform/gdi/Png.h"

#include "platform/automation/RuntimeError.h"
#include "platform/gdi/DecodeLimits.h"
#include "platform/gdi/GdiObjects.h"

#include <png.h>

#include <cstring>
#include <fstream>

namespace tavelo::platform::gdi {

using namespace detail;

namespace {

std::vector<std::uint8_t> Encode(const BitmapObj& b, const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return {};
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        ReadRow(b, area.top + y, area.left, w, row.data());
        std::uint8_t* out =
            rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
        for (int x = 0; x < w; ++x) {
            out[3 * x] = static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)] >> 16);
            out[3 * x + 1] = static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)] >> 8);
            out[3 * x + 2] = static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

bool Write(const std::vector<std::uint8_t>& data, const std::filesystem::path& path) {
    if (data.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(file);
}

} // namespace

std::vector<std::uint8_t> EncodePng(HBITMAP bitmap) {
    BitmapObj* b = FindBitmap(bitmap.value);
    if (!b) return {};
    return Encode(*b, RECT{0, 0, b->width, b->height});
}

std::vector<std::uint8_t> EncodePng(HDC dc) {
    DcObj* d = FindDc(dc.value);
    BitmapObj* b = d ? FindBitmap(d->bitmap.value) : nullptr;
    if (!b) return {};
    RECT area{0, 0, b->width, b->height};
    if (d->surfaceClip) area = Intersect(area, *d->surfaceClip);
    return Encode(*b, area);
}

bool SavePng(HBITMAP bitmap, const std::filesystem::path& path) {
    return Write(EncodePng(bitmap), path);
}
bool SavePng(HDC dc, const std::filesystem::path& path) {
    return Write(EncodePng(dc), path);
}

namespace {

// The reader's state behind libpng's callbacks: the bytes still to read and the reason of a
// failure. libpng reports errors by longjmp, so nothing with a destructor lives in the frame
// that calls setjmp.
struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    const char* failure = nullptr;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes.size() - source->at) {
        source->failure = "corrupt PNG image";
        png_error(png, "truncated");
    }
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

void OnError(png_structp png, png_const_charp) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    if (!source->failure) source->failure = "corrupt PNG image";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Decodes into `b` once its size is known (made by `make`). Samples of 16 bits keep their
// high byte and no gamma is applied unless the file names one; the result is BGRA with
// alpha 255 where the image has none.
bool ReadPng(PngSource& source, std::unique_ptr<BitmapObj>& b,
             std::unique_ptr<BitmapObj> (*make)(int, int)) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || std::int64_t{width} * height > kMaxDecodedPixels) {
        source.failure = "PNG image too large";
        png_error(png, "too large");
    }
    png_set_expand(png); // palette to RGB, gray below 8 bits to 8, transparency to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, PNG_DEFAULT_sRGB, fileGamma);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) png_error(png, "unexpected format");
    b = make(static_cast<int>(width), static_cast<int>(height));
    if (!b) {
        source.failure = "PNG image too large";
        png_error(png, "too large");
    }
    // Bottom-up storage: the top row of the image is the last row of the bitmap.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png,
                         b->pixels + static_cast<std::size_t>(height - 1 - y) *
                                         static_cast<std::size_t>(b->stride),
                         nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

HBITMAP DecodePng(std::span<const std::uint8_t> bytes) {
    using automation::ErrorNumber;
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        automation::Raise(ErrorNumber::InvalidPicture, "not a PNG image");
    PngSource source{bytes};
    std::unique_ptr<BitmapObj> b;
    const bool ok = ReadPng(source, b, [](int w, int h) { return MakeBitmap(w, h, 32, false); });
    if (!ok || !b)
        automation::Raise(ErrorNumber::InvalidPicture,
                          source.failure ? source.failure : "corrupt PNG image");
    return HBITMAP{Register(std::move(b))};
}

} // namespace tavelo::platform::gdi
