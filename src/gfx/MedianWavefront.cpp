// The square median in place is a serial chain down each column, but the pixel (x, y) needs
// column x - 1 only up to row y + 1 and its own column up to row y - 1. So column x may run
// two rows behind column x - 1: with each column of a strip stored shifted down by two rows
// per column, one stored row holds a whole wavefront of pixels that do not depend on each
// other, and every lane of a vector does real work. Lane 0 of a strip carries the column to
// its left (already final) and the last lane the column to its right (still old); the lanes
// between are the strip's own columns.
#include "gfx/MedianWavefront.h"

#include "gfx/SortingNetworks.h"

#include <algorithm>
#include <vector>

namespace tavelo::gfx {

#if defined(__SSE2__)

namespace {

using namespace sorting;

constexpr std::int32_t kLanes = 16;
constexpr std::int32_t kOwn = kLanes - 2; // columns a strip replaces
constexpr std::int32_t kSkew = 2;         // rows each column runs behind the one to its left
constexpr std::int32_t kMargin = 3;       // stored rows read above and below a step

// The shifted strip: for step t and channel c, lane j holds column x0 - 1 + j at row
// t - 2j; rows outside the surface hold whatever the strip before left there, which only
// lanes that write nothing read.
class SkewedStrip {
  public:
    SkewedStrip(std::int32_t height)
        : height_(height), steps_(height + kSkew * (kLanes - 1)),
          rows_(static_cast<std::size_t>(steps_ + 2 * kMargin) * 3, Bytes16{_mm_setzero_si128()}),
          live_(static_cast<std::size_t>(steps_)) {
        // The lanes whose row at step t is one the median replaces.
        for (std::int32_t t = 0; t < steps_; ++t) {
            alignas(16) std::uint8_t m[kLanes] = {};
            for (std::int32_t j = 1; j <= kOwn; ++j) {
                const std::int32_t y = t - kSkew * j;
                m[j] = y >= 2 && y <= height - 3 ? 0xFF : 0;
            }
            live_[static_cast<std::size_t>(t)].v = _mm_load_si128(reinterpret_cast<__m128i*>(m));
        }
    }

    std::uint8_t* Row(std::int32_t t, std::int32_t c) {
        return reinterpret_cast<std::uint8_t*>(&rows_[Index(t, c)]);
    }
    __m128i& At(std::int32_t t, std::int32_t c) { return rows_[Index(t, c)].v; }

    // Copies columns x0 - 1 .. x0 + 14 in, zero past the right edge.
    void Gather(const std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                std::int32_t x0) {
        const std::int32_t lanes = std::min(kLanes, width - (x0 - 1));
        for (std::int32_t y = 0; y < height_; ++y) {
            const std::uint8_t* p = base + y * stride + 3 * (x0 - 1);
            for (std::int32_t j = 0; j < kLanes; ++j) {
                std::uint8_t* to = Row(y + kSkew * j, 0) + j;
                const bool in = j < lanes;
                to[0] = in ? p[3 * j] : 0;
                to[16] = in ? p[3 * j + 1] : 0;
                to[32] = in ? p[3 * j + 2] : 0;
            }
        }
    }

    // Copies the strip's own columns back, those left of width - 2.
    void Scatter(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                 std::int32_t x0) const {
        const std::int32_t last = std::min(kOwn, width - 3 - (x0 - 1));
        for (std::int32_t y = 2; y <= height_ - 3; ++y) {
            std::uint8_t* p = base + y * stride + 3 * (x0 - 1);
            for (std::int32_t j = 1; j <= last; ++j) {
                const std::uint8_t* from = Row(y + kSkew * j, 0) + j;
                p[3 * j] = from[0];
                p[3 * j + 1] = from[16];
                p[3 * j + 2] = from[32];
            }
        }
    }

    // One wavefront: every live lane takes the median of its neighbourhood. The left column
    // at rows y - 1 .. y + 1 is at steps t - 3 .. t - 1 one lane down, the right column at
    // t + 1 .. t + 3 one lane up, the pixel's own column at t - 1 .. t + 1. Of the nine only
    // the pixel below, at t - 1 in its own lane, was replaced in this column; the median is
    // that value clamped between the middle two of the other eight.
    void Step(std::int32_t t, __m128i columns) {
        const __m128i live = _mm_and_si128(live_[static_cast<std::size_t>(t)].v, columns);
        if (_mm_movemask_epi8(live) == 0) return;
        for (std::int32_t c = 0; c < 3; ++c) {
            const auto left = [&](std::int32_t s) { return Bytes16{_mm_slli_si128(At(s, c), 1)}; };
            const auto right = [&](std::int32_t s) { return Bytes16{_mm_srli_si128(At(s, c), 1)}; };
            Bytes16 fourth, fifth;
            Middle2Of8(left(t - 3), left(t - 2), left(t - 1), Bytes16{At(t, c)},
                       Bytes16{At(t + 1, c)}, right(t + 1), right(t + 2), right(t + 3), fourth,
                       fifth);
            const Bytes16 median = Min(Max(Bytes16{At(t - 1, c)}, fourth), fifth);
            __m128i& out = At(t, c);
            out = _mm_or_si128(_mm_and_si128(live, median.v), _mm_andnot_si128(live, out));
        }
    }

    std::int32_t Steps() const { return steps_; }

  private:
    std::size_t Index(std::int32_t t, std::int32_t c) const {
        return static_cast<std::size_t>(t + kMargin) * 3 + static_cast<std::size_t>(c);
    }
    const std::uint8_t* Row(std::int32_t t, std::int32_t c) const {
        return reinterpret_cast<const std::uint8_t*>(&rows_[Index(t, c)]);
    }

    std::int32_t height_, steps_;
    std::vector<Bytes16> rows_;
    std::vector<Bytes16> live_;
};

} // namespace

bool SquareMedianInPlace(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                         std::int32_t height) {
    if (width < 5 || height < 5) return true;
    SkewedStrip strip(height);
    for (std::int32_t x0 = 2; x0 <= width - 3; x0 += kOwn) {
        alignas(16) std::uint8_t m[kLanes] = {};
        for (std::int32_t j = 1; j <= kOwn; ++j)
            m[j] = x0 - 1 + j <= width - 3 ? 0xFF : 0;
        const __m128i columns = _mm_load_si128(reinterpret_cast<__m128i*>(m));
        strip.Gather(base, stride, width, x0);
        for (std::int32_t t = 0; t < strip.Steps(); ++t)
            strip.Step(t, columns);
        strip.Scatter(base, stride, width, x0);
    }
    return true;
}

#else

bool SquareMedianInPlace(std::uint8_t*, std::ptrdiff_t, std::int32_t, std::int32_t) {
    return false;
}

#endif

} // namespace tavelo::gfx
