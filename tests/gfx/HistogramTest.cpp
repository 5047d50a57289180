#include "EffectTestSupport.h"

#include <array>

namespace tavelo::gfx::testing {
namespace {

using Histogram = std::array<std::int32_t, 256>;

// Halftoned without colour: every pixel is black or white.
void ExpectBlackOrWhite(clsGFX_2D& s) {
    for (int y = 0; y < s.Get_Height(); ++y)
        for (int x = 0; x < s.Get_Width(); ++x) {
            const std::int32_t c = Pixel(s, x, y);
            EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
        }
}

TEST(HistogramTest, CountsTheChannelsTheCodeNames) {
    struct Case {
        std::int32_t code;
        bool green, blue;
    };
    for (const Case& c :
         {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        auto s = Uniform(2, 2, RGB(10, 20, 30));
        Histogram h1, h2, h3;
        h1.fill(7), h2.fill(7), h3.fill(7);
        EXPECT_EQ(s->Color_GetIstogram(c.code, h1, h2, h3), 4) << c.code;
        for (int v = 0; v < 256; ++v) {
            EXPECT_EQ(h1[v], v == 10 ? 4 : 0);
            EXPECT_EQ(h2[v], c.green && v == 20 ? 4 : 0) << c.code;
            EXPECT_EQ(h3[v], c.blue && v == 30 ? 4 : 0) << c.code;
        }
    }
}

TEST(HistogramTest, ComponentsAddToTheArraysRedAlwaysFirst) {
    auto s = Uniform(3, 1, RGB(255, 0, 0)); // hue 0, saturation 255, lightness 76.5 -> 76
    Histogram h1{}, h2{}, h3{};
    EXPECT_EQ(s->Color_GetIstogram(4 | 8 | 16, h1, h2, h3), 3);
    EXPECT_EQ(h1[255], 3); // red bytes
    EXPECT_EQ(h1[0], 3);   // hue
    EXPECT_EQ(h2[255], 3);
    EXPECT_EQ(h3[76], 3);
}

TEST(HistogramTest, WrongDepthClearsTheArraysAndShortArraysThrow) {
    auto s = MakeSurface(4, 4, 16);
    Histogram h1, h2, h3;
    h1.fill(5), h2.fill(5), h3.fill(5);
    EXPECT_EQ(s->Color_GetIstogram(3, h1, h2, h3), 0);
    EXPECT_EQ(s->Get_LastError(), "Color_GetIstogram is only for 24bit depth images");
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(h1[v] | h2[v] | h3[v], 0);

    auto t = Uniform(2, 2, 0);
    std::array<std::int32_t, 255> shorter{};
    h1.fill(5);
    EXPECT_EQ(ErrorOf([&] { t->Color_GetIstogram(0, h1, shorter, h3); }), 9);
    EXPECT_EQ(h1[0], 5); // nothing cleared before the error
}

TEST(HistogramTest, EqualisingSpreadsLevelsAndLeavesOtherChannels) {
    auto s = Uniform(16, 16, RGB(100, 20, 30));
    EXPECT_EQ(s->Color_EqualizeIstogram(0), 0);
    EXPECT_EQ(Pixel(*s, 5, 7), RGB(255, 20, 30));

    // One pixel of every value: each level takes exactly one value, the identity.
    auto ramp = MakeSurface(16, 16);
    for (int v = 0; v < 256; ++v)
        SetPixel(*ramp, v % 16, v / 16, RGB(0, v, 0));
    const auto before = Bytes(*ramp);
    ramp->Color_EqualizeIstogram(1);
    EXPECT_EQ(Bytes(*ramp), before);

    // Two values, on 192 and 64 pixels: each takes the first level whose limit its running
    // total fits under, 50 at level 191 (limit 192) and 200 at level 255 (limit 256).
    auto two = Uniform(16, 16, RGB(0, 0, 50));
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 4; ++y)
            SetPixel(*two, x, y, RGB(0, 0, 200));
    two->Color_EqualizeIstogram(2);
    EXPECT_EQ(Pixel(*two, 0, 10), RGB(0, 0, 191)); // 192 pixels: limit 192 reached at level 191
    EXPECT_EQ(Pixel(*two, 0, 0), RGB(0, 0, 255));

    auto same = Uniform(4, 4, RGB(1, 2, 3));
    same->Color_EqualizeIstogram(3);
    EXPECT_EQ(Pixel(*same, 0, 0), RGB(1, 2, 3));

    // The component codes equalise one byte of the HSL form and convert back: on a uniform
    // surface that component goes to 255.
    struct Component {
        std::int32_t code, before, after;
    };
    for (const Component& c :
         {Component{4, RGB(100, 100, 100), RGB(100, 100, 100)}, // no saturation
          Component{8, RGB(100, 100, 100), RGB(200, 0, 0)},     // hue 0
          Component{16, RGB(10, 200, 30), RGB(255, 255, 255)}}) {
        auto u = Uniform(16, 16, c.before);
        u->Color_EqualizeIstogram(c.code);
        EXPECT_EQ(Pixel(*u, 9, 4), c.after) << c.code;
    }

    auto deep = MakeSurface(4, 4, 16);
    deep->Color_EqualizeIstogram(0);
    EXPECT_EQ(deep->Get_LastError(), "Color_EqualizeIstogram is only for 24bit depth images");
}

TEST(HistogramTest, DitheringThresholdsFollowTheMatrixFromTheBottomRow) {
    // 128 is level 5: white exactly where the threshold is below 5.
    constexpr int kMatrix[3][3] = {{5, 2, 7}, {1, 0, 3}, {6, 8, 4}};
    auto s = Uniform(6, 6, RGB(128, 0, 255));
    s->Color_Halftone_Dithering(true);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Pixel(*s, x, y), RGB(kMatrix[y % 3][x % 3] < 5 ? 255 : 0, 0, 255))
                << x << "," << y;

    auto grey = MakeSurface(9, 9);
    FillNoise(*grey, 3);
    grey->Color_Halftone_Dithering(false);
    ExpectBlackOrWhite(*grey);
}

TEST(HistogramTest, ErrorDiffusionWalksColumnsAlternately) {
    struct Case {
        std::int32_t value, expected;
    };
    for (const Case& c : {Case{100, 0}, Case{127, 0}, Case{128, 255}}) {
        auto s = Uniform(1, 1, RGB(c.value, c.value, c.value));
        s->Color_Halftone_ErrorDiffusion(true);
        EXPECT_EQ(Pixel(*s, 0, 0), RGB(c.expected, c.expected, c.expected)) << c.value;
    }
    // 2 x 2 of 64: (0,0) spreads 4 (28 up, 20 right, 4 up-right); (0,1) spreads 6 into
    // column 1 (30 to (1,1), 18 to (1,0)); column 1 walks down: (1,1) = 98 spreads 42 into
    // (1,0), which reaches 144 and turns white. A walk up every column would not.
    auto s = Uniform(2, 2, RGB(0, 0, 64));
    s->Color_Halftone_ErrorDiffusion(true);
    EXPECT_EQ(Pixel(*s, 0, 0), 0);
    EXPECT_EQ(Pixel(*s, 0, 1), 0);
    EXPECT_EQ(Pixel(*s, 1, 1), 0);
    EXPECT_EQ(Pixel(*s, 1, 0), RGB(0, 0, 255));

    auto grey = MakeSurface(7, 5);
    FillNoise(*grey, 4);
    grey->Color_Halftone_ErrorDiffusion(false);
    ExpectBlackOrWhite(*grey);

    auto deep = MakeSurface(2, 2, 16);
    deep->Color_Halftone_Dithering(true);
    EXPECT_EQ(deep->Get_LastError(),
              "Color_Halftone_ErrorDiffusion is only for 24bit depth images");
}

TEST(HistogramReferenceTest, FastLoopsGiveTheSameBytes) {
    ExpectFastMatchesReference("EqualizeIstogram", [](clsGFX_2D& s) {
        for (std::int32_t code : {0, 1, 2, 4, 8, 16})
            s.Color_EqualizeIstogram(code);
    });
    ExpectFastMatchesReference("GetIstogram", [](clsGFX_2D& s) {
        for (std::int32_t code : {0, 1, 2, 3, 31}) {
            Histogram h1{}, h2{}, h3{};
            const std::int32_t most = s.Color_GetIstogram(code, h1, h2, h3);
            // Fold the counts into the surface so the comparison sees them.
            s.Draw_StartSession();
            s.Draw_Pixel(0, 0, most + h1[17] + h2[200] + h3[3]);
            s.Draw_EndSession();
        }
    });
    ExpectFastMatchesReference("Dithering", [](clsGFX_2D& s) { s.Color_Halftone_Dithering(true); });
    // Colour and mono walk strips of columns: widths across the strip ends.
    ExpectFastMatchesReference(
        "ErrorDiffusion", [](clsGFX_2D& s) { s.Color_Halftone_ErrorDiffusion(true); }, EdgeSizes(),
        1);
    ExpectFastMatchesReference(
        "ErrorDiffusion mono", [](clsGFX_2D& s) { s.Color_Halftone_ErrorDiffusion(false); },
        EdgeSizes(), 1);
}

// Saturated areas drive the sums a walk carries to both ends of their range (a white
// pixel beside black ones, a long run of near-white); the mono walk's table must hold them.
TEST(HistogramReferenceTest, ErrorDiffusionMonoAtTheEndsOfTheRange) {
    for (const std::int32_t grey : {0, 1, 7, 8, 120, 127, 128, 135, 247, 248, 254, 255}) {
        for (const bool stripes : {false, true}) {
            auto fast = Uniform(300, 9, RGB(grey, grey, grey));
            auto plain = Uniform(300, 9, RGB(grey, grey, grey));
            for (auto* s : {fast.get(), plain.get()})
                for (std::int32_t x = 0; stripes && x < 300; x += 3)
                    for (std::int32_t y = 0; y < 9; ++y)
                        SetPixel(*s, x, y, (x + y) % 2 ? RGB(255, 255, 255) : 0);
            {
                LoopsAs fastLoops(false);
                fast->Color_Halftone_ErrorDiffusion(false);
            }
            {
                LoopsAs plainLoops(true);
                plain->Color_Halftone_ErrorDiffusion(false);
            }
            ASSERT_EQ(Bytes(*fast), Bytes(*plain)) << grey << (stripes ? " striped" : "");
        }
    }
}

// The fast diffusion walks strips of columns; surfaces wider than a strip, one column past
// it and a row or two high check that the column carried between strips keeps its sums.
TEST(HistogramReferenceTest, ErrorDiffusionAcrossStripsGivesTheSameBytes) {
    std::uint32_t seed = 91;
    for (auto [w, h] : {std::pair{129, 1}, {129, 2}, {257, 9}, {300, 5}, {128, 3}}) {
        for (bool color : {true, false}) {
            auto fast = MakeSurface(w, h), plain = MakeSurface(w, h);
            FillNoise(*fast, seed);
            FillNoise(*plain, seed++);
            {
                LoopsAs fastLoops(false);
                fast->Color_Halftone_ErrorDiffusion(color);
            }
            {
                LoopsAs plainLoops(true);
                plain->Color_Halftone_ErrorDiffusion(color);
            }
            ASSERT_EQ(Bytes(*fast), Bytes(*plain)) << w << " x " << h << ", colour " << color;
        }
    }
}

} // namespace
} // namespace tavelo::gfx::testing
