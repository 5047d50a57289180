// Loading a 512 x 384 photograph-like picture from memory in each kind the picture loader
// reads, side by side: the uncompressed bitmap is the floor the compressed kinds are set
// against.
#include "../tests/platform/gdi/SampleImages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Png.h"

#include <benchmark/benchmark.h>

using namespace tavelo::platform::gdi;
using tavelo::samples::Bytes;

namespace {

constexpr int kWidth = 512, kHeight = 384;

// Returns 0xRRGGBB. Red climbs with x and green with y, each from 0 to 254, while blue stays
// within 96 to 159.
std::uint32_t Pixel(int x, int y) {
    // Smooth gradients with a little texture, as photographs have.
    const unsigned r = static_cast<unsigned>(x * 255 / kWidth);
    const unsigned g = static_cast<unsigned>(y * 255 / kHeight);
    const unsigned b = static_cast<unsigned>(((x * 7) ^ (y * 13)) & 63) + 96;
    return r << 16 | g << 8 | b;
}

// The first call, for whichever kind, builds all four files, and later calls only choose one. An
// unknown kind yields the GIF.
const Bytes& File(const char* kind) {
    static const Bytes bmp = [] {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = kHeight;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        const HBITMAP b = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto* p = static_cast<std::uint8_t*>(bits);
        const int stride = (kWidth * 3 + 3) & ~3;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // A positive height stores the bottom row first, so memory row 0 takes picture row
                // 383.
                const std::uint32_t v = Pixel(x, kHeight - 1 - y);
                std::uint8_t* q = p + y * stride + 3 * x;
                // 24-bit bitmaps hold blue, green, red in that order.
                q[0] = static_cast<std::uint8_t>(v), q[1] = static_cast<std::uint8_t>(v >> 8),
                q[2] = static_cast<std::uint8_t>(v >> 16);
            }
        Bytes out = EncodeBmp(b);
        DeleteObject(b);
        return out;
    }();
    // Made from the decoded BMP, so `bmp` has to be initialised first.
    static const Bytes png = EncodePng(StdPicture::FromBitmap(DecodeBmp(bmp))->Bitmap());
    static const Bytes jpeg =
        tavelo::samples::EncodeJpeg(kWidth, kHeight, Pixel, {false, false, 85});
    static const Bytes gif = [] {
        std::vector<std::uint32_t> palette;
        // The index packs 3 bits of red, 3 of green and 2 of blue, and each entry puts them back
        // at the top of their channels.
        for (std::uint32_t i = 0; i < 256; ++i)
            palette.push_back((i & 0xE0) << 16 | (i & 0x1C) << 11 | (i & 0x03) << 6);
        return tavelo::samples::EncodeGif(kWidth, kHeight, palette, [](int x, int y) {
            const std::uint32_t v = Pixel(x, y);
            // Inverse of the palette: 0x7F7F60 at (256, 192) becomes index 0x6D, whose entry is
            // 0x606040. The lower bits are cut off without dithering.
            return static_cast<int>(((v >> 16) & 0xE0) | ((v >> 11) & 0x1C) | ((v >> 6) & 0x03));
        });
    }();
    const std::string k = kind;
    return k == "bmp" ? bmp : k == "png" ? png : k == "jpeg" ? jpeg : gif;
}

void Load(benchmark::State& state, const char* kind) {
    // Fetched before the loop, so encoding the samples is not timed.
    const Bytes& file = File(kind);
    for (auto _ : state) {
        auto picture = LoadPictureFromBytes(file);
        benchmark::DoNotOptimize(picture->Handle());
    }
    // Items are pixels, which makes the rate independent of how well a kind compresses.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

} // namespace

BENCHMARK_CAPTURE(Load, bmp, "bmp");
BENCHMARK_CAPTURE(Load, png, "png");
BENCHMARK_CAPTURE(Load, jpeg, "jpeg");
BENCHMARK_CAPTURE(Load, gif, "gif");
BENCHMARK_MAIN();
