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

// The vector forms of the fast loops: the widest the processor has, at most 256 bits, and
// 128 bits.
enum class VectorForm { Widest, AtMost256, Narrow };

// Runs the fast loops in one vector form while it lives.
class VectorsAs {
  public:
    explicit VectorsAs(bool narrow) : VectorsAs(narrow ? VectorForm::Narrow : VectorForm::Widest) {}
    explicit VectorsAs(VectorForm form) {
        SetNarrowVectors(form == VectorForm::Narrow);
        SetVectorsAtMost256(form == VectorForm::AtMost256);
    }
    ~VectorsAs() {
        SetNarrowVectors(false);
        SetVectorsAtMost256(false);
    }
    VectorsAs(const VectorsAs&) = delete;
    VectorsAs& operator=(const VectorsAs&) = delete;
};

using Sizes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Small surfaces of every shape the loops treat apart, and a few of moderate size.
inline const Sizes& SmallSizes() {
    static const Sizes sizes = {{1, 1}, {2, 3},   {3, 2},   {5, 5},
                                {6, 9}, {13, 11}, {31, 17}, {64, 40}};
    return sizes;
}

// Every width and height from 1 to 9, widths on both sides of the vector blocks (16 and 32
// pixels, 48 and 96 bytes), of the strips of columns (128 and 256) and of the median's
// 62-column wavefront strips (66 and 130), heights across the 16-row blocks of a column,
// and a few surfaces past 16 x 16 blocks both ways.
inline const Sizes& EdgeSizes() {
    static const Sizes sizes = [] {
        Sizes all;
        for (std::int32_t w = 1; w <= 9; ++w)
            for (std::int32_t h = 1; h <= 9; ++h)
                all.emplace_back(w, h);
        for (std::int32_t w : {15, 16, 17,  18,  19,  21,  31,  32,  33,  37,  45,  46, 47,
                               48, 49, 127, 128, 129, 130, 255, 256, 257, 258, 385, 513})
            all.emplace_back(w, 7);
        for (std::int32_t h : {15, 16, 17, 18, 19, 20, 21, 33, 34, 35})
            all.emplace_back(11, h);
        // Both sides past a 16 x 16 block, and wide enough for strips and wavefronts too.
        for (auto [w, h] :
             {std::pair{16, 16}, {17, 17}, {33, 47}, {48, 35}, {130, 33}, {258, 20}, {67, 66}})
            all.emplace_back(w, h);
        return all;
    }();
    return sizes;
}

// Runs `op` on identical noisy surfaces of each size: with the plain loops, and with the fast
// ones in every vector form this processor has (the widest, at most 256 bits where it has
// 512, and 128 bits); expects the same bytes and the same last error from all of them.
inline void ExpectFastMatchesReference(const std::string& name,
                                       const std::function<void(clsGFX_2D&)>& op,
                                       const Sizes& sizes = SmallSizes(), int rounds = 3) {
    std::uint32_t seed = 7;
    const auto run = [&](std::int32_t w, std::int32_t h, bool reference, VectorForm form) {
        auto s = MakeSurface(w, h);
        FillNoise(*s, seed);
        s->GFX2D_SetRandomSeed(static_cast<float>(seed));
        LoopsAs loops(reference);
        VectorsAs vectors(form);
        op(*s);
        return s;
    };
    std::vector<VectorForm> forms = {VectorForm::Widest, VectorForm::Narrow};
    if (Vectors512()) forms.insert(forms.begin() + 1, VectorForm::AtMost256);
    const char* names[] = {"widest", "256-bit", "128-bit"};
    for (auto [w, h] : sizes) {
        for (int round = 0; round < rounds; ++round, ++seed) {
            const auto plain = run(w, h, true, VectorForm::Widest);
            for (VectorForm form : forms) {
                const auto fast = run(w, h, false, form);
                ASSERT_EQ(Bytes(*fast), Bytes(*plain))
                    << name << " (" << names[static_cast<int>(form)] << " vectors) on " << w
                    << " x " << h << ", seed " << seed;
                ASSERT_EQ(fast->Get_LastError(), plain->Get_LastError()) << name;
            }
        }
    }
}

} // namespace tavelo::gfx::testing
