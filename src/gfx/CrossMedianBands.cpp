// The pixel (x, y) needs the new values of (x - 1, y), (x - 2, y), (x, y - 1), (x, y - 2)
// and the old values of its four other neighbours. So row y + 1 may run one pixel behind
// row y: in a band of rows where lane r at step t holds column t - r of the band's row r,
// the lanes of one step depend only on the two steps before it, and one vector step
// replaces a pixel in every row of the band. Each pixel takes a 32-bit lane (its three
// channels and a spare byte), so a band is sixteen rows in 512-bit vectors and eight in
// 256-bit ones. A band is stored step by step, transposed in from the rows and back out in
// square blocks; its lowest lanes take the two rows below from the band before (new) and
// its highest lanes the two rows above from the band after (still old).
#include "gfx/CrossMedianBands.h"

// GCC 12's 512-bit intrinsics start their results from an undefined vector, which it then
// reports as maybe used uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "gfx/ReferenceMode.h"
#include "gfx/SortingNetworks.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tavelo::gfx {

#if defined(TAVELO_SORTING_AVX512)

namespace {

using namespace sorting;

constexpr std::int32_t kFront = 16; // steps stored before step 0, for the widest band

// What the bands need of a vector width, in the functions of its own target: a band's rows
// (one per 32-bit lane), aligned loads and stores of a step, the pixels of one row widened
// to lanes and narrowed back, the square transpose, a shift of lanes between two vectors,
// and a per-lane choice. Vectors cross into the shared templates only inside structs, so
// that no function without the target passes a bare vector.
struct Lanes16 {
    static constexpr std::int32_t kRows = 16;
    using Vector = Bytes64;
    using Live = __mmask16;

    TAVELO_TARGET_AVX512 static Vector Load(const std::uint8_t* p) {
        return {_mm512_load_si512(p)};
    }
    TAVELO_TARGET_AVX512 static void Store(std::uint8_t* p, Vector v) {
        _mm512_store_si512(p, v.v);
    }
    // Sixteen pixels, 48 bytes, read from p (nothing past them).
    TAVELO_TARGET_AVX512 static Vector LoadPixels(const std::uint8_t* p) {
        return {_mm512_permutexvar_epi8(Index(true), _mm512_maskz_loadu_epi8(kPixelBytes, p))};
    }
    // Sixteen pixels, 48 bytes, written to p (nothing past them).
    TAVELO_TARGET_AVX512 static void StorePixels(std::uint8_t* p, Vector v) {
        _mm512_mask_storeu_epi8(p, kPixelBytes, _mm512_permutexvar_epi8(Index(false), v.v));
    }
    // Lane i of the result is lane i + n of (high, low): low's lanes n.., then high's.
    template <int n> TAVELO_TARGET_AVX512 static Vector Shift(Vector high, Vector low) {
        return {_mm512_alignr_epi32(high.v, low.v, n)};
    }
    TAVELO_TARGET_AVX512 static Live Lanes(std::uint32_t bits) { return static_cast<Live>(bits); }
    TAVELO_TARGET_AVX512 static Vector Choose(Live live, Vector yes, Vector no) {
        return {_mm512_mask_mov_epi32(no.v, live, yes.v)};
    }

    TAVELO_TARGET_AVX512 static void Transpose(Vector (&m)[kRows]) {
        __m512i t[16];
#pragma GCC unroll 16
        for (std::int32_t i = 0; i < 16; i += 2) {
            t[i] = _mm512_unpacklo_epi32(m[i].v, m[i + 1].v);
            t[i + 1] = _mm512_unpackhi_epi32(m[i].v, m[i + 1].v);
        }
        // For each group of four rows g, u[4g + k] holds in 128-bit lane q element 4q + k of
        // its four rows.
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
            const __m512i ab01 = _mm512_shuffle_i32x4(a, b, 0x44);
            const __m512i ab23 = _mm512_shuffle_i32x4(a, b, 0xEE);
            const __m512i cd01 = _mm512_shuffle_i32x4(c, d, 0x44);
            const __m512i cd23 = _mm512_shuffle_i32x4(c, d, 0xEE);
            m[k].v = _mm512_shuffle_i32x4(ab01, cd01, 0x88);
            m[4 + k].v = _mm512_shuffle_i32x4(ab01, cd01, 0xDD);
            m[8 + k].v = _mm512_shuffle_i32x4(ab23, cd23, 0x88);
            m[12 + k].v = _mm512_shuffle_i32x4(ab23, cd23, 0xDD);
        }
    }

  private:
    static constexpr std::uint64_t kPixelBytes = (std::uint64_t{1} << 48) - 1;

    // The byte positions that widen sixteen 3-byte pixels to 32-bit lanes, or narrow them.
    TAVELO_TARGET_AVX512 static __m512i Index(bool widen) {
        alignas(64) std::uint8_t index[64];
        for (std::int32_t i = 0; i < 64; ++i)
            index[i] = static_cast<std::uint8_t>(widen    ? 3 * (i / 4) + std::min(i % 4, 2)
                                                 : i < 48 ? 4 * (i / 3) + i % 3
                                                          : 0);
        return _mm512_load_si512(index);
    }
};

#define TAVELO_TARGET_AVX2 __attribute__((target("avx2")))
struct Lanes8 {
    static constexpr std::int32_t kRows = 8;
    using Vector = Bytes32;
    using Live = Bytes32; // all ones in a live lane

    TAVELO_TARGET_AVX2 static Vector Load(const std::uint8_t* p) {
        return {_mm256_load_si256(reinterpret_cast<const __m256i*>(p))};
    }
    TAVELO_TARGET_AVX2 static void Store(std::uint8_t* p, Vector v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v.v);
    }
    // Eight pixels, 24 bytes: four to each 128-bit half, then each pixel to its lane.
    TAVELO_TARGET_AVX2 static Vector LoadPixels(const std::uint8_t* p) {
        const __m256i bytes = _mm256_maskload_epi32(
            reinterpret_cast<const int*>(p), _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0));
        const __m256i halves =
            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
        return {_mm256_shuffle_epi8(halves, _mm256_setr_epi8(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9,
                                                             10, 11, 11, 0, 1, 2, 2, 3, 4, 5, 5, 6,
                                                             7, 8, 8, 9, 10, 11, 11))};
    }
    TAVELO_TARGET_AVX2 static void StorePixels(std::uint8_t* p, Vector v) {
        const __m256i packed = _mm256_shuffle_epi8(
            v.v, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
                                  4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
        const __m256i joined =
            _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(joined));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(joined, 1));
    }
    template <int n> TAVELO_TARGET_AVX2 static Vector Shift(Vector high, Vector low) {
        const __m256i middle = _mm256_permute2x128_si256(low.v, high.v, 0x21);
        if constexpr (n < 4)
            return {_mm256_alignr_epi8(middle, low.v, 4 * n)};
        else
            return {_mm256_alignr_epi8(high.v, middle, 4 * (n - 4))};
    }
    TAVELO_TARGET_AVX2 static Live Lanes(std::uint32_t bits) {
        const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        return {_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), bit),
                                   bit)};
    }
    TAVELO_TARGET_AVX2 static Vector Choose(Live live, Vector yes, Vector no) {
        return {_mm256_blendv_epi8(no.v, yes.v, live.v)};
    }

    TAVELO_TARGET_AVX2 static void Transpose(Vector (&m)[kRows]) {
        __m256i t[8], u[8];
#pragma GCC unroll 8
        for (std::int32_t i = 0; i < 8; i += 2) {
            t[i] = _mm256_unpacklo_epi32(m[i].v, m[i + 1].v);
            t[i + 1] = _mm256_unpackhi_epi32(m[i].v, m[i + 1].v);
        }
#pragma GCC unroll 8
        for (std::int32_t g = 0; g < 8; g += 4) {
            u[g] = _mm256_unpacklo_epi64(t[g], t[g + 2]);
            u[g + 1] = _mm256_unpackhi_epi64(t[g], t[g + 2]);
            u[g + 2] = _mm256_unpacklo_epi64(t[g + 1], t[g + 3]);
            u[g + 3] = _mm256_unpackhi_epi64(t[g + 1], t[g + 3]);
        }
#pragma GCC unroll 8
        for (std::int32_t k = 0; k < 4; ++k) {
            m[k].v = _mm256_permute2x128_si256(u[k], u[4 + k], 0x20);
            m[4 + k].v = _mm256_permute2x128_si256(u[k], u[4 + k], 0x31);
        }
    }
};

// One band's steps: slot t (from -kFront) holds lane r = column t - r of row y0 + r.
template <class L> class BandSteps {
  public:
    static constexpr std::int32_t kBytes = 4 * L::kRows;

    explicit BandSteps(std::int32_t width)
        : slots_(((width + 2 * L::kRows + 2 * kFront + 15) / 16) * 16),
          bytes_(static_cast<std::size_t>(slots_) * kBytes / sizeof(Slot)) {}

    std::int32_t End() const { return slots_ - kFront; } // one past the last step
    const std::uint8_t* At(std::int32_t t) const { return Step0() + std::ptrdiff_t{kBytes} * t; }
    std::uint8_t* At(std::int32_t t) { return Step0() + std::ptrdiff_t{kBytes} * t; }
    const std::uint8_t* Step0() const {
        return reinterpret_cast<const std::uint8_t*>(bytes_.data()) + kBytes * kFront;
    }
    std::uint8_t* Step0() {
        return reinterpret_cast<std::uint8_t*>(bytes_.data()) + kBytes * kFront;
    }

  private:
    struct alignas(64) Slot {
        std::uint8_t b[64];
    };
    std::int32_t slots_;
    std::vector<Slot> bytes_;
};

// The rows of the surface, copied into bands and back.
template <class L> class BandRows {
  public:
    using Vector = typename L::Vector;
    static constexpr std::int32_t kRows = L::kRows;

    BandRows(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width, std::int32_t height)
        : base_(base), stride_(stride), width_(width), height_(height) {}

    // The band of rows y0 .. y0 + kRows - 1 as it is now; rows and columns outside the
    // surface are zero.
    [[gnu::always_inline]] void Gather(BandSteps<L>& band, std::int32_t y0) const {
        const bool rowsInside = y0 >= 0 && y0 + kRows <= height_;
        for (std::int32_t t0 = -kFront; t0 < band.End(); t0 += kRows) {
            Vector m[kRows];
            if (rowsInside && t0 - (kRows - 1) >= 0 && t0 + kRows - 1 < width_) {
#pragma GCC unroll 16
                for (std::int32_t r = 0; r < kRows; ++r)
                    m[r] = L::LoadPixels(Pixel(t0 - r, y0 + r));
            } else {
                // At the edges the pixels inside the surface go through a line of zeros.
                for (std::int32_t r = 0; r < kRows; ++r) {
                    std::uint8_t line[3 * kRows] = {};
                    const std::int32_t y = y0 + r, x0 = t0 - r;
                    const std::int32_t from = std::max(x0, 0), to = std::min(x0 + kRows, width_);
                    if (y >= 0 && y < height_ && from < to)
                        std::memcpy(line + 3 * (from - x0), Pixel(from, y),
                                    3 * std::size_t(to - from));
                    m[r] = L::LoadPixels(line);
                }
            }
            L::Transpose(m);
#pragma GCC unroll 16
            for (std::int32_t j = 0; j < kRows; ++j)
                L::Store(band.At(t0 + j), m[j]);
        }
    }

    // Writes the band's replaced pixels, columns 2 .. width - 3 of rows 2 .. height - 3, back.
    [[gnu::always_inline]] void Scatter(const BandSteps<L>& band, std::int32_t y0) const {
        const bool rowsLive = y0 >= 2 && y0 + kRows - 1 <= height_ - 3;
        for (std::int32_t t0 = 0; t0 <= width_ - 3 + kRows - 1; t0 += kRows) {
            Vector m[kRows];
#pragma GCC unroll 16
            for (std::int32_t j = 0; j < kRows; ++j)
                m[j] = L::Load(band.At(t0 + j));
            L::Transpose(m);
            if (rowsLive && t0 - (kRows - 1) >= 2 && t0 + kRows - 1 <= width_ - 3) {
#pragma GCC unroll 16
                for (std::int32_t r = 0; r < kRows; ++r)
                    L::StorePixels(Pixel(t0 - r, y0 + r), m[r]);
                continue;
            }
            for (std::int32_t r = 0; r < kRows; ++r) {
                const std::int32_t y = y0 + r, x0 = t0 - r;
                const std::int32_t from = std::max(x0, 2), to = std::min(x0 + kRows, width_ - 2);
                if (y < 2 || y > height_ - 3 || from >= to) continue;
                std::uint8_t line[3 * kRows];
                L::StorePixels(line, m[r]);
                std::memcpy(Pixel(from, y), line + 3 * (from - x0), 3 * std::size_t(to - from));
            }
        }
    }

  private:
    std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const {
        return base_ + static_cast<std::ptrdiff_t>(y) * stride_ + std::ptrdiff_t{3} * x;
    }

    std::uint8_t* base_;
    std::ptrdiff_t stride_;
    std::int32_t width_, height_;
};

// What a band's walk carries from one step to the next: its two newest steps, the two old
// steps after the current one, and the neighbours' edge lanes read the step before.
template <class L> struct WalkState {
    using Vector = typename L::Vector;
    const std::uint8_t *now, *below, *above; // step 0 of each band
    std::uint8_t* out;
    Vector new2, new1, old1, old2, aboveLast, belowNextToLast;
};

// At step t lane r is (x, y) = (t - r, y0 + r). Its own row: the two before it new at t - 1
// and t - 2, itself and the two after it old at t .. t + 2. Its column: the rows below one
// lane down at t - 1 and two lanes down at t - 2 (new), the rows above one lane up at t + 1
// and two up at t + 2 (old), the lanes past the band's edges from the bands beside it.
template <class L>
[[gnu::always_inline]] inline void WalkStep(WalkState<L>& w, std::int32_t t,
                                            const typename L::Live& live) {
    using Vector = typename L::Vector;
    constexpr std::int32_t R = L::kRows, B = 4 * R;
    const Vector old0 = w.old1;
    w.old1 = w.old2;
    w.old2 = L::Load(w.now + B * (t + 2));
    const Vector aboveNext = L::Load(w.above + B * (t - (R - 2)));
    const Vector belowLast = L::Load(w.below + B * (t + R - 1));
    const Vector up1 = L::template Shift<1>(w.aboveLast, w.old1);
    const Vector up2 = L::template Shift<2>(aboveNext, w.old2);
    const Vector down1 = L::template Shift<R - 1>(w.new1, belowLast);
    const Vector down2 = L::template Shift<R - 2>(w.new2, w.belowNextToLast);
    w.aboveLast = aboveNext, w.belowNextToLast = belowLast;
    // Of the nine, seven are known a step ahead; the median is the fresh pair's median with
    // the middle of the seven, clamped between the seven's third and fifth.
    Vector k3, k4, k5;
    Middle3Of7(old0, w.old1, w.old2, up1, up2, w.new2, down2, k3, k4, k5);
    const Vector low = Min(Max(w.new1, k3), k4);
    const Vector high = Min(Max(w.new1, k4), k5);
    const Vector median = Min(Max(down1, low), high);
    const Vector v = L::Choose(live, median, old0);
    L::Store(w.out + B * t, v);
    w.new2 = w.new1, w.new1 = v;
}

// Every step of the band of rows y0 .. y0 + kRows - 1: `below` holds the band under it
// (new), `above` the band over it (old), `now` the band itself (old); `out` receives it new.
template <class L>
[[gnu::always_inline]] inline void
WalkBand(const BandSteps<L>& now, const BandSteps<L>& below, const BandSteps<L>& above,
         BandSteps<L>& out, std::int32_t y0, std::int32_t width, std::int32_t height) {
    constexpr std::int32_t R = L::kRows;
    std::uint32_t liveRows = 0;
    for (std::int32_t r = 0; r < R; ++r)
        if (y0 + r >= 2 && y0 + r <= height - 3) liveRows |= 1u << r;
    const std::int32_t last = width - 3 + R - 1; // the last step with a live lane
    for (std::int32_t t = -kFront; t < 2; ++t)
        L::Store(out.At(t), L::Load(now.At(t)));
    for (std::int32_t t = last + 1; t < out.End(); ++t)
        L::Store(out.At(t), L::Load(now.At(t)));
    WalkState<L> w{now.Step0(),
                   below.Step0(),
                   above.Step0(),
                   out.Step0(),
                   L::Load(now.At(0)),
                   L::Load(now.At(1)),
                   L::Load(now.At(2)),
                   L::Load(now.At(3)),
                   L::Load(above.At(2 - (R - 1))),
                   L::Load(below.At(2 + R - 2))};
    // Lane r is live for columns 2 .. width - 3, so every lane from step R + 1 to width - 3.
    const auto liveAt = [&](std::int32_t t) {
        const std::int32_t from = std::max(0, t - (width - 3)), to = std::min(R - 1, t - 2);
        return from > to ? 0u : ((2u << to) - (1u << from)) & liveRows;
    };
    std::int32_t t = 2;
    for (; t <= last && t < R + 1; ++t)
        WalkStep(w, t, L::Lanes(liveAt(t)));
    const typename L::Live all = L::Lanes(liveRows);
    for (; t <= width - 3; ++t)
        WalkStep(w, t, all);
    for (; t <= last; ++t)
        WalkStep(w, t, L::Lanes(liveAt(t)));
}

template <class L>
[[gnu::always_inline]] inline void ReplaceBands(std::uint8_t* base, std::ptrdiff_t stride,
                                                std::int32_t width, std::int32_t height) {
    constexpr std::int32_t R = L::kRows;
    const BandRows<L> rows(base, stride, width, height);
    BandSteps<L> a(width), b(width), c(width), d(width);
    BandSteps<L>*below = &a, *now = &b, *above = &c, *out = &d;
    // Rows 0 and 1 never change: the band under the first holds them in its top lanes.
    rows.Gather(*below, 2 - R);
    rows.Gather(*now, 2);
    for (std::int32_t y0 = 2; y0 <= height - 3; y0 += R) {
        rows.Gather(*above, y0 + R);
        WalkBand(*now, *below, *above, *out, y0, width, height);
        rows.Scatter(*out, y0);
        std::swap(below, out);
        std::swap(now, above);
    }
}

TAVELO_TARGET_AVX512 void ReplaceBands16(std::uint8_t* base, std::ptrdiff_t stride,
                                         std::int32_t width, std::int32_t height) {
    ReplaceBands<Lanes16>(base, stride, width, height);
}
TAVELO_TARGET_AVX2 void ReplaceBands8(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                                      std::int32_t height) {
    ReplaceBands<Lanes8>(base, stride, width, height);
}

} // namespace

bool CrossMedianInBands(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                        std::int32_t height) {
    if (!WideVectors()) return false;
    if (width < 5 || height < 5) return true;
    if (Vectors512())
        ReplaceBands16(base, stride, width, height);
    else
        ReplaceBands8(base, stride, width, height);
    return true;
}

#else

bool CrossMedianInBands(std::uint8_t*, std::ptrdiff_t, std::int32_t, std::int32_t) {
    return false;
}

#endif

} // namespace tavelo::gfx
