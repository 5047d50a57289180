// The whole-number form of a resampling stage against the single-precision stage, over
// every pair of bytes, for the weights real resamplings meet and for those built to sit on
// or next to the halves.
#include "EffectTestSupport.h"

#include "gfx/Resampler.h"

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace tavelo::gfx::testing {
namespace {

// The fractions left after the whole part of r * i, as the plain loop computes them, for
// every stride-th i below n.
void AddWeights(std::vector<float>& to, std::int32_t from, std::int32_t n, std::int32_t stride) {
    const float r = static_cast<float>(from - 1) / static_cast<float>(n);
    for (std::int32_t i = 0; i < n; i += stride) {
        const float f = r * static_cast<float>(i);
        to.push_back(f - std::floor(f));
    }
}

std::vector<float> Weights() {
    std::vector<float> w = {0.0f,        0.5f,       0.25f,         0.75f,        1.0f / 3.0f,
                            0.3f,        63.0f / 64, 0.999999940f,  1.0e-7f,      1.0e-30f,
                            0.00390625f, 0.1f,       0.4999999702f, 0.5000000596f};
    AddWeights(w, 1920, 960, 4);   // halving a frame: columns
    AddWeights(w, 1080, 540, 4);   // and rows
    AddWeights(w, 1920, 3840, 32); // doubling it
    AddWeights(w, 1080, 2160, 32);
    AddWeights(w, 40, 97, 1); // odd scales of small surfaces
    AddWeights(w, 97, 40, 1);
    return w;
}

// Where a weight is certified, p0 + FixedStep gives the single-precision stage for every
// pair; and that stage is the plain loop's expression.
TEST(ResamplerTest, CertifiedWeightsGiveTheSingleStageForEveryPair) {
    for (const float w : Weights()) {
        FixedWeight fixed;
        const bool certified = CertifyWeight(w, fixed);
        int wrongStage = 0, wrongStep = 0;
        for (std::int32_t p0 = 0; p0 < 256; ++p0) {
            for (std::int32_t p1 = 0; p1 < 256; ++p1) {
                const auto a = static_cast<float>(p0), b = static_cast<float>(p1);
                const float single = MixStage(w, a, b);
                wrongStage += single != std::nearbyint((1.0f - w) * a + w * b);
                wrongStep +=
                    certified && single != static_cast<float>(p0 + FixedStep(fixed, p1 - p0));
            }
        }
        EXPECT_EQ(wrongStage, 0) << "w = " << w;
        EXPECT_EQ(wrongStep, 0) << "w = " << w << " (" << fixed.high << ", " << fixed.low << ")";
    }
}

// Both forms of the check reach the same verdict and the same whole-number form.
TEST(ResamplerTest, TheCheckIsTheSameWithAndWithoutWideVectors) {
    for (const float w : Weights()) {
        FixedWeight wide, narrow;
        const bool wideVerdict = CertifyWeight(w, wide);
        bool narrowVerdict;
        {
            VectorsAs vectors(true);
            narrowVerdict = CertifyWeight(w, narrow);
        }
        EXPECT_EQ(wideVerdict, narrowVerdict) << "w = " << w;
        EXPECT_EQ(wide.high, narrow.high) << "w = " << w;
        EXPECT_EQ(wide.low, narrow.low) << "w = " << w;
    }
}

// Weights whose products land on or next to halves in a way the stage rounds by p0 have no
// form, nor do weights outside 0 .. 1; weights clear of the halves have one, and so does a
// weight with a product next to a half that the stage rounds one way for every p0.
TEST(ResamplerTest, OnlyWeightsWithoutAFormAreRefused) {
    struct Case {
        float w;
        bool certified;
    };
    for (const Case& c :
         {Case{0.0f, true}, Case{1.0f / 3.0f, true}, Case{0.999999940f, true}, Case{1.0e-7f, true},
          Case{0.997916698f, true}, Case{0.5f, false}, Case{0.25f, false}, Case{63.0f / 64, false},
          Case{0.3f, false}, Case{1.0f, false}, Case{-0.25f, false}, Case{1.5f, false},
          Case{std::nanf(""), false}}) {
        FixedWeight fixed;
        EXPECT_EQ(CertifyWeight(c.w, fixed), c.certified) << "w = " << c.w;
    }
    FixedWeight third;
    ASSERT_TRUE(CertifyWeight(1.0f / 3.0f, third));
    for (auto [d, n] : {std::pair{1, 0}, {2, 1}, {-2, -1}, {4, 1}, {5, 2}, {254, 85}, {-255, -85}})
        EXPECT_EQ(FixedStep(third, d), n) << d;
}

// Every weight k / 65536 against the single-precision stage, through the first stage's row
// loop (the wide form where there is one) and the whole-number step the loops' ends use: over
// every pair of bytes for the weights whose products can end in a half (k a multiple of 256)
// and their neighbours, and for the others over every p1 from a spread of p0 that also turns
// with k, so that every p0 meets every weight's low byte.
TEST(ResamplerTest, ExactWeightsGiveTheSingleStage) {
    std::vector<std::uint8_t> r0(65536), r1(65536), mixed(65536);
    for (std::size_t i = 0; i < r0.size(); ++i) {
        r0[i] = static_cast<std::uint8_t>(i >> 8);
        r1[i] = static_cast<std::uint8_t>(i);
    }
    std::vector<float> a(r0.begin(), r0.end()), b(r1.begin(), r1.end());
    std::int64_t wrongRow = 0, wrongStep = 0;
    // Pairs i .. i + n of the table: the row loop and the plain loop's expression, rounded
    // by adding and taking away 1.5 * 2^23 (to nearest, halves to even, for sums from 0
    // below 2^22) so that an optimised build vectorises it.
    const auto check = [&](std::uint16_t k, float w, std::size_t i, std::size_t n) {
        ExactRows(&r0[i], &r1[i], n, k, &mixed[i]);
        const float wl = 1.0f - w;
        std::int32_t wrong = 0;
        for (std::size_t j = i; j < i + n; ++j)
            wrong += static_cast<float>(mixed[j]) !=
                     ((wl * a[j] + w * b[j]) + 12582912.0f) - 12582912.0f;
        wrongRow += wrong;
    };
    for (std::uint32_t k = 0; k < 65536; ++k) {
        const float w = static_cast<float>(k) / 65536.0f;
        std::uint16_t exact = 0;
        ASSERT_TRUE(ExactWeight(w, exact)) << k;
        ASSERT_EQ(exact, k);
        const std::uint32_t low = k % 256;
        if (low <= 2 || low >= 254) {
            check(exact, w, 0, r0.size());
        } else {
            for (std::uint32_t p0 : {0u, 1u, 2u, 127u, 128u, 254u, 255u, low})
                check(exact, w, p0 * 256, 256);
        }
        for (std::size_t i = k % 251; i < r0.size(); i += 251)
            wrongStep +=
                static_cast<float>(ExactMix(exact, r0[i], r1[i])) != MixStage(w, a[i], b[i]);
    }
    EXPECT_EQ(wrongRow, 0);
    EXPECT_EQ(wrongStep, 0);
}

// Weights with more than 16 bits of fraction, or outside 0 .. 1, are not exact.
TEST(ResamplerTest, OnlyWeightsOfSixteenBitsAreExact) {
    struct Case {
        float w;
        bool exact;
        std::uint16_t k;
    };
    for (const Case& c : {Case{0.0f, true, 0}, Case{0.5f, true, 32768}, Case{0.25f, true, 16384},
                          Case{65535.0f / 65536, true, 65535}, Case{1.0f / 131072, false, 0},
                          Case{1.0f / 3.0f, false, 0}, Case{1.0f, false, 0}, Case{-0.5f, false, 0},
                          Case{std::nanf(""), false, 0}}) {
        std::uint16_t k = 1;
        EXPECT_EQ(ExactWeight(c.w, k), c.exact) << "w = " << c.w;
        EXPECT_EQ(k, c.k) << "w = " << c.w;
    }
    // Ties round to the even sum, up from an odd one and down from an even one.
    for (auto [p0, p1, n] : {std::tuple{0, 1, 0},
                             {1, 2, 2},
                             {2, 1, 2},
                             {1, 0, 0},
                             {3, 0, 2},
                             {0, 3, 2},
                             {255, 0, 128},
                             {0, 255, 128}})
        EXPECT_EQ(ExactMix(32768, p0, p1), n) << p0 << ", " << p1;
}

} // namespace
} // namespace tavelo::gfx::testing
