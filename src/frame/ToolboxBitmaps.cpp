#include "frame/ToolboxBitmaps.h"

#include "platform/resources/ElfResources.h"

#include <array>
#include <cstddef>

namespace tavelo::frame {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Face{192, 192, 192};
constexpr Rgb Shadow{128, 128, 128};
constexpr Rgb Navy{0, 0, 128};
constexpr Rgb Red{192, 0, 0};
// The toolbox draws its own background; this colour marks pixels outside the picture.
constexpr Rgb Backdrop = Face;

// A 16 x 15 picture addressed top-down, as it is drawn.
class Canvas {
  public:
    constexpr Canvas() { pixels_.fill(Backdrop); }

    constexpr void Set(int x, int y, Rgb c) {
        if (x >= 0 && x < ToolboxBitmapWidth && y >= 0 && y < ToolboxBitmapHeight)
            pixels_[y * ToolboxBitmapWidth + x] = c;
    }
    // Both corners included.
    constexpr void Fill(int x1, int y1, int x2, int y2, Rgb c) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                Set(x, y, c);
    }
    constexpr void Frame(int x1, int y1, int x2, int y2, Rgb topLeft, Rgb bottomRight) {
        for (int x = x1; x <= x2; ++x) {
            Set(x, y1, topLeft);
            Set(x, y2, bottomRight);
        }
        for (int y = y1; y <= y2; ++y) {
            Set(x1, y, topLeft);
            Set(x2, y, bottomRight);
        }
    }

    // BMP file: 14-byte file header, 40-byte info header, rows bottom-up in B, G, R order.
    // 16 pixels x 3 bytes is already a multiple of 4, so rows carry no padding.
    static constexpr std::uint32_t BmpHeaderBytes = 14 + 40;
    static constexpr std::uint32_t BmpBytes =
        BmpHeaderBytes + ToolboxBitmapWidth * 3 * ToolboxBitmapHeight;
    constexpr std::array<std::uint8_t, BmpBytes> ToBmp() const {
        std::array<std::uint8_t, BmpBytes> out{};
        std::size_t at = 0;
        auto u16 = [&](std::uint32_t v) {
            out[at++] = static_cast<std::uint8_t>(v & 0xFF);
            out[at++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        };
        auto u32 = [&](std::uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        out[at++] = 'B';
        out[at++] = 'M';
        u32(BmpBytes);
        u32(0);
        u32(BmpHeaderBytes);
        u32(40);
        u32(ToolboxBitmapWidth);
        u32(ToolboxBitmapHeight); // positive height: bottom-up rows
        u16(1);                   // planes
        u16(24);                  // bits per pixel
        u32(0);                   // BI_RGB
        u32(BmpBytes - BmpHeaderBytes);
        u32(3780); // 96 dots per inch, in dots per metre
        u32(3780);
        u32(0);
        u32(0);
        for (int y = ToolboxBitmapHeight - 1; y >= 0; --y)
            for (int x = 0; x < ToolboxBitmapWidth; ++x) {
                const Rgb& c = pixels_[y * ToolboxBitmapWidth + x];
                out[at++] = c.b;
                out[at++] = c.g;
                out[at++] = c.r;
            }
        return out;
    }

  private:
    std::array<Rgb, ToolboxBitmapWidth * ToolboxBitmapHeight> pixels_;
};

// A wall calendar page: a red heading with two rings, a grid of days, today marked.
constexpr auto DrawDateBox() {
    Canvas c;
    c.Fill(1, 2, 14, 14, White);
    c.Frame(1, 2, 14, 14, Black, Black);
    c.Fill(2, 3, 13, 5, Red);
    c.Set(4, 1, Shadow);
    c.Set(4, 2, Black);
    c.Set(11, 1, Shadow);
    c.Set(11, 2, Black);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            c.Set(3 + col * 2, 7 + row * 2, Shadow);
    c.Fill(8, 10, 10, 12, Navy);
    c.Set(9, 11, White);
    return c.ToBmp();
}

// A raised push button with a small picture beside a caption line.
constexpr auto DrawCommandBox() {
    Canvas c;
    c.Fill(0, 1, 15, 13, Face);
    c.Frame(0, 1, 15, 13, White, Black);
    c.Frame(1, 2, 14, 12, Face, Shadow);
    // The picture: a sun over a hill.
    c.Fill(3, 4, 6, 10, Navy);
    c.Fill(4, 5, 5, 6, Rgb{255, 255, 0});
    c.Fill(3, 8, 6, 10, Rgb{0, 128, 0});
    // The caption.
    for (int x = 8; x <= 12; ++x)
        c.Set(x, 7, Black);
    for (int x = 8; x <= 11; ++x)
        c.Set(x, 9, Black);
    return c.ToBmp();
}

// A sunken bar filled two thirds of the way with a blue-to-cyan gradient.
constexpr auto DrawProgressBox() {
    Canvas c;
    c.Frame(0, 4, 15, 10, Shadow, White);
    c.Fill(1, 5, 14, 9, White);
    constexpr int filled = 10;
    for (int x = 0; x < filled; ++x) {
        const auto green = static_cast<std::uint8_t>(x * 255 / (filled - 1));
        c.Fill(1 + x, 5, 1 + x, 9, Rgb{0, green, 255});
    }
    return c.ToBmp();
}

// The resource section: its table, then the three bitmaps in the order of their numbers.
constexpr int ResourceIds[] = {ProgressBoxBitmapResource, CommandBoxBitmapResource,
                               DateBoxBitmapResource};
constexpr std::size_t ResourceCount = std::size(ResourceIds);
constexpr std::size_t BitmapBytes = Canvas::BmpBytes;
constexpr std::size_t FirstResource = platform::resources::ResourceHeaderBytes +
                                      ResourceCount * platform::resources::ResourceEntryBytes;
constexpr std::size_t SectionSize = FirstResource + ResourceCount * BitmapBytes;

constexpr std::array<std::uint8_t, SectionSize> BuildSection() {
    std::array<std::uint8_t, SectionSize> out{};
    std::size_t at = 0;
    auto u32 = [&](std::size_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            out[at++] = static_cast<std::uint8_t>((v >> shift) & 0xFF);
    };
    for (char c : platform::resources::ResourceMagic)
        out[at++] = static_cast<std::uint8_t>(c);
    u32(ResourceCount);
    for (std::size_t i = 0; i < ResourceCount; ++i) {
        u32(static_cast<std::size_t>(ResourceIds[i]));
        u32(FirstResource + i * BitmapBytes);
        u32(BitmapBytes);
    }
    const std::array<std::uint8_t, BitmapBytes> bitmaps[] = {DrawProgressBox(), DrawCommandBox(),
                                                             DrawDateBox()};
    for (const auto& bitmap : bitmaps)
        for (std::uint8_t b : bitmap)
            out[at++] = b;
    return out;
}

// Kept in a section of its own so that a designer reads it out of the library file without
// loading the library.
[[gnu::section(".tavelo_resources"), gnu::used]] constexpr std::array<std::uint8_t, SectionSize>
    ResourceSection = BuildSection();

} // namespace

std::span<const std::uint8_t> ToolboxBitmap(int resourceId) noexcept {
    for (std::size_t i = 0; i < ResourceCount; ++i)
        if (ResourceIds[i] == resourceId)
            return std::span(ResourceSection).subspan(FirstResource + i * BitmapBytes, BitmapBytes);
    return {};
}

} // namespace tavelo::frame
