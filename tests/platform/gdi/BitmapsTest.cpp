/*
 * Checks how bitmaps are laid out in memory and how handles live and die. The layout tests draw
 * through a device context and look at the raw bytes behind it, or the other way round, so that
 * bottom-up rows, blue-green-red order, row padding and colour tables are seen from both sides.
 * The handle tests take an object through creation, selection, release and deletion. Order counts
 * there: a bitmap has to be selected out of its context before it can be deleted, while a font may
 * be deleted first.
 */
#include "Surface.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace tavelo::platform::gdi {
namespace {

using testing::Surface;

// Fields not set here stay zero, which means no compression; a positive height means bottom-up
// rows.
BITMAPINFO Info(int w, int h, int bpp) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    return info;
}

TEST(Bitmaps, RowsArePaddedAndNewMemoryIsBlack) {
    struct Case {
        int w, h, bpp, stride;
    };
    // Rows are rounded up to four bytes: 3 pixels of 24 bits take 9 bytes and become 12, 4 pixels
    // take 12 and stay, 5 pixels of 8 bits become 8.
    for (const Case c : {Case{3, 2, 24, 12}, Case{4, 2, 24, 12}, Case{1, 1, 24, 4},
                         Case{5, 1, 8, 8}, Case{3, 1, 16, 8}, Case{3, 1, 32, 12}}) {
        SCOPED_TRACE(c.w * 100 + c.bpp);
        const BITMAPINFO info = Info(c.w, c.h, c.bpp);
        void* bits = nullptr;
        const HBITMAP b = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(b);
        BITMAP bm;
        EXPECT_EQ(GetObjectA(b, BITMAP_RECORD_SIZE_32, &bm), BITMAP_RECORD_SIZE_32);
        EXPECT_EQ(bm.bmWidth, c.w);
        EXPECT_EQ(bm.bmHeight, c.h);
        EXPECT_EQ(bm.bmWidthBytes, c.stride);
        EXPECT_EQ(bm.bmPlanes, 1);
        EXPECT_EQ(bm.bmBitsPixel, c.bpp);
        EXPECT_EQ(bm.bmBits, nullptr); // the 32-bit record has no room for the address
        EXPECT_EQ(GetObjectA(b, sizeof(BITMAP), &bm), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(bm.bmBits, bits);
        const auto* p = static_cast<const std::uint8_t*>(bits);
        // The padding bytes are checked along with the pixels.
        for (int i = 0; i < c.stride * c.h; ++i)
            ASSERT_EQ(p[i], 0);
        EXPECT_TRUE(DeleteObject(b));
    }
}

TEST(Bitmaps, RefusedDepthsAndSizesAllocateNothing) {
    // 70000 x 70000 at 24 bits is about 14.7 thousand million bytes, and a row of 0x7FFFFFFF
    // pixels at 32 bits does not fit a 32-bit count either, so these two sizes must be caught
    // before they wrap round to something small.
    for (const BITMAPINFO& info :
         {Info(4, 4, 1), Info(4, 4, 4), Info(4, 4, 0), Info(0, 4, 24), Info(4, 0, 24),
          Info(-4, 4, 24), Info(70000, 70000, 24), Info(0x7FFFFFFF, 1, 32)}) {
        // A value that is not null shows that a refusal also clears the caller's pointer.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_FALSE(CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        EXPECT_EQ(bits, nullptr);
    }
    // Depth and size are valid here, which leaves the compression as the reason for the refusal.
    BITMAPINFO compressed = Info(4, 4, 24);
    compressed.bmiHeader.biCompression = 1;
    EXPECT_FALSE(CreateDIBSection(HDC{}, &compressed, DIB_RGB_COLORS, nullptr, nullptr, 0));
}

TEST(Bitmaps, BottomUpRowsAndBlueGreenRedBytes) {
    for (bool topDown : {false, true}) {
        Surface s(3, 2, 24, topDown);
        SetPixel(s.dc, 0, 0, 0x0000FF); // red, top-left as the context sees it
        SetPixel(s.dc, 2, 1, 0x102030);
        const int top = topDown ? 0 : 1; // storage row of the image's top row
        const std::uint8_t* first = s.bits + top * s.stride;
        EXPECT_EQ(first[0], 0);
        EXPECT_EQ(first[1], 0);
        EXPECT_EQ(first[2], 255);
        // The other storage row, 6 bytes in: pixel 2 times 3 bytes. A colour value holds red in
        // its low byte, so 0x102030 is stored as blue 0x10, green 0x20, red 0x30.
        const std::uint8_t* last = s.bits + (1 - top) * s.stride + 6;
        EXPECT_EQ(last[0], 0x10);
        EXPECT_EQ(last[1], 0x20);
        EXPECT_EQ(last[2], 0x30);
        EXPECT_EQ(s.At(2, 1), 0x102030u);
    }
}

TEST(Bitmaps, ColourTableOfEightBitSections) {
    BITMAPINFO info = Info(4, 1, 8);
    // The table has two entries, so asking for 256 below returns 2. RGBQUAD lists blue first, then
    // green and red.
    info.bmiHeader.biClrUsed = 2;
    info.bmiColors[0] = RGBQUAD{0, 0, 255, 0};
    info.bmiColors[1] = RGBQUAD{0, 255, 0, 0};
    const HBITMAP b = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    const HDC dc = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(dc, b);
    RGBQUAD table[256];
    ASSERT_EQ(GetDIBColorTable(dc, 0, 256, table), 2u);
    EXPECT_EQ(table[0].rgbRed, 255);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0x0000FFu); // index 0 = red
    const RGBQUAD blue{255, 0, 0, 0};
    // Changing the entry recolours the pixels that use it; their stored index stays 0.
    EXPECT_EQ(SetDIBColorTable(dc, 0, 1, &blue), 1u);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFF0000u);
    SetPixel(dc, 1, 0, 0x00FF00); // nearest entry: green, index 1
    BITMAP bm;
    GetObjectA(b, sizeof bm, &bm);
    EXPECT_EQ(static_cast<const std::uint8_t*>(bm.bmBits)[1], 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
}

TEST(Bitmaps, SetDIBitsToDeviceCopiesRowsInOrder) {
    // A 2 x 3 bottom-up image: the stored first row is the bottom one.
    BITMAPINFO info = Info(2, 3, 24);
    std::uint8_t rows[3][8] = {};
    for (int r = 0; r < 3; ++r)
        rows[r][2] = static_cast<std::uint8_t>(10 * (r + 1)); // red of x = 0
    Surface s(2, 3);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 2, 3, 0, 0, 0, 3, rows, &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(s.At(0, 2), 10u); // bottom
    EXPECT_EQ(s.At(0, 0), 30u); // top
    // Only scan lines 1..2 supplied: the bottom row stays untouched.
    Surface t(2, 3);
    t.Clear(0xFFFFFF);
    EXPECT_EQ(SetDIBitsToDevice(t.dc, 0, 0, 2, 3, 0, 0, 1, 2, rows[1], &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(t.At(0, 2), 0xFFFFFFu);
    EXPECT_EQ(t.At(0, 1), 20u);
    EXPECT_EQ(t.At(0, 0), 30u);
}

TEST(Bitmaps, GetDIBitsReadsRowsInTheAskedLayout) {
    Surface s(2, 2, 16);
    SetPixel(s.dc, 0, 0, 0x848484); // exact in 5-5-5: 16 becomes 132
    BITMAPINFO info{};
    EXPECT_EQ(GetDIBits(s.dc, s.bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 16); // asked for nothing: told the bitmap's format
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biHeight = -2; // top-down
    // Filled with ones so that the zero in out[3] proves the undrawn pixel was written too.
    std::uint32_t out[4] = {1, 1, 1, 1};
    EXPECT_EQ(GetDIBits(s.dc, s.bitmap, 0, 2, out, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(out[0], 0x848484u);
    EXPECT_EQ(out[3], 0u);
}

TEST(Handles, StaleAndWrongHandlesFailQuietly) {
    const BITMAPINFO info = Info(2, 2, 24);
    const HBITMAP b = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    const HDC dc = CreateCompatibleDC(HDC{});
    const HGDIOBJ stock = SelectObject(dc, b);
    ASSERT_TRUE(stock);
    EXPECT_FALSE(DeleteObject(b)); // still selected: its memory must stay
    const HDC other = CreateCompatibleDC(HDC{});
    EXPECT_FALSE(SelectObject(other, b)); // one context at a time
    DeleteDC(other);
    // Putting the stock bitmap back releases b, and after that its deletion succeeds.
    EXPECT_EQ(SelectObject(dc, stock), HGDIOBJ(b));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b));
    // The slot is reused by the next object, under a new generation.
    const HBITMAP next = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    EXPECT_NE(next.value, b.value);
    BITMAP bm;
    EXPECT_EQ(GetObjectA(b, sizeof bm, &bm), 0);
    EXPECT_FALSE(SelectObject(dc, b));
    EXPECT_EQ(GetObjectType(b), 0u);
    EXPECT_EQ(GetObjectType(next), OBJ_BITMAP);
    // Wrong kinds and made-up values.
    EXPECT_FALSE(SelectObject(HDC{next.value}, next));
    EXPECT_EQ(GetPixel(HDC{0x12345678}, 0, 0), CLR_INVALID);
    EXPECT_FALSE(BitBlt(HDC{next.value}, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteDC(HDC{next.value}));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetBkMode(dc), 0);
    DeleteObject(next);
}

TEST(Handles, FontDeletedWhileSelectedGoesWhenReleased) {
    LOGFONTA lf;
    lf.lfHeight = -12;
    const HFONT f = CreateFontIndirectA(&lf);
    Surface s(4, 4);
    const HGDIOBJ old = SelectObject(s.dc, f);
    // Unlike the bitmap above, a selected font accepts deletion. It takes effect when the context
    // lets go of the font, so no second DeleteObject is needed.
    EXPECT_TRUE(DeleteObject(f));
    TEXTMETRICA tm;
    EXPECT_TRUE(GetTextMetricsA(s.dc, &tm)); // the context still draws with it
    EXPECT_EQ(GetObjectType(f), OBJ_FONT);
    SelectObject(s.dc, old);
    EXPECT_EQ(GetObjectType(f), 0u);
}

} // namespace
} // namespace tavelo::platform::gdi
