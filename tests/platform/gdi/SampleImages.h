#pragma once
// JPEG and GIF files made with the libraries' own encoders, for the decoder tests and the
// fuzz seeds: each pixel comes from a function of (x, y), so a test knows what to expect.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
// The library's boolean macros would clash with the platform's constants of the same names.
#undef TRUE
#undef FALSE

namespace tavelo::samples {

using Bytes = std::vector<std::uint8_t>;
// 0x00RRGGBB of a pixel.
using PixelAt = std::function<std::uint32_t(int x, int y)>;

struct JpegOptions {
    bool gray = false;
    bool progressive = false;
    int quality = 95;
};

inline Bytes EncodeJpeg(int width, int height, const PixelAt& pixel, JpegOptions o = {}) {
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = o.gray ? 1 : 3;
    c.in_color_space = o.gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, o.quality, 1);
    if (o.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, 1);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * (o.gray ? 1 : 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixel(x, y);
            if (o.gray) {
                row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(p & 0xFF);
            } else {
                row[3 * static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(p >> 16);
                row[3 * static_cast<std::size_t>(x) + 1] = static_cast<JSAMPLE>(p >> 8);
                row[3 * static_cast<std::size_t>(x) + 2] = static_cast<JSAMPLE>(p);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

struct GifOptions {
    int left = 0, top = 0;                 // the image's place on the screen
    int screenWidth = 0, screenHeight = 0; // 0: the image's size
    int transparent = -1;                  // colour index, -1 for none
    bool interlace = false;
    int frames = 1; // further frames repeat the first
};

// `colors` is the palette (0x00RRGGBB, up to 256), `index` the colour index of each pixel.
inline Bytes EncodeGif(int width, int height, const std::vector<std::uint32_t>& colors,
                       const std::function<int(int x, int y)>& index, GifOptions o = {}) {
    Bytes bytes;
    auto write = [](GifFileType* gif, const GifByteType* data, int n) {
        auto* out = static_cast<Bytes*>(gif->UserData);
        out->insert(out->end(), data, data + n);
        return n;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, write, &error);
    if (!gif) throw std::runtime_error("EGifOpen");
    int mapSize = 2;
    while (mapSize < static_cast<int>(colors.size()))
        mapSize *= 2;
    ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
    for (std::size_t i = 0; i < colors.size(); ++i)
        map->Colors[i] = GifColorType{static_cast<GifByteType>(colors[i] >> 16),
                                      static_cast<GifByteType>(colors[i] >> 8),
                                      static_cast<GifByteType>(colors[i])};
    const int sw = o.screenWidth ? o.screenWidth : width;
    const int sh = o.screenHeight ? o.screenHeight : height;
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, sw, sh, 8, 0, map);
    for (int frame = 0; frame < o.frames; ++frame) {
        if (o.transparent >= 0) {
            const GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(o.transparent)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
        }
        EGifPutImageDesc(gif, o.left, o.top, width, height, o.interlace, nullptr);
        // Interlaced images are written in the pass order the reader expects.
        std::vector<int> rows;
        if (o.interlace) {
            constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < height; y += step[pass])
                    rows.push_back(y);
        } else {
            for (int y = 0; y < height; ++y)
                rows.push_back(y);
        }
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (int y : rows) {
            for (int x = 0; x < width; ++x)
                line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(index(x, y));
            EGifPutLine(gif, line.data(), width);
        }
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return bytes;
}

} // namespace tavelo::samples
