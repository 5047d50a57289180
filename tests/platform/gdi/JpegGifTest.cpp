// JPEG and GIF pictures: what decodes, to which pixels, and what is refused with error 481.
#include "../automation/ErrorOf.h"
#include "SampleImages.h"

#include "platform/automation/RuntimeError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Png.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavelo::platform::gdi {
namespace {

using samples::Bytes;

using automation::test_support::ErrorOf;

// 0x00RRGGBB at (x, y) from the top, and the alpha of a 32-bit bitmap.
std::uint32_t PixelOf(HBITMAP h, int x, int y) {
    detail::BitmapObj* b = detail::FindBitmap(h.value);
    std::uint32_t v = 0;
    // Fetches a single pixel at whatever depth the bitmap has; the mask below drops the top byte,
    // which is no part of the colour.
    detail::ReadRow(*b, y, x, 1, &v);
    return v & 0xFFFFFF;
}
int AlphaOf(HBITMAP h, int x, int y) {
    detail::BitmapObj* b = detail::FindBitmap(h.value);
    // Four bytes a pixel, in the order blue, green, red, alpha.
    return b->Row(y)[4 * x + 3];
}

// Compares channel by channel, so a small error in a high channel does not count as a huge
// difference of the whole number. With tolerance 12, 0xF30000 is near 0xFF0000 and 0xF20000 is
// not.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) >
            tolerance)
            return false;
    return true;
}

// Four flat quadrants: red, green, blue, white; sharp edges survive JPEG within a margin.
std::uint32_t Quadrants(int x, int y, int w, int h) {
    const bool right = x >= w / 2, bottom = y >= h / 2;
    return bottom ? (right ? 0xFFFFFFu : 0x0000FFu) : (right ? 0x00FF00u : 0xFF0000u);
}

TEST(JpegPictures, DecodeToTheirPixelsInEveryCommonForm) {
    // The quadrants meet at x = 16 and y = 12. The points sampled below lie in 8 x 8 blocks that
    // neither edge crosses, away from the blur that a sharp edge causes.
    constexpr int w = 32, h = 24;
    auto pixel = [](int x, int y) { return Quadrants(x, y, w, h); };
    struct Case {
        const char* name;
        samples::JpegOptions options;
    } cases[] = {{"baseline", {}}, {"progressive", {false, true, 95}}, {"gray", {true, false, 95}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = samples::EncodeJpeg(w, h, pixel, c.options);
        auto picture = LoadPictureFromBytes(file);
        ASSERT_EQ(picture->Type(), PICTYPE_BITMAP);
        EXPECT_EQ(picture->PixelWidth(), w);
        EXPECT_EQ(picture->PixelHeight(), h);
        for (auto [x, y] : {std::pair{4, 4}, {28, 4}, {4, 20}, {28, 20}}) {
            std::uint32_t expected = pixel(x, y);
            // The grey value expected is the low byte of the pixel, so red and green turn black,
            // blue and white turn white.
            if (c.options.gray) expected = (expected & 0xFF) * 0x010101u;
            EXPECT_TRUE(Near(PixelOf(picture->Bitmap(), x, y), expected, 12))
                << x << "," << y << " " << std::hex << PixelOf(picture->Bitmap(), x, y);
        }
    }
}

// The offset of the frame header's height in a baseline file (after FF C0, length, precision).
std::size_t FrameSizeOffset(const Bytes& file) {
    // Starts after the two-byte start marker. The bound keeps the four size bytes, i + 5 to i + 8,
    // inside the file. A result of 0 means no frame header was found; it cannot be mistaken for a
    // hit, as the smallest of those is 7.
    for (std::size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) return i + 5;
    return 0;
}

TEST(JpegPictures, BadOrOversizedDataIsAnInvalidPicture) {
    const Bytes good = samples::EncodeJpeg(16, 16, [](int x, int) { return x * 0x100u; });
    Bytes huge = good;
    const std::size_t at = FrameSizeOffset(huge);
    ASSERT_NE(at, 0u);
    huge[at] = huge[at + 1] = huge[at + 2] = huge[at + 3] = 0xFF; // 65535 x 65535
    Bytes truncatedHeader(good.begin(), good.begin() + 40);
    // Just the start and end markers, with no frame between them.
    Bytes noFrame{0xFF, 0xD8, 0xFF, 0xD9};
    for (const Bytes* bad : {&huge, &truncatedHeader, &noFrame})
        EXPECT_EQ(ErrorOf([&] { LoadPictureFromBytes(*bad); }), 481);
    // Data cut inside the scan still gives a picture: the missing part stays flat.
    Bytes cut(good.begin(), good.end() - 10);
    // ErrorOf gives 0 when the call raises no error.
    EXPECT_EQ(ErrorOf([&] { LoadPictureFromBytes(cut); }), 0);
}

TEST(GifPictures, DecodeTheFirstImageOnItsScreenWithTransparency) {
    const std::vector<std::uint32_t> palette{0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    // Neighbouring rows are two palette places apart, so a row stored in its neighbour's place is
    // noticed, as could happen with interlacing.
    auto index = [](int x, int y) { return (x + 2 * y) % 4; };
    struct Case {
        const char* name;
        samples::GifOptions options;
    } cases[] = {
        {"plain", {}},
        {"interlaced", {0, 0, 0, 0, -1, true, 1}},
        {"placed", {3, 2, 12, 9, -1, false, 1}},
        {"transparent", {0, 0, 0, 0, 3, false, 1}},
        {"animated", {0, 0, 0, 0, -1, false, 3}},
    };
    constexpr int w = 7, h = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = samples::EncodeGif(w, h, palette, index, c.options);
        auto picture = LoadPictureFromBytes(file);
        ASSERT_EQ(picture->Type(), PICTYPE_BITMAP);
        // A zero screen size in the options stands for the image's own size.
        const int sw = c.options.screenWidth ? c.options.screenWidth : w;
        const int sh = c.options.screenHeight ? c.options.screenHeight : h;
        ASSERT_EQ(picture->PixelWidth(), sw);
        ASSERT_EQ(picture->PixelHeight(), sh);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const int ix = x - c.options.left, iy = y - c.options.top;
                const bool covered = ix >= 0 && iy >= 0 && ix < w && iy < h;
                const int i = covered ? index(ix, iy) : -1;
                // Outside the image i is -1, which differs from a transparent index of 3, so
                // covered has to be tested as well.
                const bool opaque = covered && i != c.options.transparent;
                ASSERT_EQ(AlphaOf(picture->Bitmap(), x, y), opaque ? 255 : 0) << x << "," << y;
                // The colour stored under a fully transparent pixel is left open.
                if (opaque) {
                    ASSERT_EQ(PixelOf(picture->Bitmap(), x, y),
                              palette[static_cast<std::size_t>(i)])
                        << x << "," << y;
                }
            }
    }
}

TEST(GifPictures, BadOrOversizedDataIsAnInvalidPicture) {
    const Bytes good = samples::EncodeGif(8, 8, {0, 0xFFFFFF}, [](int x, int) { return x & 1; });
    Bytes hugeScreen = good;
    // The screen's width and height follow the six-byte signature, two bytes each.
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xFF; // 65535 x 65535
    // Signature and screen descriptor, 6 + 7 bytes, and nothing after them.
    Bytes header(good.begin(), good.begin() + 13);
    // Unlike a JPEG cut inside its scan, a GIF that loses its end is refused.
    Bytes cut(good.begin(), good.end() - 8);
    // A complete screen descriptor of 1 x 1 behind a version that does not exist.
    Bytes notGif{'G', 'I', 'F', '9', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    for (const Bytes* bad : {&hugeScreen, &header, &cut, &notGif})
        EXPECT_EQ(ErrorOf([&] { LoadPictureFromBytes(*bad); }), 481);
}

TEST(PictureLoading, TellsTheKindsApartByTheirFirstBytes) {
    // The loader gets bytes without a file name or type. The PNG made below is 5 wide and the
    // other two are 4, so the width tells it from them.
    const Bytes jpeg = samples::EncodeJpeg(4, 4, [](int, int) { return 0x808080u; });
    const Bytes gif = samples::EncodeGif(4, 4, {0x808080}, [](int, int) { return 0; });
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = 3;
    info.bmiHeader.biBitCount = 24;
    const HBITMAP source = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    const Bytes png = EncodePng(source);
    // The encoded bytes stand on their own, so the section can go before they are loaded.
    DeleteObject(source);
    EXPECT_EQ(LoadPictureFromBytes(jpeg)->PixelWidth(), 4);
    EXPECT_EQ(LoadPictureFromBytes(gif)->PixelWidth(), 4);
    EXPECT_EQ(LoadPictureFromBytes(png)->PixelWidth(), 5);
    // A decoded picture saves back as a bitmap file.
    EXPECT_EQ(LoadPictureFromBytes(LoadPictureFromBytes(jpeg)->SaveToBytes())->PixelHeight(), 4);
    EXPECT_EQ(ErrorOf([] { LoadPictureFromBytes(Bytes{'x', 'y', 'z'}); }), 481);
}

} // namespace
} // namespace tavelo::platform::gdi
