// Colour operations and conversions: results on chosen pixels, messages, and the fast loops
// against the plain ones on seeded noise.
#include "EffectTestSupport.h"

#include "gfx/ReferenceMode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tavelo::gfx {
namespace {

using namespace testing;

// A 24-bit row of pixels with the given colours, from x = 0.
struct Strip {
    // Public on purpose, so a test can call operations and read Get_LastError on the surface
    // itself.
    clsGFX_2D s;
    // Braces matter when a depth follows: Strip({c}, 16) is one pixel at 16 bits, while Strip{c,
    // 16} would be two 24-bit pixels, the second with colour 16, because list initialization tries
    // the initializer_list parameter first.
    explicit Strip(std::initializer_list<std::int32_t> colours, std::int32_t bits = 24) {
        // EXPECT rather than ASSERT, because a failing ASSERT returns from the function, which
        // gtest does not support in a constructor.
        EXPECT_TRUE(s.Create(static_cast<std::int32_t>(colours.size()), 1, bits));
        s.Draw_StartSession();
        std::int32_t x = 0;
        for (std::int32_t c : colours)
            s.Draw_Pixel(x++, 0, c);
        // The operations and Bytes are then called with no session open.
        s.Draw_EndSession();
    }
    std::int32_t operator[](std::int32_t x) { return Pixel(s, x, 0); }
};

// The standard grey weighs red with 222 and blue with 71 thousandths, so RGB(1, 0, 4) sums to 222
// + 284 = 506, and rounds to nearest with ties to even. The other mode takes the largest channel,
// 200 for RGB(10, 200, 30). A pixel equal to the mask in all three channels stays as it is in both
// modes.
TEST(ColorGray, WeightsAndMaxAndMask) {
    struct Case {
        std::int32_t pixel;
        bool standard;
        std::int32_t mask, expected;
    };
    // A mask of -1 would be red (its low byte is 255), so the unmasked cases use a colour
    // that none of their pixels has.
    constexpr std::int32_t kNoMask = RGB(1, 2, 3);
    const Case cases[] = {
        {RGB(255, 0, 0), true, kNoMask, RGB(57, 57, 57)},
        {RGB(0, 255, 0), true, kNoMask, RGB(180, 180, 180)},
        {RGB(0, 0, 255), true, kNoMask, RGB(18, 18, 18)},
        {RGB(255, 255, 255), true, kNoMask, RGB(255, 255, 255)},
        {RGB(10, 200, 30), false, kNoMask, RGB(200, 200, 200)},
        {RGB(1, 0, 4), true, kNoMask, RGB(1, 1, 1)},      // 506 / 1000 rounds up
        {RGB(0, 0, 50), true, kNoMask, RGB(4, 4, 4)},     // 3.55
        {RGB(250, 0, 0), true, kNoMask, RGB(56, 56, 56)}, // 55.5 goes to the even 56
        {RGB(0, 1, 0), true, kNoMask, RGB(1, 1, 1)},
        {RGB(12, 34, 56), true, RGB(12, 34, 56), RGB(12, 34, 56)}, // the mask stays
        {RGB(12, 34, 56), false, RGB(12, 34, 56), RGB(12, 34, 56)},
        {RGB(12, 34, 56), false, RGB(12, 34, 57), RGB(56, 56, 56)}, // one channel differs
    };
    for (const Case& c : cases)
        for (bool reference : {false, true}) {
            // The fast and the plain loop must agree with the expected value, not just with each
            // other, so each case runs under both settings.
            SetReferenceLoops(reference);
            // Color_Gray works in place, so each pass needs a fresh strip. One pixel is enough for
            // the rule; wider rows are covered by the ColorFastLoops tests.
            Strip strip{c.pixel};
            strip.s.Color_Gray(c.mask, c.standard);
            EXPECT_EQ(strip[0], c.expected) << std::hex << c.pixel << " reference " << reference;
        }
    // The last pass leaves the plain loops selected, and the setting outlives the test, so without
    // this reset later tests would stop exercising the fast loops.
    SetReferenceLoops(false);
}

// Each channel becomes (pixel + weight * target) / (1 + weight), cut to a whole number. Weight 1
// is the plain mean, (100 + 255) / 2 = 177.5 giving 177, and weight 0 leaves the pixel as it was.
// Weight 0.5 from 9 towards 101 gives (9 + 50.5) / 1.5 = 39.67, so 39.
TEST(ColorFadeTo, WeightedMeanRoundedDown) {
    struct Case {
        std::int32_t pixel, mask, target;
        double weight;
        std::int32_t expected;
    };
    const Case cases[] = {
        {RGB(0, 100, 51), RGB(1, 1, 1), RGB(255, 255, 255), 1.0, RGB(127, 177, 153)},
        {RGB(0, 100, 51), RGB(1, 1, 1), RGB(255, 255, 255), 0.0, RGB(0, 100, 51)},
        {RGB(10, 20, 30), RGB(10, 20, 30), RGB(255, 255, 255), 1.0, RGB(10, 20, 30)}, // masked
        {RGB(30, 20, 10), RGB(10, 20, 30), RGB(255, 255, 255), 1.0,
         RGB(142, 137, 132)}, // red/blue swapped: not the mask
        {RGB(200, 10, 0), RGB(80, 80, 80), RGB(80, 80, 80), 1.0,
         RGB(140, 45, 40)}, // as the button calls it
        {RGB(0, 0, 0), RGB(1, 1, 1), RGB(100, 100, 100), 3.0, RGB(75, 75, 75)},
        {RGB(9, 9, 9), RGB(1, 1, 1), RGB(101, 0, 0), 0.5, RGB(39, 6, 6)},
    };
    for (const Case& c : cases)
        for (bool reference : {false, true}) {
            SetReferenceLoops(reference);
            Strip strip{c.pixel};
            strip.s.Color_FadeTo(c.mask, c.target, c.weight);
            EXPECT_EQ(strip[0], c.expected)
                << std::hex << c.pixel << " w " << c.weight << " reference " << reference;
        }
    SetReferenceLoops(false);
}

// With weight -1 the divisor 1 + weight is zero, which is error 11; a result that does not fit a
// byte, or one that is not a number, is error 6.
TEST(ColorFadeTo, WeightsOutsideTheRangeRaiseBeforeChangingAnything) {
    struct Case {
        double weight;
        int error;
    };
    for (const Case c : {Case{-1.0, 11}, Case{-0.5, 6}, Case{std::nan(""), 6}}) {
        // The second pixel is there for weight -0.5. The first alone would give (200 - 127.5) /
        // 0.5 = 145, a valid byte, while black gives -127.5 / 0.5 = -255, which does not fit.
        Strip strip{RGB(200, 200, 200), RGB(0, 0, 0)};
        EXPECT_EQ(
            ErrorOf([&] { strip.s.Color_FadeTo(RGB(5, 5, 5), RGB(255, 255, 255), c.weight); }),
            c.error)
            << c.weight;
        // The first pixel must keep 200 even where its own result would have been valid, so a loop
        // that writes as it goes and raises at the second pixel fails here.
        EXPECT_EQ(strip[0], RGB(200, 200, 200));
        EXPECT_EQ(strip[1], 0);
    }
    // Only pixels that are faded can fail: a surface of the mask colour is left alone.
    Strip masked{RGB(5, 5, 5)};
    // Weight -1 raises 11 as soon as a pixel is faded, so 0 shows that the mask comparison is made
    // before the division.
    EXPECT_EQ(ErrorOf([&] { masked.s.Color_FadeTo(RGB(5, 5, 5), RGB(255, 255, 255), -1.0); }), 0);
    EXPECT_EQ(masked[0], RGB(5, 5, 5));
}

// An inverted channel is 255 minus its value, 10 to 245 for red. The second call works on the
// result of the first, so red staying at 245 shows that an unchosen channel is not touched.
TEST(ColorInvert, ChosenChannelsOnly) {
    Strip strip{RGB(10, 20, 30)};
    strip.s.Color_Invert(true, false, false);
    EXPECT_EQ(strip[0], RGB(245, 20, 30));
    strip.s.Color_Invert(false, true, true);
    EXPECT_EQ(strip[0], RGB(245, 235, 225));
    Strip shallow({RGB(10, 20, 30)}, 16);
    // With no channel chosen the call reports that there is nothing to do even on a 16-bit
    // surface, so this check precedes the one on depth. The order of the two decides which message
    // a caller sees.
    shallow.s.Color_Invert(false, false, false);
    EXPECT_EQ(shallow.s.Get_LastError(), "Nothing to do");
    shallow.s.Color_Invert();
    EXPECT_EQ(shallow.s.Get_LastError(), "Only for 24 bits image");
}

// A match needs all three channels: RGB(1, 2, 4) differs by one in blue and stays.
TEST(ColorReplace, ExactMatchesOnly) {
    Strip strip{RGB(1, 2, 3), RGB(1, 2, 4), RGB(1, 2, 3)};
    strip.s.Color_Replace(RGB(1, 2, 3), RGB(9, 9, 9));
    EXPECT_EQ(strip[0], RGB(9, 9, 9));
    EXPECT_EQ(strip[1], RGB(1, 2, 4));
    EXPECT_EQ(strip[2], RGB(9, 9, 9));
    // -1 is no wildcard here; the remaining pixel keeps its colour.
    strip.s.Color_Replace(-1, RGB(7, 7, 7));
    EXPECT_EQ(strip[1], RGB(1, 2, 4));
    // Other depths go through the same read and write primitives.
    Strip shallow({RGB(86, 52, 18)}, 16);
    // At 16 bits a pixel holds just the low two bytes of the colour, red and green, so RGB(86, 52,
    // 18) reads as 52 * 256 + 86. The search value has to be given in that reduced form, and the
    // replacement loses its blue in the same way.
    shallow.s.Color_Replace(52 * 256 + 86, RGB(1, 2, 3));
    // Color_Replace ran without a session from the caller, but Draw_ReadPixel needs one.
    shallow.s.Draw_StartSession();
    EXPECT_EQ(shallow.s.Draw_ReadPixel(0, 0), 2 * 256 + 1);
    shallow.s.Draw_EndSession();
}

// Rows are padded to a multiple of four bytes: three pixels take 9 bytes of 12 at 24 bits, 6 of 8
// at 16 and 3 of 4 at 8. The padding must stay zero, since a fill that ran over the whole buffer
// would show there.
TEST(ColorFill, EveryDepthItCanWriteAndNoPadding) {
    struct Case {
        std::int32_t bits;
        std::vector<std::uint8_t> row; // first row, padding included
    };
    const std::int32_t colour = RGB(0x11, 0x22, 0x33);
    // The bytes lie in the order blue, green, red. At 16 bits green and red remain, at 8 bits red
    // alone, and a 32-bit surface is left unwritten.
    const Case cases[] = {
        {24, {0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0, 0}},
        {16, {0x22, 0x11, 0x22, 0x11, 0x22, 0x11, 0, 0}},
        {8, {0x11, 0x11, 0x11, 0}},
        {32, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (bool reference : {false, true}) {
            SetReferenceLoops(reference);
            clsGFX_2D s;
            // Two rows, so that a wrong step from one row to the next shows in the second half of
            // the bytes.
            ASSERT_TRUE(s.Create(3, 2, c.bits));
            s.Color_Fill(colour);
            const auto bytes = Bytes(s);
            const std::vector<std::uint8_t> first(bytes.begin(), bytes.begin() + c.row.size());
            const std::vector<std::uint8_t> second(bytes.begin() + c.row.size(), bytes.end());
            EXPECT_EQ(first, c.row) << c.bits;
            EXPECT_EQ(second, c.row) << c.bits;
        }
    SetReferenceLoops(false);
}

// 0, 1 and 2 spread red, green or blue over all three channels, 4 the hue, 8 the saturation and 16
// the lightness. Hue runs over 255 for the full circle, so blue, two thirds round, is 170. The
// values 3 and -1 change nothing.
TEST(ColorChannelComponent, ChannelsAndComponents) {
    struct Case {
        std::int32_t channel, pixel, expected;
    };
    const Case cases[] = {
        {0, RGB(10, 200, 30), RGB(10, 10, 10)},
        {1, RGB(10, 200, 30), RGB(200, 200, 200)},
        {2, RGB(10, 200, 30), RGB(30, 30, 30)},
        {3, RGB(10, 200, 30), RGB(10, 200, 30)},
        {-1, RGB(10, 200, 30), RGB(10, 200, 30)},
        {4, RGB(0, 0, 255), RGB(170, 170, 170)},
        {8, RGB(255, 0, 0), RGB(255, 255, 255)},
        {16, RGB(255, 0, 0), RGB(76, 76, 76)}, // 76.5 goes to the even 76
        {16, RGB(128, 128, 128), RGB(128, 128, 128)},
    };
    for (const Case& c : cases)
        for (bool reference : {false, true}) {
            SetReferenceLoops(reference);
            Strip strip{c.pixel};
            strip.s.Color_ChannelComponent(c.channel);
            EXPECT_EQ(strip[0], c.expected) << "channel " << c.channel;
        }
    SetReferenceLoops(false);
}

// The vector lightness divides each channel by 255 without a division; every value of
// every channel, beside others that move the sum across rounding boundaries, must give the
// plain loop's byte, for the lightness itself and for mono error diffusion built on it.
TEST(ColorChannelComponent, LightnessOfEveryChannelValueMatchesThePlainLoop) {
    // What the vector loop relies on, for every byte.
    for (std::int32_t x = 0; x < 256; ++x)
        ASSERT_EQ(static_cast<float>(static_cast<double>(x) * (1.0 / 255.0)),
                  static_cast<float>(x) / 255.0f)
            << x;
    // Column x carries the value x in one channel, chosen by y % 3, so 256 columns cover the whole
    // range of a byte. Rows 0 to 2 put 255 - x beside it and rows 3 to 5 a scattered value. At x =
    // 10, y = 4 the bytes are 70, 10 and 76.
    const auto make = [] {
        auto s = MakeSurface(256, 6);
        PixelView view;
        EXPECT_TRUE(s->Data_Get(view));
        for (std::int32_t x = 0; x < 256; ++x)
            for (std::int32_t y = 0; y < 6; ++y)
                for (std::int32_t c = 0; c < 3; ++c) {
                    const std::int32_t other = y < 3 ? 255 - x : (x * 7 + 3 * c) % 256;
                    view(3 * x + c, y) = static_cast<std::uint8_t>(c == y % 3 ? x : other);
                }
        // The view is handed back before the surface leaves the lambda, so no view is outstanding
        // when an operation runs.
        s->Data_Release(view);
        return s;
    };
    for (const bool mono : {false, true}) {
        // The plain result is computed once for each operation and serves as the reference for
        // both vector settings.
        auto plain = make();
        {
            // The inner braces end the life of this setting before the fast runs make their own.
            LoopsAs loops(true);
            mono ? plain->Color_Halftone_ErrorDiffusion(false) : plain->Color_ChannelComponent(16);
        }
        for (const bool narrow : {false, true}) {
            // Both operations overwrite their input, so each vector setting starts from a newly
            // made surface.
            auto fast = make();
            LoopsAs loops(false);
            VectorsAs vectors(narrow);
            mono ? fast->Color_Halftone_ErrorDiffusion(false) : fast->Color_ChannelComponent(16);
            EXPECT_EQ(Bytes(*fast), Bytes(*plain))
                << (mono ? "diffusion" : "lightness") << (narrow ? ", narrow" : ", wide");
        }
    }
}

TEST(ColorConversions, SinglePrecisionValues) {
    // No Create: the conversions work on their arguments and need no surface.
    clsGFX_2D s;
    float H, S, L;
    s.GFX2D_conv_cRGB_cHLS(128, 128, 128, H, S, L);
    EXPECT_EQ(H, 0.0f);
    EXPECT_EQ(S, 0.0f);
    // Grey is compared with a tolerance because its weighted sum is rounded in single precision.
    EXPECT_FLOAT_EQ(L, 128.0f);
    s.GFX2D_conv_cRGB_cHLS(255, 0, 0, H, S, L);
    EXPECT_EQ(H, 0.0f);
    EXPECT_EQ(S, 255.0f);
    // Red counts for 0.3 of the lightness, 0.3 * 255 = 76.5.
    EXPECT_EQ(L, 76.5f);
    s.GFX2D_conv_cRGB_cHLS(0, 255, 0, H, S, L);
    EXPECT_FLOAT_EQ(H, 85.0f);
    s.GFX2D_conv_cRGB_cHLS(255, 0, 255, H, S, L); // magenta: negative hue wraps
    // Magenta first comes out at -42.5; adding the full circle of 255 gives 212.5.
    EXPECT_FLOAT_EQ(H, 212.5f);
    std::uint8_t r, g, b;
    s.GFX2D_conv_cHLS_cRGB(0, 0, 200, r, g, b);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 200);
    EXPECT_EQ(b, 200);
    // The way back uses another lightness than the way there: pure red needs 127.5 here, although
    // converting red gave 76.5. The two functions are therefore not inverses for saturated
    // colours.
    s.GFX2D_conv_cHLS_cRGB(0, 255, 127.5f, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    // Values no pixel can hold give channels outside a byte: the runtime's overflow.
    EXPECT_EQ(ErrorOf([&] { s.GFX2D_conv_cHLS_cRGB(-300, 255, 100, r, g, b); }), 6);
}

// Red loses its colour because its lightness is stored as 76, where the way back would need 127.5.
// Greys have no saturation, so their lightness alone restores them, including both ends, 0 and
// 255.
TEST(ColorConversions, SurfaceRoundTripKeepsGreysNotSaturatedColours) {
    Strip strip{RGB(255, 0, 0), RGB(77, 77, 77), RGB(0, 0, 0), RGB(255, 255, 255)};
    strip.s.Color_ConvertRGBToHSL();
    EXPECT_EQ(strip[0], RGB(0, 255, 76)); // hue in red, saturation in green, lightness in blue
    EXPECT_EQ(strip[1], RGB(0, 0, 77));
    strip.s.Color_ConvertHSLToRGB();
    EXPECT_NE(strip[0], RGB(255, 0, 0));
    EXPECT_EQ(strip[1], RGB(77, 77, 77));
    EXPECT_EQ(strip[2], RGB(0, 0, 0));
    EXPECT_EQ(strip[3], RGB(255, 255, 255));
}

TEST(ColorColourise, KeepsOnlyTheLightness) {
    Strip strip{RGB(255, 0, 0), RGB(100, 100, 100), RGB(0, 0, 0)};
    strip.s.Color_Colourise(0, 0); // no saturation: the luma as grey
    // The luma of red is 76.5, and both cutting and rounding to even give 76, so this pixel cannot
    // tell them apart; the grey one next to it can.
    EXPECT_EQ(strip[0], RGB(76, 76, 76));
    // In single precision the luma of grey 100 lies a hair below 100, and Int rounds down.
    EXPECT_EQ(strip[1], RGB(99, 99, 99));
    EXPECT_EQ(strip[2], 0);
}

// Each operation must refuse a 16-bit surface with a message rather than an error, and leave its
// bytes alone.
TEST(ColorDepthChecks, MessagesAndNothingChanges) {
    struct Case {
        std::function<void(clsGFX_2D&)> call;
        std::string message;
    };
    // The text for Color_Gray names Draw_ReadPixelB, the primitive that refuses the depth, while
    // the other operations name themselves.
    const Case cases[] = {
        {[](clsGFX_2D& s) { s.Color_Gray(-1); }, "Draw_ReadPixelB is only for 24bit depth images"},
        {[](clsGFX_2D& s) { s.Color_FadeTo(-1, 0); },
         "Color_FadeTo is only for 24bit depth images"},
        {[](clsGFX_2D& s) { s.Color_Colourise(1, 2); },
         "Color_Colourise is only for 24bit depth images"},
        {[](clsGFX_2D& s) { s.Color_ChannelComponent(0); },
         "Color_ChannelComponent is only for 24bit depth images"},
        {[](clsGFX_2D& s) { s.Color_ConvertRGBToHSL(); },
         "Color_ConvertRGBToHSL is only for 24bit depth images"},
        {[](clsGFX_2D& s) { s.Color_ConvertHSLToRGB(); },
         "Color_ConvertHSLToRGB is only for 24bit depth images"},
    };
    for (const Case& c : cases) {
        clsGFX_2D s;
        ASSERT_TRUE(s.Create(3, 3, 16));
        // Noise rather than a blank surface, so that a stray write of zeros is noticed too.
        FillNoise(s, 5);
        const auto before = Bytes(s);
        c.call(s);
        EXPECT_EQ(s.Get_LastError(), c.message);
        EXPECT_EQ(Bytes(s), before) << c.message;
        PixelView v;
        EXPECT_TRUE(s.Data_Get(v)); // no session was left open
    }
}

// Every fast loop against its plain loop on seeded noise, padding bytes included.
TEST(ColorFastLoops, MatchThePlainLoopsByteForByte) {
    struct Op {
        const char* name;
        std::function<void(clsGFX_2D&)> call;
    };
    // The fades cover whole, fractional, zero and very large weights, because the rounding of the
    // quotient differs with the weight.
    const Op ops[] = {
        {"invert all", [](clsGFX_2D& s) { s.Color_Invert(); }},
        {"invert red+blue", [](clsGFX_2D& s) { s.Color_Invert(true, false, true); }},
        {"invert green", [](clsGFX_2D& s) { s.Color_Invert(false, true, false); }},
        {"fill", [](clsGFX_2D& s) { s.Color_Fill(RGB(3, 140, 250)); }},
        {"gray std", [](clsGFX_2D& s) { s.Color_Gray(RGB(7, 7, 7), true); }},
        {"gray max", [](clsGFX_2D& s) { s.Color_Gray(RGB(7, 7, 7), false); }},
        {"fade 1", [](clsGFX_2D& s) { s.Color_FadeTo(RGB(7, 7, 7), RGB(200, 100, 50), 1.0); }},
        {"fade 0.3", [](clsGFX_2D& s) { s.Color_FadeTo(RGB(7, 7, 7), RGB(255, 255, 255), 0.3); }},
        {"fade 7.77", [](clsGFX_2D& s) { s.Color_FadeTo(RGB(7, 7, 7), RGB(1, 254, 99), 7.77); }},
        {"fade 0", [](clsGFX_2D& s) { s.Color_FadeTo(RGB(7, 7, 7), RGB(1, 254, 99), 0.0); }},
        {"fade 2", [](clsGFX_2D& s) { s.Color_FadeTo(RGB(7, 7, 7), RGB(255, 128, 3), 2.0); }},
        {"fade 1e7", [](clsGFX_2D& s) { s.Color_FadeTo(RGB(7, 7, 7), RGB(255, 128, 3), 1e7); }},
        {"channel 0", [](clsGFX_2D& s) { s.Color_ChannelComponent(0); }},
        {"channel 1", [](clsGFX_2D& s) { s.Color_ChannelComponent(1); }},
        {"channel 2", [](clsGFX_2D& s) { s.Color_ChannelComponent(2); }},
        {"channel 4", [](clsGFX_2D& s) { s.Color_ChannelComponent(4); }},
        {"channel 8", [](clsGFX_2D& s) { s.Color_ChannelComponent(8); }},
        {"channel 16", [](clsGFX_2D& s) { s.Color_ChannelComponent(16); }},
        {"rgb to hsl", [](clsGFX_2D& s) { s.Color_ConvertRGBToHSL(); }},
        {"hsl to rgb", [](clsGFX_2D& s) { s.Color_ConvertHSLToRGB(); }},
        {"colourise", [](clsGFX_2D& s) { s.Color_Colourise(40, 200); }},
    };
    struct Size {
        std::int32_t width, height;
    };
    // Widths that give the vector loops their steps of two blocks, of one, and a scalar tail.
    for (const Size size :
         {Size{1, 1}, Size{5, 3}, Size{16, 4}, Size{37, 11}, Size{53, 5}, Size{131, 7}})
        for (const Op& op : ops)
            for (std::uint32_t seed = 1; seed <= 3; ++seed) {
                std::vector<std::uint8_t> results[2];
                // Index 0 holds the fast result and index 1 the plain one; both passes start from
                // the same seeded bytes.
                for (int reference = 0; reference < 2; ++reference) {
                    SetReferenceLoops(reference == 1);
                    clsGFX_2D s;
                    ASSERT_TRUE(s.Create(size.width, size.height));
                    FillNoise(s, seed);
                    s.Draw_StartSession();
                    // Set after the noise, which would overwrite it. Gray and fade skip this
                    // colour, so the skipping path is reached even on the 1x1 surface.
                    s.Draw_Pixel(0, 0, RGB(7, 7, 7)); // one pixel of the mask colour
                    s.Draw_EndSession();
                    op.call(s);
                    results[reference] = Bytes(s);
                }
                ASSERT_EQ(results[0], results[1])
                    << op.name << " " << size.width << "x" << size.height;
            }
    SetReferenceLoops(false);
}

// The vector loops of the per-pixel colour rules against the plain loops on every colour.
TEST(ColorFastLoops, MatchThePlainLoopsOnEveryColour) {
    struct Op {
        const char* name;
        std::function<void(clsGFX_2D&)> call;
    };
    const Op ops[] = {
        {"gray std", [](clsGFX_2D& s) { s.Color_Gray(RGB(7, 7, 7), true); }},
        {"lightness", [](clsGFX_2D& s) { s.Color_ChannelComponent(16); }},
        {"rgb to hsl", [](clsGFX_2D& s) { s.Color_ConvertRGBToHSL(); }},
        {"hsl to rgb", [](clsGFX_2D& s) { s.Color_ConvertHSLToRGB(); }},
    };
    for (const Op& op : ops) {
        std::vector<std::uint8_t> results[2];
        for (int reference = 0; reference < 2; ++reference) {
            SetReferenceLoops(reference == 1);
            clsGFX_2D s;
            ASSERT_TRUE(s.Create(4096, 4096));
            PixelView v;
            ASSERT_TRUE(s.Data_Get(v));
            for (std::int32_t y = 0; y < 4096; ++y) {
                std::uint8_t* row = v.Row(y);
                for (std::int32_t x = 0; x < 4096; ++x) {
                    // The pixel number is the colour. Row 16, column 515 gives 66051, or 0x010203,
                    // stored as the bytes 3, 2, 1, which is RGB(1, 2, 3).
                    const std::int32_t c = y * 4096 + x;
                    row[3 * x] = static_cast<std::uint8_t>(c),
                            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
                    row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
                }
            }
            // The view has to be given back before the operation takes the pixels itself.
            s.Data_Release(v);
            op.call(s);
            results[reference] = Bytes(s);
        }
        // Compared as a plain condition, so a failure reports the operation and not the 50 million
        // bytes.
        ASSERT_TRUE(results[0] == results[1]) << op.name;
    }
    SetReferenceLoops(false);
}

} // namespace
} // namespace tavelo::gfx
