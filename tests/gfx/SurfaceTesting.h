#pragma once
// Small helpers shared by the surface tests: colours, pixel reads through a view, and
// surfaces filled with seeded noise.
#include "gfx/clsGFX_2D.h"

#include "platform/automation/RuntimeError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace tavelo::gfx::testing {

constexpr std::int32_t RGB(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// The bytes of the whole pixel memory, padding included.
inline std::vector<std::uint8_t> Bytes(clsGFX_2D& s) {
    PixelView view;
    if (!s.Data_Get(view)) ADD_FAILURE() << "Data_Get refused";
    std::vector<std::uint8_t> out;
    for (std::int32_t r = 0; r < view.Rows(); ++r)
        for (std::int32_t i = 0; i < view.Columns(); ++i)
            out.push_back(view(i, r));
    s.Data_Release(view);
    return out;
}

// Every byte of the pixel memory, padding included, from a seeded generator.
inline void FillNoise(clsGFX_2D& s, std::uint32_t seed) {
    std::mt19937 gen(seed);
    PixelView view;
    ASSERT_TRUE(s.Data_Get(view));
    for (std::int32_t r = 0; r < view.Rows(); ++r)
        for (std::int32_t i = 0; i < view.Columns(); ++i)
            view(i, r) = static_cast<std::uint8_t>(gen());
    s.Data_Release(view);
}

// The colour of pixel (x, y) of a 24-bit surface, read through a view of its own.
inline std::int32_t Pixel(clsGFX_2D& s, std::int32_t x, std::int32_t y) {
    PixelView view;
    EXPECT_TRUE(s.Data_Get(view));
    const std::int32_t c = RGB(view(3 * x + 2, y), view(3 * x + 1, y), view(3 * x, y));
    s.Data_Release(view);
    return c;
}

// The runtime error number a call throws, or 0 when it returns.
template <class F> int ErrorOf(F&& f) {
    try {
        f();
    } catch (const platform::automation::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace tavelo::gfx::testing
