#include "EffectTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tavelo::gfx::testing {
namespace {

TEST(TransformTest, RepeatedTransformsGiveBackThePixelsAtEveryDepth) {
    for (std::int32_t bits : {8, 16, 24, 32}) {
        auto wide = MakeSurface(7, 3, bits);
        FillNoise(*wide, 11);
        const auto before = Bytes(*wide);
        wide->Image_FlipX();
        EXPECT_NE(Bytes(*wide), before) << bits;
        wide->Image_FlipX();
        EXPECT_EQ(Bytes(*wide), before) << bits;
        wide->Image_FlipY();
        wide->Image_FlipY();
        EXPECT_EQ(Bytes(*wide), before) << bits;

        auto square = MakeSurface(5, 5, bits);
        FillNoise(*square, 12);
        const auto start = Bytes(*square);
        for (int turn = 0; turn < 4; ++turn)
            EXPECT_TRUE(square->Image_Rotate());
        EXPECT_EQ(Bytes(*square), start) << bits;
    }
}

TEST(TransformTest, PixelsLandWhereTheMirrorsAndTheTurnPutThem) {
    auto s = MakeSurface(3, 2);
    FillNoise(*s, 5);
    auto original = MakeSurface(3, 2);
    FillNoise(*original, 5);
    s->Image_FlipX();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(*s, x, y), Pixel(*original, 2 - x, y));
    s->Image_FlipX();
    s->Image_FlipY(); // whole scan lines, padding included
    const auto flipped = Bytes(*s), before = Bytes(*original);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(flipped[i], before[12 + i]);

    // A quarter turn counter-clockwise: bottom right to top right, top right to top left.
    auto q = MakeSurface(3, 3), copy = MakeSurface(3, 3);
    FillNoise(*q, 6);
    FillNoise(*copy, 6);
    q->Image_Rotate();
    EXPECT_EQ(Pixel(*q, 2, 2), Pixel(*copy, 2, 0));
    EXPECT_EQ(Pixel(*q, 0, 2), Pixel(*copy, 2, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(*q, x, y), Pixel(*copy, y, 2 - x));
}

TEST(TransformTest, RefusalsStoreTheirMessages) {
    clsGFX_2D empty;
    empty.Image_FlipX();
    EXPECT_EQ(empty.Get_LastError(), "Width=0");
    clsGFX_2D empty2;
    empty2.Image_FlipY();
    EXPECT_EQ(empty2.Get_LastError(), "Width=0");

    auto oblong = MakeSurface(3, 2);
    FillNoise(*oblong, 1);
    const auto before = Bytes(*oblong);
    EXPECT_FALSE(oblong->Image_Rotate());
    EXPECT_EQ(oblong->Get_LastError(), "Needed height equals weight to rotate image");
    EXPECT_EQ(Bytes(*oblong), before);
    EXPECT_TRUE(MakeSurface(1, 1)->Image_Rotate());

    auto deep = MakeSurface(4, 4, 16);
    EXPECT_FALSE(deep->Image_Resample(8, 8));
    EXPECT_EQ(deep->Get_LastError(), "Image_Resample is only for 24 bit images");
    EXPECT_EQ(deep->Get_Width(), 4);

    EXPECT_TRUE(oblong->Image_Resample(3, 2));
    EXPECT_EQ(Bytes(*oblong), before);
    EXPECT_FALSE(oblong->Image_Resample(0, 5));
    EXPECT_EQ(oblong->Get_Width(), 3);
    EXPECT_EQ(Bytes(*oblong), before);
}

TEST(TransformTest, ResamplingRoundsEachStageHalfToEven) {
    // One channel of a 2 x 2 source: (0,0) 0, (1,0) 100, (0,1) 200, (1,1) 40.
    auto s = MakeSurface(2, 2);
    SetPixel(*s, 0, 0, RGB(0, 0, 0));
    SetPixel(*s, 1, 0, RGB(100, 5, 0));
    SetPixel(*s, 0, 1, RGB(200, 0, 0));
    SetPixel(*s, 1, 1, RGB(40, 5, 0));
    ASSERT_TRUE(s->Image_Resample(4, 4));
    ASSERT_EQ(s->Get_Width(), 4);
    ASSERT_EQ(s->Get_Height(), 4);
    auto red = [&](int x, int y) { return Pixel(*s, x, y) & 255; };
    auto green = [&](int x, int y) { return (Pixel(*s, x, y) >> 8) & 255; };
    EXPECT_EQ(red(0, 0), 0);
    EXPECT_EQ(red(1, 0), 25);
    EXPECT_EQ(red(2, 0), 50);
    EXPECT_EQ(red(3, 3), 79);  // a = 150, b = 55, 0.25 * 150 + 0.75 * 55 = 78.75: all four mixed
    EXPECT_EQ(green(2, 0), 2); // 2.5 goes to the even neighbour
    EXPECT_EQ(green(2, 3), 2);

    // A source one pixel wide or high repeats its edge pixel.
    auto line = MakeSurface(1, 3);
    SetPixel(*line, 0, 0, RGB(10, 20, 30));
    SetPixel(*line, 0, 1, RGB(10, 20, 30));
    SetPixel(*line, 0, 2, RGB(90, 20, 30));
    ASSERT_TRUE(line->Image_Resample(3, 2));
    EXPECT_EQ(Pixel(*line, 2, 0), RGB(10, 20, 30));
    EXPECT_EQ(Pixel(*line, 1, 1), RGB(10, 20, 30)); // fy = 1, still between rows 1 and 2 at 0
    auto dot = Uniform(1, 1, RGB(1, 2, 3));
    ASSERT_TRUE(dot->Image_Resample(5, 4));
    EXPECT_EQ(Pixel(*dot, 4, 3), RGB(1, 2, 3));
}

// The result replaces the surface as re-creating it would: views and the open session die,
// the size, depth and viewport follow the new size, and the context shows the new pixels.
TEST(TransformTest, ResamplingReplacesTheSurfaceAsRecreatingDoes) {
    auto s = Uniform(6, 4, RGB(10, 20, 30));
    PixelView view;
    ASSERT_TRUE(s->Data_Get(view));
    s->Draw_StartSession();
    ASSERT_TRUE(s->Image_Resample(9, 5));
    EXPECT_FALSE(view.Attached());
    EXPECT_EQ(ErrorOf([&] { view(0, 0) = 1; }), 9);
    EXPECT_EQ(ErrorOf([&] { s->Draw_Pixel(0, 0, 0); }), 9); // the session went with the bitmap
    EXPECT_EQ(s->Get_Width(), 9);
    EXPECT_EQ(s->Get_Height(), 5);
    EXPECT_EQ(s->Get_BytesPerPixel(), 3);
    EXPECT_EQ(s->Get_BytesPerScanLine(), 28);
    EXPECT_EQ(Pixel(*s, 8, 4), RGB(10, 20, 30));

    s->Draw_StartSession();
    s->Draw_Pixel_C(8, 4, RGB(1, 2, 3)); // inside the new viewport
    s->Draw_EndSession();
    auto copy = MakeSurface(9, 5);
    copy->BitBlt_LoadPicture(s->Get_hDC());
    EXPECT_EQ(Bytes(*copy), Bytes(*s));
    EXPECT_EQ(Pixel(*copy, 8, 4), RGB(1, 2, 3));
}

// The result's memory is not cleared before the pixels are written, so the padding after
// each row must be cleared on its own. White results freed just before make it likely that
// the new bitmap lands on memory that is not zero.
TEST(TransformTest, ResamplingLeavesTheRowPaddingZero) {
    for (bool reference : {true, false}) {
        LoopsAs loops(reference);
        for (auto [w, h] : {std::pair{401, 300}, {9, 5}, {1, 1}, {2, 7}, {1022, 33}}) {
            for (int round = 0; round < 3; ++round) {
                auto s = Uniform(w / 2 + 1, h / 2 + 1, RGB(255, 255, 255));
                ASSERT_TRUE(s->Image_Resample(w, h));
                const auto bytes = Bytes(*s);
                const std::size_t stride = static_cast<std::size_t>(s->Get_BytesPerScanLine());
                for (std::size_t row = 0; row < static_cast<std::size_t>(h); ++row)
                    for (std::size_t i = static_cast<std::size_t>(w) * 3; i < stride; ++i)
                        ASSERT_EQ(bytes[row * stride + i], 0)
                            << w << " x " << h << ", row " << row << ", byte " << i;
                EXPECT_EQ(Pixel(*s, w - 1, h - 1), RGB(255, 255, 255));
            }
        }
    }
}

TEST(TransformReferenceTest, FastLoopsGiveTheSameBytes) {
    ExpectFastMatchesReference("FlipX", [](clsGFX_2D& s) { s.Image_FlipX(); });
    ExpectFastMatchesReference("FlipY", [](clsGFX_2D& s) { s.Image_FlipY(); });
    ExpectFastMatchesReference("Rotate", [](clsGFX_2D& s) { s.Image_Rotate(); });
    for (auto [w, h] : {std::pair{1, 1}, {3, 7}, {40, 9}, {97, 61}})
        ExpectFastMatchesReference("Resample",
                                   [w = w, h = h](clsGFX_2D& s) { s.Image_Resample(w, h); });
}

// Each scale, from every edge size: up and down by whole and odd factors, so that a group
// of eight destination bytes reads one, two or three windows of the first stage, or more
// (a quarter and below), and rows end inside and just past the 32-byte blocks.
TEST(TransformReferenceTest, ResamplingGivesTheSameBytesAtEveryScale) {
    for (auto [num, den] : {std::pair{2, 1},
                            {1, 2},
                            {3, 1},
                            {1, 3},
                            {7, 10},
                            {13, 10},
                            {5, 2},
                            {2, 5},
                            {1, 4},
                            {1, 7}}) {
        ExpectFastMatchesReference(
            "Resample " + std::to_string(num) + "/" + std::to_string(den),
            [num = num, den = den](clsGFX_2D& s) {
                s.Image_Resample(std::max(1, s.Get_Width() * num / den),
                                 std::max(1, s.Get_Height() * num / den));
            },
            EdgeSizes(), 1);
    }
    // Destination widths 1 to 9 and on both sides of the blocks: 8 and 10 pixels of the
    // float planes, groups of 32 bytes (10 2/3 pixels) and their halves of 16.
    for (std::int32_t w :
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 21, 22, 32, 33, 42, 43, 64, 65, 75, 86})
        for (std::int32_t h : {1, 2, 5, 9})
            ExpectFastMatchesReference(
                "Resample to " + std::to_string(w) + " x " + std::to_string(h),
                [w, h](clsGFX_2D& s) { s.Image_Resample(w, h); }, SmallSizes(), 1);
}

// Scales whose weights fall on halves and quarters, where the stages round by the parity of
// the bytes and the whole-number loops hand those pixels and rows to single precision;
// steep scales down past the shuffles' windows; and the shapes of the benchmark's frames.
TEST(TransformReferenceTest, ResamplingGivesTheSameBytesWhereWeightsTie) {
    struct Case {
        std::int32_t fromWidth, fromHeight, toWidth, toHeight;
    };
    for (const Case& c :
         {Case{11, 11, 20, 20}, Case{65, 9, 128, 16}, Case{129, 5, 512, 16}, Case{257, 33, 128, 16},
          Case{97, 65, 32, 8}, Case{400, 9, 100, 3}, Case{301, 7, 100, 5}, Case{480, 270, 960, 540},
          Case{1920, 1080, 960, 540}}) {
        ExpectFastMatchesReference(
            "Resample " + std::to_string(c.fromWidth) + " x " + std::to_string(c.fromHeight) +
                " to " + std::to_string(c.toWidth) + " x " + std::to_string(c.toHeight),
            [c](clsGFX_2D& s) { s.Image_Resample(c.toWidth, c.toHeight); },
            {{c.fromWidth, c.fromHeight}}, 1);
    }
}

// Scales near one half, where runs of ten destination pixels take their neighbours from
// fixed places: destination widths 1 to 9 and on both sides of one, two and three runs, from
// even sources (neighbours 2x - 1 and 2x, weights that fall) and odd ones (2x and 2x + 1,
// no weight); weights on multiples of 1/256, whose products end in halves, in columns and
// rows; runs broken where the scale is a little steeper; and wide rows whose weights have
// few bits.
TEST(TransformReferenceTest, ResamplingNearOneHalfGivesTheSameBytes) {
    struct Case {
        std::int32_t fromWidth, fromHeight, toWidth, toHeight;
    };
    std::vector<Case> cases = {{514, 9, 256, 4},  {20, 514, 10, 256}, {2050, 4, 1000, 2},
                               {1600, 6, 800, 3}, {1601, 3, 800, 1},  {3000, 4, 1400, 2}};
    for (std::int32_t w :
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 21, 22, 23, 31, 32, 33, 64, 65})
        for (std::int32_t extra : {0, 1})
            cases.push_back({2 * w + extra, 5, w, 2});
    for (const Case& c : cases) {
        ExpectFastMatchesReference(
            "Resample " + std::to_string(c.fromWidth) + " x " + std::to_string(c.fromHeight) +
                " to " + std::to_string(c.toWidth) + " x " + std::to_string(c.toHeight),
            [c](clsGFX_2D& s) { s.Image_Resample(c.toWidth, c.toHeight); },
            {{c.fromWidth, c.fromHeight}}, 2);
    }
}

} // namespace
} // namespace tavelo::gfx::testing
