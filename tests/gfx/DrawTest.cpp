// Drawing primitives: which pixels they write, in which order, and what they refuse.
#include "SurfaceTesting.h"

#include <gtest/gtest.h>

#include "gfx/ReferenceMode.h"

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace tavelo::gfx {
namespace {

using namespace testing;
using Points = std::set<std::pair<int, int>>;
// White has no zero byte, so a drawn pixel reads as non-zero at 24, 16 and 8 bits alike, which Lit
// depends on.
constexpr std::int32_t kInk = RGB(255, 255, 255);

// A black surface with an open session.
struct Canvas {
    clsGFX_2D s;
    explicit Canvas(std::int32_t width = 12, std::int32_t height = 12, std::int32_t bits = 24) {
        EXPECT_TRUE(s.Create(width, height, bits));
        // The session stays open for the drawing calls and for Lit; a test that looks at the raw
        // bytes ends it first.
        s.Draw_StartSession();
    }
    // Reads inside the width and height only, so bytes that land in row padding do not appear. A
    // 32-bit surface reads as 0 and gives an empty set.
    Points Lit() {
        Points out;
        for (int y = 0; y < s.Get_Height(); ++y)
            for (int x = 0; x < s.Get_Width(); ++x)
                if (s.Draw_ReadPixel(x, y) != 0) out.insert({x, y});
        return out;
    }
};

// The line steps along its longer axis and adds the shorter distance to a counter, which starts at
// half the longer one, rounded to even. When the counter reaches the longer distance, that is
// subtracted and the other axis steps. From (0,0) to (4,1) it runs 2, 3, 4, so y steps at x = 2.
// The counter runs from the first point, so swapping the ends can move the step: reversed, x = 2
// is on row 0.
TEST(DrawLine, PixelLists) {
    struct Case {
        int x1, y1, x2, y2;
        Points expected;
    };
    const Case cases[] = {
        {2, 3, 2, 3, {{2, 3}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},         // num starts at 2
        {0, 0, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}}}, // 2.5 rounds to 2
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},         // the same ends, reversed
        {0,
         0,
         7,
         1,
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}}, // 3.5 rounds to 4
        {0, 0, 1, 3, {{0, 0}, {1, 1}, {1, 2}, {1, 3}}},                     // y-major
        {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},                     // tie: x-major
        {5, 9, 5, 6, {{5, 9}, {5, 8}, {5, 7}, {5, 6}}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.s.Draw_Line(c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(canvas.Lit(), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

// Pixels are written one at a time from the first point, and the error comes at the first that
// does not fit. Going right, three are drawn before x = 5 raises 9; starting from x = 40 the very
// first write raises, so nothing is drawn.
TEST(DrawLine, StartsAtTheFirstPointAndKeepsWhatItDrewBeforeLeavingTheSurface) {
    Canvas forward(5, 5);
    EXPECT_EQ(ErrorOf([&] { forward.s.Draw_Line(2, 2, 40, 2, kInk); }), 9);
    EXPECT_EQ(forward.Lit(), (Points{{2, 2}, {3, 2}, {4, 2}}));
    Canvas backward(5, 5);
    EXPECT_EQ(ErrorOf([&] { backward.s.Draw_Line(40, 2, 2, 2, kInk); }), 9);
    EXPECT_TRUE(backward.Lit().empty());
}

TEST(DrawLine, OverflowReachesTheCaller) {
    Canvas canvas;
    // The distance between the ends does not fit 32 bits.
    EXPECT_EQ(ErrorOf([&] { canvas.s.Draw_Line(INT32_MIN, 0, INT32_MAX, 0, kInk); }), 6);
    // Here the distance itself fits, but its absolute value does not. The start (0,0) lies on the
    // surface, so the empty result below shows that the distances are worked out before the first
    // write.
    EXPECT_EQ(ErrorOf([&] { canvas.s.Draw_Line(0, 0, 0, INT32_MIN, kInk); }), 6);
    EXPECT_TRUE(canvas.Lit().empty());
}

// -1 as a viewport bound stands for the edge of the surface, so four of them mean the whole of it,
// and {5, 5, -1, -1} runs from (5,5) to the far corner. The bounds are inclusive: {2, 3, 6, 7}
// keeps the diagonal from 3, limited by y, to 6, limited by x.
TEST(DrawLineClipped, ClipsToTheViewport) {
    struct Case {
        int x1, y1, x2, y2;
        int viewport[4];
        Points expected;
    };
    Points row5, diagonal;
    for (int x = 0; x <= 9; ++x)
        row5.insert({x, 5}), diagonal.insert({x, x});
    const Case cases[] = {
        {-5, 5, 20, 5, {-1, -1, -1, -1}, row5},
        {-5, -5, -1, -1, {-1, -1, -1, -1}, {}},
        {-5, -5, 15, 15, {-1, -1, -1, -1}, diagonal},
        {4, 4, 4, 4, {-1, -1, -1, -1}, {{4, 4}}},
        {4, 4, 4, 4, {5, 5, -1, -1}, {}},
        {0, 0, 9, 9, {2, 3, 6, 7}, {{3, 3}, {4, 4}, {5, 5}, {6, 6}}},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        Canvas canvas(10, 10);
        canvas.s.Draw_SetViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        canvas.s.Draw_Line_C(c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(canvas.Lit(), c.expected) << "case " << n;
    }
    // A segment that only touches the corner of the viewport is visible.
    Canvas corner(10, 10);
    // No Draw_SetViewport call here: the whole surface applies without one. The line meets it at
    // (0,0) alone.
    corner.s.Draw_Line_C(-3, 3, 3, -3, kInk);
    EXPECT_EQ(corner.Lit(), (Points{{0, 0}}));
    // Huge coordinates clip without overflow.
    Canvas huge(10, 10);
    // Draw_Line raises 6 for ends this far apart; the clipped form must shorten the line before it
    // takes the distance.
    huge.s.Draw_Line_C(INT32_MIN, 2, INT32_MAX, 2, kInk);
    EXPECT_EQ(huge.Lit().size(), 10u);
}

TEST(DrawPixel, DepthsAndBounds) {
    {
        Canvas c(4, 2);
        // Four pixels fill 12 bytes exactly, so x = 4 starts beyond the row.
        EXPECT_EQ(ErrorOf([&] { c.s.Draw_Pixel(4, 0, kInk); }), 9); // no padding to land in
        c.s.Draw_SetViewport();
        c.s.Draw_Pixel_C(4, 0, kInk); // Xmax + 1: nothing, no error
        EXPECT_TRUE(c.Lit().empty());
    }
    {
        Canvas c(3, 2); // three padding bytes per row
        // The limit is the padded row, not the width: 9 bytes of pixels and 3 of padding leave
        // room for one more pixel at x = 3, so no error comes.
        EXPECT_EQ(ErrorOf([&] { c.s.Draw_Pixel(3, 0, kInk); }), 0);
        EXPECT_TRUE(c.Lit().empty()); // it landed in row 0's padding, bytes 9 to 11
        // The session is closed before the raw bytes are taken, and reopened below for the
        // remaining writes.
        c.s.Draw_EndSession();
        std::vector<std::size_t> written;
        const auto bytes = Bytes(c.s);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != 0) written.push_back(i);
        EXPECT_EQ(written, (std::vector<std::size_t>{9, 10, 11}));
        c.s.Draw_StartSession();
        // Rows have no such slack, and a negative column is refused as well.
        EXPECT_EQ(ErrorOf([&] { c.s.Draw_Pixel(0, 2, kInk); }), 9);
        EXPECT_EQ(ErrorOf([&] { c.s.Draw_Pixel(-1, 0, kInk); }), 9);
        EXPECT_EQ(ErrorOf([&] { c.s.Draw_Pixel(INT32_MAX, 0, kInk); }),
                  6); // the byte offset overflows
    }
    struct Case {
        std::int32_t bits, readBack;
    };
    const std::int32_t colour = RGB(86, 52, 18);
    // Fewer bits keep the low bytes of the colour: 16 bits hold green and red, 52 * 256 + 86 =
    // 13398, and 8 bits red alone. A 32-bit surface takes no write and reads as 0.
    for (const Case& k : {Case{24, colour}, Case{16, 52 * 256 + 86}, Case{8, 86}, Case{32, 0}}) {
        Canvas c(3, 3, k.bits);
        c.s.Draw_Pixel(1, 1, colour);
        EXPECT_EQ(c.s.Draw_ReadPixel(1, 1), k.readBack) << k.bits;
    }
    // A depth the primitives do not write touches no view: no error even without a session.
    clsGFX_2D wide;
    ASSERT_TRUE(wide.Create(2, 2, 32));
    const auto untouched = Bytes(wide);
    // Without a session a write at a supported depth raises 9, so 0 shows that the depth is tested
    // first.
    EXPECT_EQ(ErrorOf([&] { wide.Draw_Pixel(0, 0, kInk); }), 0);
    EXPECT_EQ(ErrorOf([&] { wide.Draw_Line(0, 0, 1, 1, kInk); }), 0);
    EXPECT_EQ(Bytes(wide), untouched);
}

TEST(DrawPixelRGB, WritesOnlyTwentyFourBitSurfaces) {
    // Red, green, blue: the reverse of the order in which the surface stores them.
    std::uint8_t rgb[3] = {86, 52, 18};
    {
        Canvas c(3, 3);
        c.s.Draw_PixelRGB(2, 1, rgb);
        EXPECT_EQ(c.s.Draw_ReadPixel(2, 1), RGB(86, 52, 18));
        std::uint8_t back[3] = {};
        EXPECT_TRUE(c.s.Draw_ReadPixelRGB(2, 1, back));
        EXPECT_EQ(back[0], 86);
        EXPECT_EQ(back[1], 52);
        EXPECT_EQ(back[2], 18);
        // A span of two has no third element to read, which raises the same error as a pixel
        // outside the surface.
        EXPECT_EQ(ErrorOf([&] { c.s.Draw_PixelRGB(0, 0, std::span<const std::uint8_t>(rgb, 2)); }),
                  9);
        // The bounds are inclusive, so (2,2) is one step outside. The clipped form drops it
        // silently, leaving no error and no message.
        c.s.Draw_SetViewport(0, 0, 1, 1);
        c.s.Draw_PixelRGB_C(2, 2, rgb);
        EXPECT_EQ(c.s.Draw_ReadPixel(2, 2), 0);
        EXPECT_EQ(c.s.Get_LastError(), "");
    }
    {
        // Pixel (1, 0) of a 1-pixel-wide row: its first byte is the row's only padding byte.
        // Draw_Pixel writes blue, green, red and so leaves blue in the padding before it
        // raises; Draw_PixelRGB writes red first, which lies outside, so it writes nothing.
        Canvas pixel(1, 1), rgbPixel(1, 1);
        // The row has 3 bytes of pixel and 1 of padding, so byte 3 is the last that can be
        // written. The 18 found there afterwards is the blue part.
        EXPECT_EQ(ErrorOf([&] { pixel.s.Draw_Pixel(1, 0, RGB(86, 52, 18)); }), 9);
        EXPECT_EQ(ErrorOf([&] { rgbPixel.s.Draw_PixelRGB(1, 0, rgb); }), 9);
        pixel.s.Draw_EndSession();
        rgbPixel.s.Draw_EndSession();
        EXPECT_EQ(Bytes(pixel.s), (std::vector<std::uint8_t>{0, 0, 0, 18}));
        EXPECT_EQ(Bytes(rgbPixel.s), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    }
    {
        Canvas c(3, 3, 16);
        // An unsupported depth is reported through Get_LastError and does not raise.
        c.s.Draw_PixelRGB(1, 1, rgb);
        EXPECT_EQ(c.s.Get_LastError(), "Draw_PixelRGB is only for 24bit depth images");
        EXPECT_TRUE(c.Lit().empty());
        std::uint8_t back[3] = {};
        EXPECT_FALSE(c.s.Draw_ReadPixelRGB(1, 1, back));
        EXPECT_EQ(c.s.Get_LastError(), "Draw_ReadPixelRGB is only for 24bit depth images");
    }
    {
        Canvas c(3, 3, 32);
        c.s.Draw_PixelRGB(1, 1, rgb);
        std::uint8_t back[3] = {};
        // At 32 bits the read fails with no message, so a caller has to test the return value and
        // cannot rely on the text.
        EXPECT_FALSE(c.s.Draw_ReadPixelRGB(1, 1, back));
        EXPECT_EQ(c.s.Get_LastError(), "");
        EXPECT_TRUE(c.Lit().empty());
    }
}

// The points of one octant are mirrored into the other seven. For radius 3 these are (0,3), (1,3)
// and (2,2), which give 16 different points, since mirrors on the axes and diagonals coincide.
// Radius 0 is the centre alone, and a negative radius draws nothing.
TEST(DrawCircle, PointSets) {
    struct Case {
        int r;
        Points offsets;
    };
    const Case cases[] = {
        {0, {{0, 0}}},
        {-1, {}},
        {1, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
        {3,
         {{0, 3},
          {0, -3},
          {3, 0},
          {-3, 0},
          {1, 3},
          {1, -3},
          {-1, 3},
          {-1, -3},
          {3, 1},
          {3, -1},
          {-3, 1},
          {-3, -1},
          {2, 2},
          {2, -2},
          {-2, 2},
          {-2, -2}}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.s.Draw_Circle(5, 6, c.r, kInk);
        // The centre (5,6) is off the diagonal, so swapped x and y would show.
        Points expected;
        for (auto [dx, dy] : c.offsets)
            expected.insert({5 + dx, 6 + dy});
        EXPECT_EQ(canvas.Lit(), expected) << "r = " << c.r;
    }
}

TEST(DrawCircle, ClippedFormStaysInsideAndPlainFormRaises) {
    Canvas plain(6, 6);
    // Mirrored points such as (1 - 3, 1) fall outside, and the plain form raises at the first of
    // them.
    EXPECT_EQ(ErrorOf([&] { plain.s.Draw_Circle(1, 1, 3, kInk); }), 9);
    Canvas clipped(6, 6);
    clipped.s.Draw_Circle_C(1, 1, 3, kInk);
    // Seven of the 16 points remain. (3,3) is the offset (2,2), while its mirror (2,-2) would be
    // at (3,-1) and is dropped.
    EXPECT_EQ(clipped.Lit(), (Points{{1, 4}, {4, 1}, {2, 4}, {0, 4}, {4, 2}, {4, 0}, {3, 3}}));
    Canvas shallow(6, 6, 16);
    shallow.s.Draw_Circle(3, 3, 2, kInk);
    // The message names the primitive through which the circle draws, not the circle.
    EXPECT_EQ(shallow.s.Get_LastError(), "Draw_PixelRGB is only for 24bit depth images");
    EXPECT_TRUE(shallow.Lit().empty());
    Canvas far(6, 6);
    // The column INT32_MAX + 2 cannot be formed, so this is an overflow and not a pixel out of
    // bounds.
    EXPECT_EQ(ErrorOf([&] { far.s.Draw_Circle(INT32_MAX, 0, 2, kInk); }), 6);
}

// The last argument limits how often the curve is split. At 0 the control points, here far off the
// chord, have no influence.
TEST(DrawBezier, DepthZeroIsTheChord) {
    Canvas curve, chord;
    curve.s.Draw_Bezier(0, 0, 0, 11, 11, 11, 11, 0, kInk, 0);
    chord.s.Draw_Line(0, 0, 11, 0, kInk);
    EXPECT_EQ(curve.Lit(), chord.Lit());
}

// The split halves pairs of points and drops the fraction each time. For x, 0, 3, 6, 9 become 1,
// 4, 7, then 2, 5, then 3; for y the result is 0. So the pieces meet at (3,0) and not at the true
// middle (4.5,1.5). Both are flat enough to be drawn as lines.
TEST(DrawBezier, CollinearPointsSplitAtTheWholeNumberMidpoint) {
    Canvas curve, pieces;
    curve.s.Draw_Bezier(0, 0, 3, 1, 6, 2, 9, 3, kInk);
    pieces.s.Draw_Line(0, 0, 3, 0, kInk);
    pieces.s.Draw_Line(3, 0, 9, 3, kInk);
    EXPECT_EQ(curve.Lit(), pieces.Lit());
}

TEST(DrawBezier, CurveStaysBetweenItsEndsAndClippedFormNeverRaises) {
    Canvas curve(40, 40);
    // Splitting must also stop by itself once a piece is flat, or this limit would never end.
    curve.s.Draw_Bezier(2, 2, 2, 37, 37, 37, 37, 2, kInk, INT32_MAX); // any depth terminates
    const Points lit = curve.Lit();
    EXPECT_TRUE(lit.count({2, 2}));
    EXPECT_TRUE(lit.count({37, 2}));
    for (auto [x, y] : lit) {
        EXPECT_GE(x, 2);
        EXPECT_LE(x, 37);
        // The control points lie 35 above the ends, so the peak is at 2 + 0.75 * 35 = 28.25.
        EXPECT_LE(y, 30); // the curve peaks at 3/4 of the control height
    }
    Canvas clipped(10, 10);
    EXPECT_EQ(ErrorOf([&] { clipped.s.Draw_Bezier_C(-20, -20, 50, -30, -40, 60, 30, 30, kInk); }),
              0);
    EXPECT_FALSE(clipped.Lit().empty());
    Canvas plain(10, 10);
    EXPECT_EQ(ErrorOf([&] { plain.s.Draw_Bezier(-20, -20, 50, -30, -40, 60, 30, 30, kInk); }), 9);
    // 1e300 has no 32-bit value, so the conversion raises before any drawing.
    EXPECT_EQ(ErrorOf([&] { plain.s.Draw_Bezier(1e300, 0, 0, 0, 0, 0, 0, 0, kInk); }), 6);
}

// Both surfaces get the same seed and so the same sequence of values, but lay it out differently,
// which lets one be checked against the other.
TEST(DrawRandomBits, VisitingOrdersAndDepth) {
    const std::int32_t W = 7, H = 5;
    Canvas gray(W, H), colour(W, H);
    gray.s.GFX2D_SetRandomSeed(42.0f);
    colour.s.GFX2D_SetRandomSeed(42.0f);
    gray.s.Draw_RandomBits(true);
    colour.s.Draw_RandomBits(false);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            // The n-th value: colour mode walks columns, grey mode rows.
            const int n = x * H + y;
            // The same value sits at another place in the grey surface. For x = 1, y = 2 it is
            // number 1 * 5 + 2 = 7, found at column 0 of row 1.
            const std::int32_t g = gray.s.Draw_ReadPixel(n % W, n / W);
            ASSERT_EQ(g % 256, (g / 256) % 256);
            std::uint8_t rgb[3];
            colour.s.Draw_ReadPixelRGB(x, y, rgb);
            const double k =
                rgb[0] * 65536.0 + rgb[1] * 256.0 + rgb[2]; // byte 2 (red) is the high byte
            // Colour mode stores the value as 24 bits. Dividing by 2^24 brings it back to the
            // range from 0 to 1, and scaling by 255 with ties to even gives the grey level.
            ASSERT_EQ(std::nearbyint(k / 16777216.0 * 255.0), g % 256) << x << "," << y;
        }
    Canvas shallow(4, 4, 16);
    shallow.s.Draw_RandomBits(false);
    EXPECT_TRUE(shallow.Lit().empty());
    EXPECT_EQ(shallow.s.Get_LastError(), "");
    // Outside a session the first pixel's value is drawn before its write raises.
    Canvas fresh(2, 1);
    clsGFX_2D closed;
    fresh.s.GFX2D_SetRandomSeed(7.0f);
    // Seeded before Create, so the seed has to survive the creation of the surface.
    closed.GFX2D_SetRandomSeed(7.0f);
    ASSERT_TRUE(closed.Create(2, 1));
    // The failed call still uses up one value of the sequence.
    EXPECT_EQ(ErrorOf([&] { closed.Draw_RandomBits(false); }), 9);
    fresh.s.Draw_RandomBits(false);
    closed.Draw_StartSession();
    closed.Draw_RandomBits(false);
    // The first pixel drawn after the failure holds the second value, which the undisturbed
    // surface has in its second pixel.
    EXPECT_EQ(closed.Draw_ReadPixel(0, 0), fresh.s.Draw_ReadPixel(1, 0));
}

} // namespace
} // namespace tavelo::gfx

namespace tavelo::gfx {
namespace {

// The line's pointer-stepping loop against the pixel-by-pixel loop: same pixels, same error,
// for lines inside, across and outside the surface, at every depth that draws.
TEST(DrawLine, FastLoopMatchesThePlainLoop) {
    // A fixed seed repeats the same lines on each run, so a failure can be reproduced.
    std::mt19937 gen(11);
    // The range reaches 6 below zero and past both the width of 21 and the height of 17, so lines
    // start, end and cross outside.
    std::uniform_int_distribution<int> coordinate(-6, 26);
    for (std::int32_t bits : {24, 16, 8})
        for (int n = 0; n < 300; ++n) {
            const int x1 = coordinate(gen), y1 = coordinate(gen), x2 = coordinate(gen),
                      y2 = coordinate(gen);
            // Limited to 24 bits, the range of a colour.
            const std::int32_t colour = static_cast<std::int32_t>(gen() & 0xFFFFFF);
            std::vector<std::uint8_t> bytes[2];
            int errors[2];
            for (int reference = 0; reference < 2; ++reference) {
                SetReferenceLoops(reference == 1);
                clsGFX_2D s;
                ASSERT_TRUE(s.Create(21, 17, bits));
                // Noise makes a wrongly overwritten pixel visible; n as the seed gives both passes
                // the same background.
                testing::FillNoise(s, static_cast<std::uint32_t>(n));
                s.Draw_StartSession();
                // The error is kept rather than checked, since many of these lines leave the
                // surface and should raise.
                errors[reference] = testing::ErrorOf([&] { s.Draw_Line(x1, y1, x2, y2, colour); });
                s.Draw_EndSession();
                bytes[reference] = testing::Bytes(s);
            }
            SetReferenceLoops(false);
            ASSERT_EQ(errors[0], errors[1])
                << x1 << "," << y1 << " - " << x2 << "," << y2 << " @" << bits;
            // Includes what was drawn before an error and what fell into the padding, so the fast
            // loop must stop at the same byte.
            ASSERT_EQ(bytes[0], bytes[1])
                << x1 << "," << y1 << " - " << x2 << "," << y2 << " @" << bits;
        }
}

} // namespace
} // namespace tavelo::gfx
