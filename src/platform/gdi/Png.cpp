// PNG through libpng's simplified interface: export of any bitmap as 8-bit RGB, top row
// first, and decoding for icons with PNG images and for tests that read screenshots back.
#include "platform/gdi/Png.h"

#include "platform/automation/RuntimeError.h"
#include "platform/gdi/DecodeLimits.h"
#include "platform/gdi/GdiObjects.h"

#include <png.h>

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

HBITMAP DecodePng(std::span<const std::uint8_t> bytes) {
    using automation::ErrorNumber;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        automation::Raise(ErrorNumber::InvalidPicture, "not a PNG image");
    }
    if (image.width == 0 || image.height == 0 ||
        std::int64_t{image.width} * image.height > kMaxDecodedPixels) {
        png_image_free(&image);
        automation::Raise(ErrorNumber::InvalidPicture, "PNG image too large");
    }
    image.format = PNG_FORMAT_BGRA;
    auto b = MakeBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 32, false);
    if (!b) {
        png_image_free(&image);
        automation::Raise(ErrorNumber::InvalidPicture, "PNG image too large");
    }
    // Bottom-up storage: with a negative row stride libpng puts the top row last.
    if (!png_image_finish_read(&image, nullptr, b->pixels, -b->stride, nullptr)) {
        png_image_free(&image);
        automation::Raise(ErrorNumber::InvalidPicture, "corrupt PNG image");
    }
    return HBITMAP{Register(std::move(b))};
}

} // namespace tavelo::platform::gdi
