/*
 * Draws lines, boxes, filled rectangles and focus outlines on small surfaces and reads back single
 * pixels to fix which edges each routine includes. The surface is cleared to white first, so a
 * pixel that is still white was left alone. The last test covers system colours: their fixed
 * values, and how a colour value that refers to one is resolved.
 */
#include "Surface.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace tavelo::platform::gdi {
namespace {

using testing::Surface;

// Colours are 0x00BBGGRR, so the ink is red.
constexpr COLORREF kWhite = 0xFFFFFF, kInk = 0x0000FF;

TEST(Shapes, LinesLeaveOutTheirEndPointAndBoxesIncludeBothCorners) {
    Surface s(10, 10);
    s.Clear(kWhite);
    DrawLine(s.dc, 1, 2, 6, 2, kInk);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(s.At(x, 2), kInk);
    EXPECT_EQ(s.At(6, 2), kWhite);
    EXPECT_EQ(s.At(0, 2), kWhite);
    DrawLine(s.dc, 8, 8, 8, 3, kInk); // upwards: (8, 8) .. (8, 4)
    EXPECT_EQ(s.At(8, 8), kInk);
    EXPECT_EQ(s.At(8, 4), kInk);
    EXPECT_EQ(s.At(8, 3), kWhite);
    DrawLine(s.dc, 0, 0, 0, 0, kInk); // zero length: nothing
    EXPECT_EQ(s.At(0, 0), kWhite);
    s.Clear(kWhite);
    // Diagonal lines follow the same rule: four pixels for a span of 4, with (4, 4) left out.
    DrawLine(s.dc, 0, 0, 4, 4, kInk);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.At(i, i), kInk);
    EXPECT_EQ(s.At(4, 4), kWhite);

    s.Clear(kWhite);
    DrawBox(s.dc, 7, 6, 2, 1, kInk); // corners in any order
    for (int x = 2; x <= 7; ++x) {
        EXPECT_EQ(s.At(x, 1), kInk);
        EXPECT_EQ(s.At(x, 6), kInk);
    }
    for (int y = 1; y <= 6; ++y) {
        EXPECT_EQ(s.At(2, y), kInk);
        EXPECT_EQ(s.At(7, y), kInk);
    }
    EXPECT_EQ(s.At(4, 4), kWhite);
    EXPECT_EQ(s.At(8, 6), kWhite);
    // Equal corners still give one pixel, since FillBox includes both; FillRect leaves out right
    // and bottom.
    FillBox(s.dc, 3, 2, 3, 2, 0x00FF00); // a one-pixel box
    EXPECT_EQ(s.At(3, 2), 0x00FF00u);
    EXPECT_EQ(s.At(4, 2), kWhite);
    // Far outside the bitmap: clipped, no failure.
    EXPECT_TRUE(DrawLine(s.dc, -50000, 5, 50000, 5, kInk));
    EXPECT_EQ(s.At(9, 5), kInk);
}

TEST(Shapes, FillRectIsRightAndBottomExclusive) {
    Surface s(6, 6);
    s.Clear(kWhite);
    const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // Covers columns 1 to 3 and rows 1 to 2.
    const RECT r{1, 1, 4, 3};
    EXPECT_EQ(FillRect(s.dc, &r, face), 1);
    EXPECT_EQ(s.At(1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(s.At(3, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(s.At(4, 2), kWhite);
    EXPECT_EQ(s.At(3, 3), kWhite);
    EXPECT_TRUE(DeleteObject(face)); // stock: nothing happens
    // A second fill shows that the brush still works after DeleteObject.
    EXPECT_EQ(FillRect(s.dc, &r, face), 1);
}

TEST(Shapes, FocusRectangleIsADottedInversion) {
    Surface s(12, 8);
    s.Clear(kWhite);
    const RECT r{2, 1, 9, 6};
    ASSERT_TRUE(DrawFocusRect(s.dc, &r));
    // Every other pixel of the outline is inverted; right and bottom are exclusive.
    int inverted = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool onOutline = (x == 2 || x == 8) && y >= 1 && y <= 5;
            const bool onTopBottom = (y == 1 || y == 5) && x >= 2 && x <= 8;
            const COLORREF c = s.At(x, y);
            if (!(onOutline || onTopBottom)) {
                EXPECT_EQ(c, kWhite) << x << "," << y;
            } else if (c == 0) {
                ++inverted;
                EXPECT_EQ((x + y) % 2, 0);
            }
        }
    }
    // The outline spans columns 2 to 8 and rows 1 to 5: two rows of 7 and two sides of 3 make 20
    // pixels, half of them inverted.
    EXPECT_EQ(inverted, 10);
    EXPECT_EQ(s.At(9, 1), kWhite);
    EXPECT_EQ(s.At(2, 6), kWhite);
    // Twice restores the pixels, corners included.
    DrawFocusRect(s.dc, &r);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(s.At(x, y), kWhite);
    }
}

TEST(SysColors, ClassicSchemeAndOleColours) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC8D0D4u);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), 0x808080u);
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), 0x404040u);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x6A240Au);
    // Indexes outside the table give 0 rather than an error.
    EXPECT_EQ(GetSysColor(31), 0u);
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(ResolveColor(0x00FF0000), 0x00FF0000u);
    // With the top bit set, the low byte is a system colour index: 5 is the window, 0x0F the
    // button face. An index with no colour, such as 0xFF, resolves to 0.
    EXPECT_EQ(ResolveColor(0x80000005), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ResolveColor(0x8000000F), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ResolveColor(0x800000FF), 0u);
    Surface s(2, 2);
    s.Clear(0x80000010);
    EXPECT_EQ(s.At(1, 1), GetSysColor(COLOR_BTNSHADOW));
}

} // namespace
} // namespace tavelo::platform::gdi
