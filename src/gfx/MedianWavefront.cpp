// The square median in place is a serial chain down each column, but the pixel (x, y) needs
// column x - 1 only up to row y + 1 and its own column up to row y - 1. So column x may run
// two rows behind column x - 1: with each column of a strip stored shifted down by two rows
// per column, one stored row holds a whole wavefront of pixels that do not depend on each
// other, and every lane of a vector does real work. Lane 0 of a strip carries the column to
// its left (already final) and the last lane the column to its right (still old); the lanes
// between are the strip's own columns.
#include "gfx/MedianWavefront.h"

#include "gfx/ReferenceMode.h"
#include "gfx/SortingNetworks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavelo::gfx {

#if defined(__SSE2__)

namespace {

using namespace sorting;

// Columns a strip holds: two strips of 32 (one stepped while the other is copied) stay
// within a core's second-level cache for a full-height frame, where two of 64 spill.
constexpr std::int32_t kLanes = 32;
constexpr std::int32_t kOwn = kLanes - 2; // columns a strip replaces
constexpr std::int32_t kSkew = 2;         // rows each column runs behind its left one
constexpr std::int32_t kMargin = 3;       // stored rows read above and below a step
constexpr std::int32_t kPad = 16;         // bytes before and after a stored row's pixels
constexpr std::int32_t kLine = kPad + 3 * kLanes + kPad;
// From one column's pixel at row y to the next column's at the same row.
constexpr std::int32_t kDiagonal = kSkew * kLine + 3;

// What the wavefront needs of a vector beyond the sorting networks: loads, a byte splat,
// the byte positions from a start, a range test and a blend.
template <class V> struct Vector;
template <> struct Vector<Bytes16> {
    static constexpr std::int32_t kBytes = 16;
    static Bytes16 Load(const std::uint8_t* p) { return Load16(p); }
    static Bytes16 Splat(std::uint8_t b) { return {_mm_set1_epi8(static_cast<char>(b))}; }
    static Bytes16 Index(std::uint8_t from) {
        return {_mm_add_epi8(Splat(from).v,
                             _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15))};
    }
    // All ones where low <= index <= high, unsigned.
    static Bytes16 Within(Bytes16 index, Bytes16 low, Bytes16 high) {
        return {_mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(index.v, low.v), index.v),
                              _mm_cmpeq_epi8(_mm_min_epu8(index.v, high.v), index.v))};
    }
    static Bytes16 Select(Bytes16 mask, Bytes16 yes, Bytes16 no) {
        return {_mm_or_si128(_mm_and_si128(mask.v, yes.v), _mm_andnot_si128(mask.v, no.v))};
    }
};
#if defined(TAVELO_SORTING_AVX2)
#define TAVELO_AVX2 __attribute__((target("avx2")))
template <> struct Vector<Bytes32> {
    static constexpr std::int32_t kBytes = 32;
    TAVELO_AVX2 static Bytes32 Load(const std::uint8_t* p) { return Load32(p); }
    TAVELO_AVX2 static Bytes32 Splat(std::uint8_t b) {
        return {_mm256_set1_epi8(static_cast<char>(b))};
    }
    TAVELO_AVX2 static Bytes32 Index(std::uint8_t from) {
        return {_mm256_add_epi8(Splat(from).v,
                                _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                                 28, 29, 30, 31))};
    }
    TAVELO_AVX2 static Bytes32 Within(Bytes32 index, Bytes32 low, Bytes32 high) {
        return {_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(index.v, low.v), index.v),
                                 _mm256_cmpeq_epi8(_mm256_min_epu8(index.v, high.v), index.v))};
    }
    TAVELO_AVX2 static Bytes32 Select(Bytes32 mask, Bytes32 yes, Bytes32 no) {
        return {_mm256_blendv_epi8(no.v, yes.v, mask.v)};
    }
};
#undef TAVELO_AVX2
#endif

// Runs copy(j) for j = 0 .. count - 1. The count of a full strip is unrolled, so that every
// copy is a load and a store at fixed offsets.
template <std::int32_t kFull, class Copy>
[[gnu::always_inline]] inline void Repeat(std::int32_t count, Copy copy) {
    if (count == kFull) {
#pragma GCC unroll 32
        for (std::int32_t j = 0; j < kFull; ++j)
            copy(j);
    } else {
        for (std::int32_t j = 0; j < count; ++j)
            copy(j);
    }
}

// The shifted strip, pixels as in the surface: at step t, pixel j holds column x0 - 1 + j
// at row t - 2j. Rows outside the surface, and pixels past its right edge, hold whatever
// the strip before left there (zero at first); only pixels that write nothing read them.
class SkewedStrip {
  public:
    explicit SkewedStrip(std::int32_t height)
        : height_(height), steps_(height + kSkew * (kLanes - 1)),
          bytes_(static_cast<std::size_t>(steps_ + 2 * kMargin) * kLine + 16) {
        // Vectors start on 16 bytes within the buffer.
        const auto at = reinterpret_cast<std::uintptr_t>(bytes_.data());
        origin_ = bytes_.data() + ((16 - at % 16) % 16);
    }

    std::int32_t Steps() const { return steps_; }

    // Copies row y of columns x0 - 1 .. x0 - 2 + kLanes in, those left of width. The caller
    // goes from the last row to the first.
    void GatherRow(const std::uint8_t* row, std::int32_t y, std::int32_t width, std::int32_t x0) {
        const std::uint8_t* p = row + 3 * (x0 - 1);
        const std::int32_t lanes = std::min(kLanes, width - (x0 - 1));
        std::uint8_t* to = Line(y);
        // Four bytes move per pixel but the last; the fourth lands on the next column's pixel
        // of row y - 2, which the caller copies in after this row.
        Repeat<kLanes - 1>(lanes - 1,
                           [&](std::int32_t j) { std::memcpy(to + j * kDiagonal, p + 3 * j, 4); });
        to += (lanes - 1) * kDiagonal, p += 3 * (lanes - 1);
        std::memcpy(to, p, 2);
        to[2] = p[2];
    }

    // Copies row y of the strip's own columns back, those left of width - 2. Four bytes
    // move per pixel but the last; the fourth lands on the next pixel, written next.
    void ScatterRow(std::uint8_t* row, std::int32_t y, std::int32_t width, std::int32_t x0) {
        std::uint8_t* p = row + 3 * x0;
        const std::int32_t last = std::min(kOwn, width - 3 - (x0 - 1));
        const std::uint8_t* from = Line(y + kSkew) + 3;
        Repeat<kOwn - 1>(last - 1,
                         [&](std::int32_t j) { std::memcpy(p + 3 * j, from + j * kDiagonal, 4); });
        std::memcpy(p + 3 * (last - 1), from + (last - 1) * kDiagonal, 3);
    }

    // One wavefront: every live pixel takes the median of its neighbourhood. The left column
    // at rows y - 1 .. y + 1 is at steps t - 3 .. t - 1 one pixel down, the right column at
    // t + 1 .. t + 3 one pixel up, the pixel's own column at t - 1 .. t + 1. Of the nine only
    // the pixel below, at t - 1 in its own place, was replaced in this column; the median is
    // that value clamped between the middle two of the other eight.
    void Step(std::int32_t t, std::int32_t ownColumns) { StepAs<Bytes16>(t, ownColumns); }
#if defined(TAVELO_SORTING_AVX2)
    __attribute__((target("avx2"))) void StepAvx2(std::int32_t t, std::int32_t ownColumns) {
        StepAs<Bytes32>(t, ownColumns);
    }
#endif

  private:
    template <class V> [[gnu::always_inline]] void StepAs(std::int32_t t, std::int32_t ownColumns) {
        using W = Vector<V>;
        // Pixel j is live when 2 <= t - 2j <= height - 3 and 1 <= j <= ownColumns.
        const std::int32_t first = std::max(1, (t - height_ + 3 + 1) / 2);
        const std::int32_t last = std::min(ownColumns, (t - 2) / 2);
        if (t < 4 || first > last) return;
        const std::int32_t lowByte = 3 * first, highByte = 3 * last + 2;
        const V low = W::Splat(static_cast<std::uint8_t>(lowByte));
        const V high = W::Splat(static_cast<std::uint8_t>(highByte));
        for (std::int32_t k = lowByte / W::kBytes; k <= highByte / W::kBytes; ++k) {
            const std::int32_t at = W::kBytes * k;
            V fourth, fifth;
            Middle2Of8(W::Load(Line(t - 3) + at - 3), W::Load(Line(t - 2) + at - 3),
                       W::Load(Line(t - 1) + at - 3), W::Load(Line(t) + at),
                       W::Load(Line(t + 1) + at), W::Load(Line(t + 1) + at + 3),
                       W::Load(Line(t + 2) + at + 3), W::Load(Line(t + 3) + at + 3), fourth, fifth);
            const V median = Min(Max(W::Load(Line(t - 1) + at), fourth), fifth);
            // Vectors wholly inside the live pixels need no blend with the old bytes.
            if (at >= lowByte && at + W::kBytes - 1 <= highByte) {
                Store(Line(t) + at, median);
                continue;
            }
            const V live = W::Within(W::Index(static_cast<std::uint8_t>(at)), low, high);
            Store(Line(t) + at, W::Select(live, median, W::Load(Line(t) + at)));
        }
    }

    std::uint8_t* Line(std::int32_t t) {
        return origin_ + static_cast<std::ptrdiff_t>(t + kMargin) * kLine + kPad;
    }

    std::int32_t height_, steps_;
    std::vector<std::uint8_t> bytes_;
    std::uint8_t* origin_;
};

} // namespace

bool SquareMedianInPlace(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                         std::int32_t height) {
    if (width < 5 || height < 5) return true;
    // Two strips: while one is copied back row by row, the next is copied in from the same
    // rows, so each row of the surface is fetched once per strip.
    SkewedStrip a(height), b(height);
    SkewedStrip *strip = &a, *next = &b;
    const auto row = [&](std::int32_t y) { return base + y * stride; };
    [[maybe_unused]] const bool wide = WideVectors();
    // The rows of a wide frame lie further apart than a page, where the processor's own
    // prefetch stops, so the pixels a strip copies in are asked for a few rows early.
    constexpr std::int32_t kAhead = 12;
    const auto fetchAhead = [&](std::int32_t y, std::int32_t x0) {
        if (y < kAhead) return;
        const std::uint8_t* p = row(y - kAhead) + 3 * (x0 - 1);
        const std::int32_t bytes = 3 * std::min(kLanes, width - (x0 - 1));
        for (std::int32_t at = 0; at < bytes; at += 64)
            __builtin_prefetch(p + at);
        __builtin_prefetch(p + bytes - 1);
    };
    for (std::int32_t y = height - 1; y >= 0; --y) {
        fetchAhead(y, 2);
        strip->GatherRow(row(y), y, width, 2);
    }
    for (std::int32_t x0 = 2; x0 <= width - 3; x0 += kOwn) {
        const std::int32_t own = std::min(kOwn, width - 3 - (x0 - 1));
#if defined(TAVELO_SORTING_AVX2)
        if (wide) {
            for (std::int32_t t = 0; t < strip->Steps(); ++t)
                strip->StepAvx2(t, own);
        } else
#endif
            for (std::int32_t t = 0; t < strip->Steps(); ++t)
                strip->Step(t, own);
        const bool more = x0 + kOwn <= width - 3;
        for (std::int32_t y = height - 1; y >= 0; --y) {
            if (y >= 2 && y <= height - 3) strip->ScatterRow(row(y), y, width, x0);
            if (!more) continue;
            fetchAhead(y, x0 + kOwn);
            next->GatherRow(row(y), y, width, x0 + kOwn);
        }
        std::swap(strip, next);
    }
    return true;
}

#else

bool SquareMedianInPlace(std::uint8_t*, std::ptrdiff_t, std::int32_t, std::int32_t) {
    return false;
}

#endif

} // namespace tavelo::gfx
