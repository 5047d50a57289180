#pragma once
// Helpers of the histogram, transform, filter and effect tests: pixel writes, uniform
// surfaces, and the fast-against-plain comparison on seeded noise.
#include "SurfaceTesting.h"

#include "gfx/ReferenceMode.h"

#include <functional>
#include <memory>
#include <string>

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

// Runs `op` on two identical noisy surfaces of each size, once with the fast loops and once
// with the plain ones, and expects the same bytes and the same last error.
inline void ExpectFastMatchesReference(const std::string& name,
                                       const std::function<void(clsGFX_2D&)>& op) {
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1}, {2, 3},   {3, 2},   {5, 5},
                                                           {6, 9}, {13, 11}, {31, 17}, {64, 40}};
    std::uint32_t seed = 7;
    for (auto [w, h] : sizes) {
        for (int round = 0; round < 3; ++round, ++seed) {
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
