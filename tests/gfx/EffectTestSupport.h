#pragma once
// Helpers of the histogram, transform, filter and effect tests: pixel writes, uniform
// surfaces, and the fast-against-plain comparison on seeded noise.
#include "SurfaceTesting.h"

#include "gfx/ReferenceMode.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavelo::gfx::testing {

inline std::unique_ptr<clsGFX_2D> MakeSurface(std::int32_t width, std::int32_t height,
                                              std::int32_t bits = 24) {
    auto s = std::make_unique<clsGFX_2D>();
    EXPECT_TRUE(s->Create(width, height, bits));
    return s;
}

inline void SetPixel(clsGFX_2D& s, std::int32_t x, std::int32_t y, std::int32_t colour) {
    PixelView view;
    ASSERT_TRUE(s.Data_Get(view));
    view(3 * x, y) = static_cast<std::uint8_t>(colour >> 16);
    view(3 * x + 1, y) = static_cast<std::uint8_t>(colour >> 8);
    view(3 * x + 2, y) = static_cast<std::uint8_t>(colour);
    s.Data_Release(view);
}

inline std::unique_ptr<clsGFX_2D> Uniform(std::int32_t width, std::int32_t height,
                                          std::int32_t colour) {
    auto s = MakeSurface(width, height);
    s->Color_Fill(colour);
    return s;
}

// Runs the fast loops (false) or the plain step-by-step ones (true) while it lives.
class LoopsAs {
  public:
    explicit LoopsAs(bool reference) : before_(ReferenceLoops()) { SetReferenceLoops(reference); }
    ~LoopsAs() { SetReferenceLoops(before_); }
    LoopsAs(const LoopsAs&) = delete;
    LoopsAs& operator=(const LoopsAs&) = delete;

  private:
    bool before_;
};

using Sizes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Small surfaces of every shape the loops treat apart, and a few of moderate size.
inline const Sizes& SmallSizes() {
    static const Sizes sizes = {{1, 1}, {2, 3},   {3, 2},   {5, 5},
                                {6, 9}, {13, 11}, {31, 17}, {64, 40}};
    return sizes;
}

// Every width and height from 1 to 9, widths on both sides of the vector blocks (16 and 32
// pixels, 48 and 96 bytes) and of the strips of columns (128 and 256), and heights across
// the 16-row blocks of a column.
inline const Sizes& EdgeSizes() {
    static const Sizes sizes = [] {
        Sizes all;
        for (std::int32_t w = 1; w <= 9; ++w)
            for (std::int32_t h = 1; h <= 9; ++h)
                all.emplace_back(w, h);
        for (std::int32_t w : {15,  16,  17,  21,  31,  32,  33,  37,  47,  48, 49,
                               127, 128, 129, 130, 255, 256, 257, 258, 385, 513})
            all.emplace_back(w, 7);
        for (std::int32_t h : {15, 16, 17, 18, 19, 20, 21, 33, 34, 35})
            all.emplace_back(11, h);
        return all;
    }();
    return sizes;
}

// Runs `op` on two identical noisy surfaces of each size, once with the fast loops and once
// with the plain ones, and expects the same bytes and the same last error.
inline void ExpectFastMatchesReference(const std::string& name,
                                       const std::function<void(clsGFX_2D&)>& op,
                                       const Sizes& sizes = SmallSizes(), int rounds = 3) {
    std::uint32_t seed = 7;
    for (auto [w, h] : sizes) {
        for (int round = 0; round < rounds; ++round, ++seed) {
            auto fast = MakeSurface(w, h), plain = MakeSurface(w, h);
            FillNoise(*fast, seed);
            FillNoise(*plain, seed);
            fast->GFX2D_SetRandomSeed(static_cast<float>(seed));
            plain->GFX2D_SetRandomSeed(static_cast<float>(seed));
            {
                LoopsAs fastLoops(false);
                op(*fast);
            }
            {
                LoopsAs plainLoops(true);
                op(*plain);
            }
            ASSERT_EQ(Bytes(*fast), Bytes(*plain))
                << name << " on " << w << " x " << h << ", seed " << seed;
            ASSERT_EQ(fast->Get_LastError(), plain->Get_LastError()) << name;
        }
    }
}

} // namespace tavelo::gfx::testing
