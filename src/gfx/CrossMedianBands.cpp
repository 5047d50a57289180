// The pixel (x, y) needs the new values of (x - 1, y), (x - 2, y), (x, y - 1), (x, y - 2)
// and the old values of its four other neighbours. So row y + 1 may run one pixel behind
// row y: in a band of sixteen rows where lane r at step t holds column t - r of the band's
// row r, the lanes of one step depend only on the two steps before it, and one vector step
// replaces sixteen pixels. Each pixel takes a 32-bit lane (its three channels and a spare
// byte). A band is stored step by step, transposed in from the rows and back out in blocks
// of 16 x 16 pixels; its lowest lanes take the two rows below from the band before (new)
// and its highest lanes the two rows above from the band after (still old).
#include "gfx/CrossMedianBands.h"

// GCC 12's 512-bit intrinsics start their results from an undefined vector, which it then
// reports as maybe used uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "gfx/ReferenceMode.h"
#include "gfx/SortingNetworks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavelo::gfx {

#if defined(TAVELO_SORTING_AVX512)

namespace {

using namespace sorting;

constexpr std::int32_t kRows = 16;  // rows a band holds, one per 32-bit lane
constexpr std::int32_t kFront = 16; // steps stored before step 0
constexpr std::int32_t kAhead = 64; // pixels the rows are fetched ahead of a gather

// The bytes of sixteen pixels.
constexpr std::uint64_t kSixteenPixels = (std::uint64_t{1} << 48) - 1;

// Bytes from .. to - 1 of sixteen pixels, both ends clipped to 0 .. 48.
inline std::uint64_t BitRange(std::int32_t from, std::int32_t to) {
    from = std::clamp(from, 0, 48), to = std::clamp(to, 0, 48);
    if (from >= to) return 0;
    return ((std::uint64_t{1} << to) - 1) & ~((std::uint64_t{1} << from) - 1);
}

// The byte positions that widen sixteen 3-byte pixels to 32-bit lanes and back.
TAVELO_TARGET_AVX512 __m512i WidenIndex() {
    alignas(64) std::uint8_t index[64];
    for (std::int32_t j = 0; j < 16; ++j)
        for (std::int32_t k = 0; k < 4; ++k)
            index[4 * j + k] = static_cast<std::uint8_t>(3 * j + std::min(k, 2));
    return _mm512_load_si512(index);
}
TAVELO_TARGET_AVX512 __m512i NarrowIndex() {
    alignas(64) std::uint8_t index[64];
    for (std::int32_t i = 0; i < 64; ++i)
        index[i] = static_cast<std::uint8_t>(i < 48 ? 4 * (i / 3) + i % 3 : 0);
    return _mm512_load_si512(index);
}

// Sixteen vectors of sixteen 32-bit lanes, rows become columns.
TAVELO_TARGET_AVX512 [[gnu::always_inline]] inline void Transpose16(__m512i (&m)[16]) {
    __m512i t[16];
#pragma GCC unroll 16
    for (std::int32_t i = 0; i < 16; i += 2) {
        t[i] = _mm512_unpacklo_epi32(m[i], m[i + 1]);
        t[i + 1] = _mm512_unpackhi_epi32(m[i], m[i + 1]);
    }
    // Each group of four rows g: u[4g + k] holds, in 128-bit lane q, element 4q + k of its
    // four rows.
    __m512i u[16];
#pragma GCC unroll 16
    for (std::int32_t g = 0; g < 16; g += 4) {
        u[g] = _mm512_unpacklo_epi64(t[g], t[g + 2]);
        u[g + 1] = _mm512_unpackhi_epi64(t[g], t[g + 2]);
        u[g + 2] = _mm512_unpacklo_epi64(t[g + 1], t[g + 3]);
        u[g + 3] = _mm512_unpackhi_epi64(t[g + 1], t[g + 3]);
    }
#pragma GCC unroll 16
    for (std::int32_t k = 0; k < 4; ++k) {
        const __m512i a = u[k], b = u[4 + k], c = u[8 + k], d = u[12 + k];
        const __m512i ab01 = _mm512_shuffle_i32x4(a, b, 0x44),
                      ab23 = _mm512_shuffle_i32x4(a, b, 0xEE);
        const __m512i cd01 = _mm512_shuffle_i32x4(c, d, 0x44),
                      cd23 = _mm512_shuffle_i32x4(c, d, 0xEE);
        m[k] = _mm512_shuffle_i32x4(ab01, cd01, 0x88);
        m[4 + k] = _mm512_shuffle_i32x4(ab01, cd01, 0xDD);
        m[8 + k] = _mm512_shuffle_i32x4(ab23, cd23, 0x88);
        m[12 + k] = _mm512_shuffle_i32x4(ab23, cd23, 0xDD);
    }
}

// One band's steps: slot t (from -kFront) holds lane r = column t - r of row y0 + r.
class BandSteps {
  public:
    explicit BandSteps(std::int32_t width)
        : slots_(((width + 28 + 2 * kFront + 15) / 16) * 16), bytes_(slots_) {}

    std::int32_t End() const { return slots_ - kFront; } // one past the last step
    TAVELO_TARGET_AVX512 __m512i Load(std::int32_t t) const {
        return _mm512_load_si512(bytes_[static_cast<std::size_t>(t + kFront)].b);
    }
    TAVELO_TARGET_AVX512 void Store(std::int32_t t, __m512i v) {
        _mm512_store_si512(bytes_[static_cast<std::size_t>(t + kFront)].b, v);
    }

  private:
    struct alignas(64) Slot {
        std::uint8_t b[64];
    };
    std::int32_t slots_;
    std::vector<Slot> bytes_;
};

class Surface {
  public:
    Surface(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width, std::int32_t height)
        : base_(base), stride_(stride), width_(width), height_(height) {}

    // The band of rows y0 .. y0 + 15 as it is now; rows and columns outside the surface are
    // zero.
    TAVELO_TARGET_AVX512 void Gather(BandSteps& band, std::int32_t y0) const {
        const __m512i widen = WidenIndex();
        const bool rowsInside = y0 >= 0 && y0 + kRows <= height_;
        for (std::int32_t t0 = -kFront; t0 < band.End(); t0 += 16) {
            __m512i m[16];
            if (rowsInside && t0 - (kRows - 1) >= 0 && t0 + 15 < width_) {
#pragma GCC unroll 16
                for (std::int32_t r = 0; r < kRows; ++r) {
                    __builtin_prefetch(At(t0 - r + kAhead, y0 + r));
                    m[r] = _mm512_permutexvar_epi8(
                        widen, _mm512_maskz_loadu_epi8(kSixteenPixels, At(t0 - r, y0 + r)));
                }
            } else {
                for (std::int32_t r = 0; r < kRows; ++r) {
                    const std::int32_t y = y0 + r, x0 = t0 - r;
                    const std::uint64_t valid = BitRange(-3 * x0, 3 * (width_ - x0));
                    // The masked-out bytes are never read, so the load may start left of the
                    // row.
                    m[r] = y < 0 || y >= height_ || valid == 0
                               ? _mm512_setzero_si512()
                               : _mm512_permutexvar_epi8(widen,
                                                         _mm512_maskz_loadu_epi8(valid, At(x0, y)));
                }
            }
            Transpose16(m);
#pragma GCC unroll 16
            for (std::int32_t j = 0; j < 16; ++j)
                band.Store(t0 + j, m[j]);
        }
    }

    // Writes the band's replaced pixels, columns 2 .. width - 3 of rows 2 .. height - 3, back.
    TAVELO_TARGET_AVX512 void Scatter(const BandSteps& band, std::int32_t y0) const {
        const __m512i narrow = NarrowIndex();
        const bool rowsLive = y0 >= 2 && y0 + kRows - 1 <= height_ - 3;
        for (std::int32_t t0 = 0; t0 <= width_ - 3 + kRows - 1; t0 += 16) {
            __m512i m[16];
#pragma GCC unroll 16
            for (std::int32_t j = 0; j < 16; ++j)
                m[j] = band.Load(t0 + j);
            Transpose16(m);
            if (rowsLive && t0 - (kRows - 1) >= 2 && t0 + 15 <= width_ - 3) {
#pragma GCC unroll 16
                for (std::int32_t r = 0; r < kRows; ++r)
                    _mm512_mask_storeu_epi8(At(t0 - r, y0 + r), kSixteenPixels,
                                            _mm512_permutexvar_epi8(narrow, m[r]));
                continue;
            }
            for (std::int32_t r = 0; r < kRows; ++r) {
                const std::int32_t y = y0 + r, x0 = t0 - r;
                if (y < 2 || y > height_ - 3) continue;
                const std::uint64_t keep = BitRange(3 * (2 - x0), 3 * (width_ - 2 - x0));
                if (keep != 0)
                    _mm512_mask_storeu_epi8(At(x0, y), keep, _mm512_permutexvar_epi8(narrow, m[r]));
            }
        }
    }

  private:
    // Pixel x of row y; x may lie left of the row when only masked bytes there are touched.
    std::uint8_t* At(std::int32_t x, std::int32_t y) const {
        const auto row =
            reinterpret_cast<std::uintptr_t>(base_ + static_cast<std::ptrdiff_t>(y) * stride_);
        return reinterpret_cast<std::uint8_t*>(row +
                                               static_cast<std::uintptr_t>(std::ptrdiff_t{3} * x));
    }

    std::uint8_t* base_;
    std::ptrdiff_t stride_;
    std::int32_t width_, height_;
};

// The steps of the band of rows y0 .. y0 + 15: `below` holds the band under it (new),
// `above` the band over it (old), `now` the band itself (old); `out` receives it new.
class BandWalk {
  public:
    TAVELO_TARGET_AVX512 BandWalk(const BandSteps& now, const BandSteps& below,
                                  const BandSteps& above, BandSteps& out)
        : now_(now), below_(below), above_(above), out_(out), new2_(now.Load(0)),
          new1_(now.Load(1)), old1_(now.Load(2)), old2_(now.Load(3)), above15_(above.Load(2 - 15)),
          below14_(below.Load(2 + 14)) {}

    TAVELO_TARGET_AVX512 void Run(std::int32_t y0, std::int32_t width, std::int32_t height) {
        std::uint32_t liveRows = 0;
        for (std::int32_t r = 0; r < kRows; ++r)
            if (y0 + r >= 2 && y0 + r <= height - 3) liveRows |= 1u << r;
        const std::int32_t last = width - 3 + kRows - 1; // the last step with a live lane
        for (std::int32_t t = -kFront; t < 2; ++t)
            out_.Store(t, now_.Load(t));
        for (std::int32_t t = last + 1; t < out_.End(); ++t)
            out_.Store(t, now_.Load(t));
        // Lane r is live for columns 2 .. width - 3, so every lane from step 17 to width - 3.
        const auto liveAt = [&](std::int32_t t) {
            const std::int32_t from = std::max(0, t - (width - 3)), to = std::min(kRows - 1, t - 2);
            return static_cast<__mmask16>(from > to ? 0 : ((2u << to) - (1u << from)) & liveRows);
        };
        std::int32_t t = 2;
        for (; t <= last && t < kRows + 1; ++t)
            Step(t, liveAt(t));
        for (; t <= width - 3; ++t)
            Step(t, static_cast<__mmask16>(liveRows));
        for (; t <= last; ++t)
            Step(t, liveAt(t));
    }

  private:
    // At step t lane r is (x, y) = (t - r, y0 + r). Its own row: the two before it new at
    // t - 1 and t - 2, itself and the two after it old at t .. t + 2. Its column: the rows
    // below one lane down at t - 1 and two lanes down at t - 2 (new), the rows above one
    // lane up at t + 1 and two up at t + 2 (old), the lanes past the band's edges from the
    // bands beside it.
    TAVELO_TARGET_AVX512 [[gnu::always_inline]] inline void Step(std::int32_t t, __mmask16 live) {
        const __m512i old0 = old1_;
        old1_ = old2_;
        old2_ = now_.Load(t + 2);
        const __m512i above14 = above_.Load(t - 14), below15 = below_.Load(t + 15);
        const __m512i up1 = _mm512_alignr_epi32(above15_, old1_, 1);
        const __m512i up2 = _mm512_alignr_epi32(above14, old2_, 2);
        const __m512i down1 = _mm512_alignr_epi32(new1_, below15, 15);
        const __m512i down2 = _mm512_alignr_epi32(new2_, below14_, 14);
        above15_ = above14, below14_ = below15;
        // Of the nine, seven are known a step ahead; the median is the fresh pair's median
        // with the middle of the seven, clamped between the seven's third and fifth.
        Bytes64 k3, k4, k5;
        Middle3Of7(Bytes64{old0}, Bytes64{old1_}, Bytes64{old2_}, Bytes64{up1}, Bytes64{up2},
                   Bytes64{new2_}, Bytes64{down2}, k3, k4, k5);
        const __m512i low = _mm512_min_epu8(_mm512_max_epu8(new1_, k3.v), k4.v);
        const __m512i high = _mm512_min_epu8(_mm512_max_epu8(new1_, k4.v), k5.v);
        const __m512i median = _mm512_min_epu8(_mm512_max_epu8(down1, low), high);
        const __m512i v = _mm512_mask_mov_epi32(old0, live, median);
        out_.Store(t, v);
        new2_ = new1_, new1_ = v;
    }

    const BandSteps &now_, &below_, &above_;
    BandSteps& out_;
    __m512i new2_, new1_, old1_, old2_, above15_, below14_;
};

} // namespace

bool CrossMedianInPlace512(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                           std::int32_t height) {
    if (!Vectors512()) return false;
    if (width < 5 || height < 5) return true;
    const Surface surface(base, stride, width, height);
    BandSteps a(width), b(width), c(width), d(width);
    BandSteps *below = &a, *now = &b, *above = &c, *out = &d;
    // Rows 0 and 1 never change: the band under the first holds them in its top lanes.
    surface.Gather(*below, 2 - kRows);
    surface.Gather(*now, 2);
    for (std::int32_t y0 = 2; y0 <= height - 3; y0 += kRows) {
        surface.Gather(*above, y0 + kRows);
        BandWalk(*now, *below, *above, *out).Run(y0, width, height);
        surface.Scatter(*out, y0);
        std::swap(below, out);
        std::swap(now, above);
    }
    return true;
}

#else

bool CrossMedianInPlace512(std::uint8_t*, std::ptrdiff_t, std::int32_t, std::int32_t) {
    return false;
}

#endif

} // namespace tavelo::gfx
