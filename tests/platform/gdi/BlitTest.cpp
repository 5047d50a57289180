/*
 * Checks copying between bitmaps: clipping, depth conversion, raster operations, overlap and
 * coordinates. The named operations are compared with values worked out by hand. The full set of
 * 256 is instead run through the fast code and the reference code, on two destinations that start
 * out equal, and the bytes are compared. The switches that choose the code outlast a call, so the
 * test that sets them has to set them back. Surface::At respects the context's clip, which matters
 * where a test narrows it.
 */
#include "Surface.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <random>

namespace tavelo::platform::gdi {
namespace {

using testing::Surface;

// Fills the row padding too, so comparing whole buffers later also covers bytes outside the
// pixels.
void Noise(Surface& s, std::mt19937& rng) {
    for (int i = 0; i < s.stride * s.height; ++i)
        s.bits[i] = static_cast<std::uint8_t>(rng());
}

TEST(BitBlt, CopyKeepsRowOrderAndClipsToBothBitmaps) {
    Surface src(4, 3), dst(5, 5);
    src.Clear(0x00FF00);
    SetPixel(src.dc, 0, 0, 0x0000FF); // top-left red
    dst.Clear(0xFFFFFF);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 4, 3, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(1, 1), 0x0000FFu);
    EXPECT_EQ(dst.At(4, 3), 0x00FF00u);
    EXPECT_EQ(dst.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.At(1, 4), 0xFFFFFFu);
    // The top-left source pixel lands in the destination's top storage row.
    EXPECT_EQ(dst.Bytes(1, 1)[2], 255);
    // Partly outside: negative destination, and a source area beyond the source.
    dst.Clear(0xFFFFFF);
    // Destination (x, y) takes source (x + 1, y + 1), so the 4 x 3 source reaches no further than
    // x = 2 and y = 1.
    ASSERT_TRUE(BitBlt(dst.dc, -1, -1, 10, 10, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), 0x00FF00u); // source (1, 1)
    EXPECT_EQ(dst.At(2, 1), 0x00FF00u);
    EXPECT_EQ(dst.At(3, 0), 0xFFFFFFu); // source column 4 does not exist
    EXPECT_EQ(dst.At(0, 2), 0xFFFFFFu);
    dst.Clear(0xFFFFFF);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 3, 3, src.dc, -1, -1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.At(1, 1), 0x0000FFu);
}

TEST(BitBlt, ConvertsBetweenDepths) {
    struct Case {
        int from, to;
        COLORREF color, expected;
    };
    // 16 bits keep 5 per channel, widened again by repeating the top bits: red 0x99 becomes 19,
    // then 19 * 8 + 19 / 4 = 156 = 0x9C.
    const Case cases[] = {
        {24, 32, 0x336699, 0x336699},
        {32, 24, 0x336699, 0x336699},
        {24, 16, 0x336699, 0x31639C},
        {16, 24, 0xFFFFFF, 0xFFFFFF},
        {24, 8, 0x7F7F7F, 0x7F7F7F},
        {8, 24, 0x404040, 0x404040},
        // The nearest grey to pure red minimises (g - 255)^2 + 2 g^2: g = 85.
        {24, 8, 0x0000FF, 0x555555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from * 100 + c.to);
        Surface a(3, 2, c.from), b(3, 2, c.to);
        a.Clear(c.color);
        ASSERT_TRUE(BitBlt(b.dc, 0, 0, 3, 2, a.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(b.At(2, 1), c.expected);
    }
}

TEST(BitBlt, NamedRasterOperations) {
    Surface src(2, 1), dst(2, 1);
    const HBRUSH brush = CreateSolidBrush(0x0000FF);
    const HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    // source 0x00F0F0, destination 0x0F0F00, brush red 0x0000FF
    for (const Case c :
         {Case{SRCCOPY, 0x00F0F0}, Case{SRCPAINT, 0x0FFFF0}, Case{SRCAND, 0x000000},
          Case{SRCINVERT, 0x0FFFF0}, Case{NOTSRCCOPY, 0xFF0F0F}, Case{DSTINVERT, 0xF0F0FF},
          Case{PATCOPY, 0x0000FF}, Case{PATINVERT, 0x0F0FFF}, Case{BLACKNESS, 0},
          Case{WHITENESS, 0xFFFFFF}, Case{MERGECOPY, 0x0000F0}, Case{SRCERASE, 0x00F0F0}}) {
        // The destination still holds the last round's result, so it has to be set again. Source
        // and destination share no bits, which is why SRCPAINT and SRCINVERT give the same value.
        src.Clear(0x00F0F0);
        dst.Clear(0x0F0F00);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, c.rop));
        EXPECT_EQ(dst.At(1, 0), c.expected) << std::hex << c.rop;
    }
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 1, 1, PATCOPY));
    EXPECT_EQ(dst.At(0, 0), 0x0000FFu);
    EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 1, 1, SRCCOPY)); // needs a source
    SelectObject(dst.dc, oldBrush);
    DeleteObject(brush);
}

// Every one of the 256 operations, word-wide kernels against the bit-by-bit truth table,
// on random surfaces of every depth and across depths, unaligned widths and offsets.
TEST(BitBlt, FastPathMatchesReferenceForEveryOperation) {
    std::mt19937 rng(1234);
    const std::pair<int, int> depths[] = {{8, 8},   {16, 16}, {24, 24}, {32, 32}, {24, 32},
                                          {32, 24}, {24, 8},  {8, 24},  {16, 32}};
    for (const bool baseline : {false, true})
        for (const auto& [from, to] : depths) {
            detail::ForceBaselineRasterOps(baseline);
            // The copy covers columns 3 to 68 and rows 1 to 4 of the 74 x 6 destinations. A border
            // is left on every side, so a write past the area shows in the comparison.
            Surface src(70, 5, from), a(74, 6, to), b(74, 6, to);
            const HBRUSH brush = CreateSolidBrush(0x5A3CC3);
            const HGDIOBJ oldA = SelectObject(a.dc, brush), oldB = SelectObject(b.dc, brush);
            for (unsigned table = 0; table < 256; ++table) {
                Noise(src, rng);
                Noise(a, rng);
                // Many operations read the destination, so both have to start from the same bytes.
                std::memcpy(b.bits, a.bits, static_cast<std::size_t>(a.stride * a.height));
                // Bits 16 to 23 of an operation code hold its truth table; SRCCOPY, for one, is
                // table 0xCC.
                const DWORD rop = table << 16;
                detail::ForceReferenceRasterOps(false);
                ASSERT_TRUE(BitBlt(a.dc, 3, 1, 66, 4, src.dc, 1, 0, rop));
                detail::ForceReferenceRasterOps(true);
                ASSERT_TRUE(BitBlt(b.dc, 3, 1, 66, 4, src.dc, 1, 0, rop));
                // Off again before the comparison, because a failed ASSERT_EQ leaves the test at
                // once.
                detail::ForceReferenceRasterOps(false);
                ASSERT_EQ(
                    0, std::memcmp(a.bits, b.bits, static_cast<std::size_t>(a.stride * a.height)))
                    << from << " to " << to << " bits, rop " << table
                    << (baseline ? ", baseline" : "");
            }
            SelectObject(a.dc, oldA);
            SelectObject(b.dc, oldB);
            DeleteObject(brush);
        }
    // The last pass left it on; later tests in this program get the default again.
    detail::ForceBaselineRasterOps(false);
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
    Surface s(3, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x)
            SetPixel(s.dc, x, y, static_cast<COLORREF>(y * 16 + x));
    }
    // Copied from the top down, row 0 would spread to all the rows and (2, 3) would be 2. The
    // right value comes from the old row 2: 2 * 16 + 2 = 34.
    ASSERT_TRUE(BitBlt(s.dc, 0, 1, 3, 3, s.dc, 0, 0, SRCCOPY)); // scroll down one row
    for (int y = 1; y < 4; ++y)
        EXPECT_EQ(s.At(2, y), static_cast<COLORREF>((y - 1) * 16 + 2));
    // The same problem within a row: going left to right would put 32 in both columns 1 and 2 of
    // the last row, instead of 32 and 33.
    ASSERT_TRUE(BitBlt(s.dc, 1, 0, 2, 4, s.dc, 0, 0, SRCCOPY)); // and right one column
    EXPECT_EQ(s.At(2, 3), static_cast<COLORREF>(2 * 16 + 1));
    EXPECT_EQ(s.At(1, 3), static_cast<COLORREF>(2 * 16 + 0));
}

TEST(BitBlt, DestinationClipAndViewportOrigin) {
    Surface src(4, 4), dst(4, 4);
    src.Clear(0x000000);
    dst.Clear(0xFFFFFF);
    // Right and bottom are exclusive, so pixels 1 and 2 in each direction stay open.
    EXPECT_EQ(IntersectClipRect(dst.dc, 1, 1, 3, 3), 2);
    BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), CLR_INVALID); // outside the clip
    EXPECT_EQ(dst.At(1, 1), 0u);
    // The clip also hides pixels from reading, so it is removed before the untouched ones are
    // checked.
    SetClipRect(dst.dc, nullptr);
    EXPECT_EQ(dst.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.At(3, 3), 0xFFFFFFu);
    SetViewportOrgEx(dst.dc, 2, 2, nullptr);
    SetPixel(dst.dc, 0, 0, 0x123456);
    SetViewportOrgEx(dst.dc, 0, 0, nullptr);
    EXPECT_EQ(dst.At(2, 2), 0x123456u);
}

} // namespace
} // namespace tavelo::platform::gdi
