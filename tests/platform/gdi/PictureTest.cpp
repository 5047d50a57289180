/*
 * Checks how pictures are loaded, drawn and saved, using sample files built in memory so that
 * expected pixels can be worked out by hand. The helpers assemble bitmap, icon and PNG data; tests
 * hand it to a decoder, render the result onto a Surface or read its bits, and often save and load
 * it again. Malformed data must end in a RuntimeError with a fixed number. Palette entries are
 * 0x00RRGGBB while GDI colours are 0x00BBGGRR, so red is 0xFF0000 in one and 0x0000FF in the
 * other.
 */
#include "Surface.h"

#include "platform/automation/RuntimeError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tavelo::platform::gdi {
namespace {

using testing::Surface;
using Bytes = std::vector<std::uint8_t>;

// Little-endian, as BMP and ICO fields are stored: 0x1234 becomes 34 12. Bits above the low
// sixteen are dropped.
void Put16(Bytes& v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(Bytes& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A BMP file: 40-byte header, `palette` entries, rows as given (bottom row first).
Bytes Bmp(int w, int h, int bpp, const std::vector<std::uint32_t>& palette, const Bytes& rows) {
    Bytes v{'B', 'M'};
    // Pixels start after the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry: 54 with no palette, 62 with two colours.
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(palette.size());
    Put32(v, offset + static_cast<std::uint32_t>(rows.size()));
    Put32(v, 0);
    Put32(v, offset);
    Put32(v, 40);
    Put32(v, static_cast<std::uint32_t>(w));
    Put32(v, static_cast<std::uint32_t>(h));
    Put16(v, 1);
    Put16(v, static_cast<std::uint32_t>(bpp));
    // Compression, image size and the two resolutions. Compression comes first, at byte 30 of the
    // file, where tests overwrite it to select run-length coding.
    for (int i = 0; i < 4; ++i)
        Put32(v, 0);
    // The count is written out because zero would mean the full table for the depth, 256 entries
    // at 8 bits.
    Put32(v, static_cast<std::uint32_t>(palette.size()));
    Put32(v, 0);
    for (std::uint32_t c : palette)
        Put32(v, c); // 0x00RRGGBB as blue, green, red, 0
    v.insert(v.end(), rows.begin(), rows.end());
    return v;
}

// A 4 x 2 icon: left half opaque red, right half transparent; 24-bit image and AND mask.
Bytes Ico() {
    // A 6-byte header and one 16-byte directory entry put the image at offset 22. It takes 72
    // bytes: a 40-byte header, two 12-byte colour rows and two mask rows padded to 4 bytes.
    Bytes v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, 1);
    v.insert(v.end(), {4, 2, 0, 0});
    Put16(v, 1);
    Put16(v, 24);
    const std::uint32_t size = 40 + 2 * 12 + 2 * 4;
    Put32(v, size);
    Put32(v, 22);
    Put32(v, 40);
    Put32(v, 4);
    Put32(v, 4); // twice the height: image and mask
    Put16(v, 1);
    Put16(v, 24);
    for (int i = 0; i < 6; ++i)
        Put32(v, 0);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 4; ++x)
            v.insert(v.end(), {0, 0, static_cast<std::uint8_t>(x < 2 ? 255 : 0)});
    }
    // 0x30 is binary 0011 0000 and the leftmost pixel is the top bit, so the set bits fall on
    // columns 2 and 3.
    for (int row = 0; row < 2; ++row)
        v.insert(v.end(), {0x30, 0, 0, 0}); // columns 2, 3 transparent
    return v;
}

TEST(Picture, BitmapsOfEveryDepthLoadWithTheirColours) {
    // 2 x 2 images whose top-left pixel is red and bottom-right is blue.
    struct Case {
        const char* name;
        Bytes file;
    };
    // Rows are bottom first and padded to 4 bytes. In the 1-bit file 0x40 is the bottom row, red
    // then blue, and 0x00 the top row, all red. At 4 bits 0x02 gives black then blue, and 0x10 red
    // then black.
    const Case cases[] = {
        {"1 bit", Bmp(2, 2, 1, {0xFF0000, 0x0000FF}, {0x40, 0, 0, 0, 0x00, 0, 0, 0})},
        {"4 bits", Bmp(2, 2, 4, {0x000000, 0xFF0000, 0x0000FF}, {0x02, 0, 0, 0, 0x10, 0, 0, 0})},
        {"8 bits", Bmp(2, 2, 8, {0x000000, 0xFF0000, 0x0000FF}, {0, 2, 0, 0, 1, 0, 0, 0})},
        {"24 bits", Bmp(2, 2, 24, {}, {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = LoadPictureFromBytes(c.file);
        ASSERT_EQ(picture->Type(), PICTYPE_BITMAP);
        EXPECT_EQ(picture->PixelWidth(), 2);
        EXPECT_EQ(picture->Width(), 53); // 2 pixels at 96 per inch in hundredths of a millimetre
        Surface s(2, 2);
        ASSERT_TRUE(picture->Render(s.dc, 0, 0, 0x00FF00));
        EXPECT_EQ(s.At(0, 0), 0x0000FFu);
        EXPECT_EQ(s.At(1, 1), 0xFF0000u);
        // Saved and loaded again, the pixels survive.
        auto again = LoadPictureFromBytes(picture->SaveToBytes());
        Surface t(2, 2);
        again->Render(t.dc, 0, 0, 0);
        EXPECT_EQ(t.At(0, 0), 0x0000FFu);
        EXPECT_EQ(t.At(1, 1), 0xFF0000u);
    }
}

TEST(Picture, RunLengthCodedBitmaps) {
    // 4 x 2: the bottom row red; the top row blue, red, blue (literals) and black.
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x0000FF};
    // Pairs are count and colour: 4, 1 draws four red pixels and 0, 0 ends the row. 0, 3 announces
    // three literals, 2, 1, 2, plus a filler byte that keeps the length even. Then 1, 0 draws one
    // black pixel and 0, 1 ends the bitmap.
    Bytes rle8 = Bmp(4, 2, 8, palette, {4, 1, 0, 0, 0, 3, 2, 1, 2, 0, 1, 0, 0, 1});
    rle8[30] = 1;
    // Each colour byte holds two indexes here, so the literals 2, 1, 2 fit in 0x21, 0x20 with the
    // last half-byte unused.
    Bytes rle4 = Bmp(4, 2, 4, palette, {4, 0x11, 0, 0, 0, 3, 0x21, 0x20, 1, 0, 0, 1});
    rle4[30] = 2;
    for (const Bytes& file : {rle8, rle4}) {
        auto picture = LoadPictureFromBytes(file);
        Surface s(4, 2);
        s.Clear(0xFFFFFF);
        picture->Render(s.dc, 0, 0, 0);
        EXPECT_EQ(s.At(3, 1), 0x0000FFu);
        EXPECT_EQ(s.At(0, 0), 0xFF0000u);
        EXPECT_EQ(s.At(1, 0), 0x0000FFu);
        EXPECT_EQ(s.At(2, 0), 0xFF0000u);
        EXPECT_EQ(s.At(3, 0), 0u);
    }
}

TEST(Picture, IconsRenderThroughTheirMaskOverTheBackground) {
    auto icon = LoadPictureFromBytes(Ico());
    ASSERT_EQ(icon->Type(), PICTYPE_ICON);
    EXPECT_EQ(icon->PixelWidth(), 4);
    EXPECT_EQ(icon->PixelHeight(), 2);
    Surface s(6, 3);
    s.Clear(0xFFFFFF);
    // Drawn at (1, 1), the 4 x 2 icon covers columns 1 to 4 and rows 1 to 2. Column 5 must stay
    // white, since the background fills only the picture's own rectangle.
    ASSERT_TRUE(icon->Render(s.dc, 1, 1, 0x00FF00));
    EXPECT_EQ(s.At(1, 1), 0x0000FFu);
    EXPECT_EQ(s.At(2, 2), 0x0000FFu);
    EXPECT_EQ(s.At(3, 1), 0x00FF00u); // transparent: the background colour
    EXPECT_EQ(s.At(4, 2), 0x00FF00u);
    EXPECT_EQ(s.At(5, 1), 0xFFFFFFu);
    EXPECT_EQ(icon->SaveToBytes(), Ico()); // the original data

    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon->Icon(), &info));
    // Icon data holds no hot spot, so the centre is expected: 4 / 2 and 2 / 2.
    EXPECT_EQ(info.xHotspot, 2u);
    EXPECT_EQ(info.yHotspot, 1u);
    BITMAP bm;
    ASSERT_GT(GetObjectA(info.hbmColor, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 4);
    // GetIconInfo hands out bitmaps that the caller owns, so both must be deleted here.
    EXPECT_TRUE(DeleteObject(info.hbmColor));
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    // DrawIconEx over black leaves the transparent part black.
    Surface black(4, 2);
    ASSERT_TRUE(DrawIconEx(black.dc, 0, 0, icon->Icon(), 0, 0, 0, HBRUSH{}, DI_NORMAL));
    EXPECT_EQ(black.At(0, 0), 0x0000FFu);
    EXPECT_EQ(black.At(3, 0), 0u);
}

TEST(Picture, IconsMadeInMemoryOrHoldingPngImagesSaveAndLoad) {
    // An icon made from bitmaps saves as icon data that loads back with the same look.
    Surface color(3, 3), mask(3, 3, 8);
    color.Clear(0x0000FF);
    // In the mask black means opaque and white transparent, so everything is opaque until the
    // corner is set.
    mask.Clear(0);
    SetPixel(mask.dc, 2, 2, 0xFFFFFF); // one transparent corner
    ICONINFO made;
    made.hbmColor = color.bitmap;
    made.hbmMask = mask.bitmap;
    auto icon = StdPicture::FromIcon(CreateIconIndirect(&made));
    ASSERT_TRUE(icon);
    auto again = LoadPictureFromBytes(icon->SaveToBytes());
    Surface s(3, 3);
    ASSERT_TRUE(again->Render(s.dc, 0, 0, 0x00FF00));
    EXPECT_EQ(s.At(0, 0), 0x0000FFu);
    EXPECT_EQ(s.At(2, 2), 0x00FF00u);
    // An icon whose image is stored as PNG.
    const Bytes png = EncodePng(color.bitmap);
    Bytes ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, 1);
    ico.insert(ico.end(), {3, 3, 0, 0});
    Put16(ico, 1);
    Put16(ico, 32);
    Put32(ico, static_cast<std::uint32_t>(png.size()));
    // The PNG follows the 22 bytes of directory directly, with no bitmap header and no mask rows.
    Put32(ico, 22);
    ico.insert(ico.end(), png.begin(), png.end());
    auto fromPng = LoadPictureFromBytes(ico);
    EXPECT_EQ(fromPng->PixelWidth(), 3);
    Surface t(3, 3);
    fromPng->Render(t.dc, 0, 0, 0x00FF00);
    EXPECT_EQ(t.At(2, 2), 0x0000FFu); // opaque everywhere
}

TEST(Picture, AlphaIconsBlendOverTheBackground) {
    // 2 x 2, 32 bits: red at half coverage everywhere; the mask is ignored for alpha images.
    Bytes v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, 1);
    v.insert(v.end(), {2, 2, 0, 0});
    Put16(v, 1);
    Put16(v, 32);
    Put32(v, 40 + 16 + 8);
    Put32(v, 22);
    Put32(v, 40);
    Put32(v, 2);
    Put32(v, 4);
    Put16(v, 1);
    Put16(v, 32);
    for (int i = 0; i < 6; ++i)
        Put32(v, 0);
    for (int i = 0; i < 4; ++i)
        v.insert(v.end(), {0, 0, 255, 128});
    // 0xC0 marks both columns transparent. If the mask were obeyed, the result would be plain
    // white and the green and blue checks would fail.
    for (int i = 0; i < 2; ++i)
        v.insert(v.end(), {0xC0, 0, 0, 0});
    auto icon = LoadPictureFromBytes(v);
    Surface s(2, 2);
    ASSERT_TRUE(icon->Render(s.dc, 0, 0, 0xFFFFFF));
    // Red at 128 of 255 over white stays 255 in red and leaves 255 - 128 = 127 in green and blue.
    // The tolerance of 1 allows for rounding.
    const COLORREF c = s.At(1, 1);
    EXPECT_EQ(c & 0xFF, 255u);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 127, 1);
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 127, 1);
}

TEST(Picture, BadDataIsAnInvalidPicture) {
    const Bytes good = Bmp(2, 2, 24, {}, Bytes(16, 0));
    // Copies the valid file and changes one byte. Offset 14 is the header size, 26 the planes, 28
    // the bit depth and 30 the compression.
    auto with = [&](std::size_t offset, std::uint8_t value) {
        Bytes b = good;
        b[offset] = value;
        return b;
    };
    Bytes huge = good;
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x0F; // width 268 million
    Bytes rleTruncated = Bmp(4, 2, 8, {0, 0xFFFFFF}, {4, 1, 0, 0, 2});
    rleTruncated[30] = 1;
    // Run-length data need not grow with the image: these two bytes only say end of bitmap, yet
    // the header claims about 4.29 billion pixels. The file length gives no bound, so the
    // dimensions themselves must be checked.
    Bytes rleHuge = Bmp(2, 2, 8, {0}, {0, 1});
    rleHuge[30] = 1;
    rleHuge[18] = 0xFF, rleHuge[19] = 0xFF, rleHuge[22] = 0xFF, rleHuge[23] = 0xFF; // 65535 squared
    Bytes icoOutside = Ico();
    // Byte 18 is the low byte of the image offset in the directory entry. 0xF0 makes it 240, past
    // the end of the 94-byte file.
    icoOutside[18] = 0xF0; // image offset beyond the file
    Bytes icoNoMask = Ico();
    icoNoMask.resize(icoNoMask.size() - 8);
    const Bytes cases[] = {
        {},
        {'B', 'M'},
        Bytes(good.begin(), good.end() - 1), // truncated pixels
        with(14, 64),                        // unknown header size
        with(28, 2),                         // 2 bits per pixel
        with(30, 1),                         // run-length coding of 24-bit pixels
        with(30, 4),                         // embedded JPEG
        with(26, 2),                         // two planes
        huge,
        rleTruncated,
        rleHuge,
        Bmp(2, 2, 8, std::vector<std::uint32_t>(300, 0), Bytes(8, 0)), // colour table too large
        Bmp(0, 2, 24, {}, Bytes(16, 0)),
        {'G', 'I', 'F', '8'},
        icoOutside,
        icoNoMask,
        {0, 0, 1, 0, 0, 0}, // no images
    };
    for (const Bytes& c : cases) {
        // A case that loads is reported and the loop goes on; an exception of another type is not
        // caught here and fails the test.
        try {
            LoadPictureFromBytes(c);
            ADD_FAILURE() << "accepted " << c.size() << " bytes";
        } catch (const automation::RuntimeError& e) {
            EXPECT_EQ(e.number(), 481);
        }
    }
}

TEST(Picture, FilesAndEmptyPictures) {
    const auto dir = std::filesystem::temp_directory_path() / "tavelo-gdi-picture";
    std::filesystem::create_directories(dir);
    auto empty = LoadPicture("");
    EXPECT_EQ(empty->Type(), PICTYPE_NONE);
    EXPECT_EQ(empty->Handle(), 0u);
    try {
        LoadPicture(dir / "missing.bmp");
        ADD_FAILURE();
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    auto picture = LoadPictureFromBytes(Bmp(1, 1, 24, {}, {1, 2, 3, 0}));
    SavePicture(*picture, dir / "one.bmp");
    auto back = LoadPicture(dir / "one.bmp");
    EXPECT_EQ(back->PixelWidth(), 1);
    std::filesystem::remove_all(dir);
}

TEST(Picture, ScanLinePaddingIsSavedAsZeros) {
    // One 24-bit pixel leaves one padding byte per row; whatever is in it, the file says 0.
    HBITMAP bitmap = DecodeBmp(Bmp(1, 1, 24, {}, {1, 2, 3, 0}));
    const Bytes saved = EncodeBmp(bitmap);
    BITMAP info{};
    ASSERT_NE(GetObjectA(bitmap, sizeof(BITMAP), &info), 0);
    // A row is 3 bytes of colour and 1 of padding, so index 3 is the padding. bmBits points at the
    // bitmap's own memory, which EncodeBmp reads next.
    static_cast<std::uint8_t*>(info.bmBits)[3] = 0xAB;
    EXPECT_EQ(EncodeBmp(bitmap), saved);
    EXPECT_EQ(saved.back(), 0);
    DeleteObject(bitmap);
}

TEST(Picture, CreatedIndirectlyAndHimetric) {
    Surface s(3, 5);
    const BITMAPINFO info = [] {
        BITMAPINFO i{};
        i.bmiHeader.biWidth = 32;
        i.bmiHeader.biHeight = 16;
        i.bmiHeader.biBitCount = 24;
        return i;
    }();
    const HBITMAP b = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    PICTDESC desc;
    desc.picType = PICTYPE_BITMAP;
    desc.handle = b;
    std::shared_ptr<StdPicture> picture;
    // Passing true gives the picture ownership of the bitmap, so the test must not delete it.
    ASSERT_EQ(OleCreatePictureIndirect(&desc, true, &picture), S_OK);
    EXPECT_EQ(picture->Handle(), b.value);
    // 32 * 2540 / 96 = 846.7 and 16 * 2540 / 96 = 423.3, each rounded to the nearest whole unit.
    EXPECT_EQ(picture->Width(), 847);
    EXPECT_EQ(picture->Height(), 423);
    EXPECT_FLOAT_EQ(HimetricToPixels(847), 847.0f * 96.0f / 2540.0f);
    EXPECT_EQ(std::nearbyint(HimetricToPixels(picture->Width())), 32);
    EXPECT_EQ(std::nearbyint(HimetricToPixels(picture->Height())), 16);
    picture.reset(); // it owned the bitmap
    EXPECT_EQ(GetObjectType(b), 0u);
    desc.cbSizeofstruct = 16;
    EXPECT_EQ(OleCreatePictureIndirect(&desc, true, &picture), E_INVALIDARG);
    // The bad structure size is still set, so this also fixes the order of the checks: the null
    // result pointer is reported first.
    EXPECT_EQ(OleCreatePictureIndirect(&desc, true, nullptr), E_POINTER);
}

TEST(Png, ExportKeepsTopRowFirstAndDecodesBack) {
    for (int bpp : {8, 16, 24, 32}) {
        Surface s(3, 2, bpp);
        s.Clear(0xFFFFFF);
        SetPixel(s.dc, 0, 0, 0x000000);
        const Bytes png = EncodePng(s.bitmap);
        ASSERT_FALSE(png.empty());
        const HBITMAP back = DecodePng(png);
        const HDC dc = CreateCompatibleDC(HDC{});
        const HGDIOBJ old = SelectObject(dc, back);
        EXPECT_EQ(GetPixel(dc, 0, 0), 0u) << bpp;
        EXPECT_EQ(GetPixel(dc, 2, 1), 0xFFFFFFu) << bpp;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(back);
    }
    EXPECT_TRUE(EncodePng(HBITMAP{}).empty());
    try {
        DecodePng(Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
        ADD_FAILURE();
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), 481);
    }
}

// A PNG file written byte by byte: one IHDR, the rows (each with filter byte 0) in one IDAT,
// no gamma chunk.
Bytes PngFile(int w, int h, int bitDepth, int colourType, const Bytes& rows) {
    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Lengths and checksums are high byte first, unlike Put32. The length counts the data alone,
    // while the checksum covers the type as well.
    auto chunk = [&](const char* type, const Bytes& data) {
        const auto n = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<std::uint8_t>(n >> shift));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        file.insert(file.end(), body.begin(), body.end());
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<std::uint8_t>(crc >> shift));
    };
    Bytes ihdr;
    for (std::uint32_t v : {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(bitDepth),
                             static_cast<std::uint8_t>(colourType), 0, 0, 0});
    chunk("IHDR", ihdr);
    // compressBound gives the worst case; compress then stores the real length in size, and the
    // buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(size);
    EXPECT_EQ(compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size())), Z_OK);
    packed.resize(size);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return file;
}

// The colour and alpha of a decoded one-pixel image, as 0xAARRGGBB.
std::uint32_t DecodedPixel(const Bytes& png) {
    const HBITMAP b = DecodePng(png);
    BITMAP info{};
    GetObjectA(b, sizeof info, &info);
    // The bytes are blue, green, red, alpha, so the decoded bitmap must have 32 bits per pixel.
    // The memory belongs to the bitmap, hence the deletion only after the read.
    const auto* p = static_cast<const std::uint8_t*>(info.bmBits);
    const std::uint32_t argb = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                               (std::uint32_t{p[1]} << 8) | p[0];
    DeleteObject(b);
    return argb;
}

// 16-bit samples decode to their high byte, exactly as the same image stored with 8 bits.
TEST(Png, SixteenBitSamplesKeepTheirHighByte) {
    // Some low bytes tell cutting off from rounding: 0x20FF must give 0x20, where scaling to 8
    // bits with rounding would give 0x21.
    const struct {
        const char* what;
        int colourType;
        Bytes sixteen; // one pixel, big-endian samples
        Bytes eight;
    } cases[] = {
        {"rgb", 2, {0x80, 0x40, 0x20, 0xFF, 0xC0, 0x00}, {0x80, 0x20, 0xC0}},
        {"gray", 0, {0x64, 0x99}, {0x64}},
        {"gray+alpha", 4, {0x33, 0x01, 0x7F, 0xFF}, {0x33, 0x7F}},
        {"rgba", 6, {0x10, 0x00, 0xEE, 0x00, 0x01, 0xFF, 0x40, 0x80}, {0x10, 0xEE, 0x01, 0x40}},
    };
    for (const auto& c : cases) {
        Bytes wide{0}, narrow{0};
        wide.insert(wide.end(), c.sixteen.begin(), c.sixteen.end());
        narrow.insert(narrow.end(), c.eight.begin(), c.eight.end());
        EXPECT_EQ(DecodedPixel(PngFile(1, 1, 16, c.colourType, wide)),
                  DecodedPixel(PngFile(1, 1, 8, c.colourType, narrow)))
            << c.what;
    }
    // Pins one result to an absolute value, since the loop would also pass if both depths decoded
    // wrongly in the same way. Without an alpha channel the pixel comes out opaque.
    EXPECT_EQ(DecodedPixel(PngFile(1, 1, 16, 2, {0, 0x80, 0x40, 0x20, 0xFF, 0xC0, 0x00})),
              0xFF8020C0u);
}

} // namespace
} // namespace tavelo::platform::gdi
