#include "gfx/Resampler.h"

#include "gfx/ReferenceMode.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVELO_RESAMPLER_AVX2 1
#endif

namespace tavelo::gfx {

namespace {

constexpr float kMagic = 12582912.0f; // 1.5 * 2^23: adding and taking it away rounds

// Halves to even for the non-negative sums below 2^22 that whole numbers 0 .. 255 give,
// as nearbyint does in the default rounding mode.
inline float Mix(float w, float p0, float p1) {
    return (((1.0f - w) * p0 + w * p1) + kMagic) - kMagic;
}

inline std::int32_t Step(FixedWeight fixed, std::int32_t d) {
    // (|d| * W + 2^23) >> 24 with W = high * 256 + low, from 16-bit products: the high half
    // of |d| * high, plus the carry out of its low half and (|d| * low) / 256.
    const std::uint32_t a =
        d < 0 ? 0u - static_cast<std::uint32_t>(d) : static_cast<std::uint32_t>(d);
    const std::uint32_t product = a * fixed.high;
    const std::uint32_t sum =
        std::min<std::uint32_t>((product & 0xFFFFu) + ((a * fixed.low) >> 8), 0xFFFFu);
    const auto n = static_cast<std::int32_t>((product >> 16) + (sum >> 15));
    return d < 0 ? -n : n;
}

inline std::int32_t Exact(std::uint16_t k, std::int32_t p0, std::int32_t p1) {
    const std::int32_t d = p1 - p0;
    const auto a = static_cast<std::uint32_t>(d < 0 ? -d : d);
    const std::uint32_t product = a * k, high = product >> 16, low = product & 0xFFFFu;
    const std::int32_t base =
        d < 0 ? p0 - static_cast<std::int32_t>(high) : p0 + static_cast<std::int32_t>(high);
    // Up past a half, or on one when the sum so far is odd: the carry out of 16 bits.
    const auto up =
        static_cast<std::int32_t>((low + 0x7FFFu + static_cast<std::uint32_t>(base & 1)) >> 16);
    return d < 0 ? base - up : base + up;
}

// A product k * d with |d| <= 255 ends in exactly one half only where k has eight or more
// trailing zero bits (or none: odd k never does either, but has no half for the vectors'
// rounding multiply). Elsewhere the stage rounds to the one nearest whole number, so the
// parity of the sum plays no part.
inline bool NoTies(std::uint16_t k) {
    return k == 0 || ((k & 1u) == 0 && (k & 0xFFu) != 0);
}

// w * d in single precision is within 2^-17 of the exact product; d is flagged where its
// product may lie within 2^-14 of a half.
constexpr float kFlag = 0.5f - (1.0f / 16384.0f + 1.0f / 131072.0f);

// Sets bit d of `flagged` for each flagged d in 0 .. 255; true when there is any.
bool FlagSteps(float w, std::uint32_t (&flagged)[8]) {
    bool any = false;
    for (std::int32_t d = 0; d < 256; ++d) {
        const float t = w * static_cast<float>(d);
        if (std::fabs(t - ((t + kMagic) - kMagic)) >= kFlag) {
            flagged[d / 32] |= 1u << (d % 32);
            any = true;
        }
    }
    return any;
}

#if defined(TAVELO_RESAMPLER_AVX2)
// The same, eight products at a time: one pass to see whether any d is flagged, and the
// bits only then.
__attribute__((target("avx2"))) inline __m256 FlaggedLanes(__m256 w, __m256 d) {
    const __m256 t = _mm256_mul_ps(w, d);
    const __m256 off =
        _mm256_andnot_ps(_mm256_set1_ps(-0.0f),
                         _mm256_sub_ps(t, _mm256_sub_ps(_mm256_add_ps(t, _mm256_set1_ps(kMagic)),
                                                        _mm256_set1_ps(kMagic))));
    return _mm256_cmp_ps(off, _mm256_set1_ps(kFlag), _CMP_GE_OQ);
}
__attribute__((target("avx2"))) bool FlagStepsAvx2(float w, std::uint32_t (&flagged)[8]) {
    const __m256 vw = _mm256_set1_ps(w), eight = _mm256_set1_ps(8.0f);
    const __m256 first = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    __m256 any = _mm256_setzero_ps(), d = first;
    for (int k = 0; k < 32; ++k, d = _mm256_add_ps(d, eight))
        any = _mm256_or_ps(any, FlaggedLanes(vw, d));
    if (_mm256_testz_ps(any, any)) return false;
    d = first;
    for (int k = 0; k < 32; ++k, d = _mm256_add_ps(d, eight))
        flagged[k / 4] |= static_cast<std::uint32_t>(_mm256_movemask_ps(FlaggedLanes(vw, d)))
                          << (8 * (k % 4));
    return true;
}

// True when Mix(w, p0, p0 + step) - p0 is n for every p0 from lo up to hi, eight at a time.
__attribute__((target("avx2"))) bool SameStepAvx2(float w, std::int32_t step, std::int32_t lo,
                                                  std::int32_t hi, std::int32_t n) {
    const __m256 wl = _mm256_set1_ps(1.0f - w), wr = _mm256_set1_ps(w),
                 offset = _mm256_set1_ps(static_cast<float>(step)),
                 want = _mm256_set1_ps(static_cast<float>(n)), eight = _mm256_set1_ps(8.0f);
    __m256 p0 = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(lo)),
                              _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
    std::int32_t p = lo;
    for (; p + 8 <= hi; p += 8, p0 = _mm256_add_ps(p0, eight)) {
        const __m256 v = _mm256_round_ps(
            _mm256_add_ps(_mm256_mul_ps(wl, p0), _mm256_mul_ps(wr, _mm256_add_ps(p0, offset))),
            _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_sub_ps(v, p0), want, _CMP_NEQ_UQ)) != 0)
            return false;
    }
    for (; p < hi; ++p)
        if (Mix(w, static_cast<float>(p), static_cast<float>(p + step)) !=
            static_cast<float>(p + n))
            return false;
    return true;
}
#endif

// True when Mix(w, p0, p0 + step) - p0 is n for every p0 from lo up to hi.
bool SameStep(float w, std::int32_t step, std::int32_t lo, std::int32_t hi, std::int32_t n) {
#if defined(TAVELO_RESAMPLER_AVX2)
    if (WideVectors()) return SameStepAvx2(w, step, lo, hi, n);
#endif
    for (std::int32_t p = lo; p < hi; ++p)
        if (Mix(w, static_cast<float>(p), static_cast<float>(p + step)) !=
            static_cast<float>(p + n))
            return false;
    return true;
}

} // namespace

float MixStage(float w, float p0, float p1) {
    return Mix(w, p0, p1);
}

std::int32_t FixedStep(FixedWeight fixed, std::int32_t d) {
    return Step(fixed, d);
}

bool ExactWeight(float w, std::uint16_t& k) {
    k = 0;
    if (!(w >= 0.0f && w < 1.0f)) return false;
    const float scaled = w * 65536.0f; // exact: a power of two
    if (scaled != std::floor(scaled)) return false;
    k = static_cast<std::uint16_t>(scaled);
    return true;
}

std::int32_t ExactMix(std::uint16_t k, std::int32_t p0, std::int32_t p1) {
    return Exact(k, p0, p1);
}

bool CertifyWeight(float w, FixedWeight& fixed) {
    fixed = {};
    if (!(w >= 0.0f && w < 1.0f)) return false;
    const auto scaled = static_cast<std::uint32_t>(std::lrint(static_cast<double>(w) * 16777216.0));
    fixed.high = static_cast<std::uint16_t>(scaled >> 8);
    fixed.low = static_cast<std::uint16_t>(scaled & 0xFFu);
    std::uint32_t flagged[8] = {};
#if defined(TAVELO_RESAMPLER_AVX2)
    const bool any = WideVectors() ? FlagStepsAvx2(w, flagged) : FlagSteps(w, flagged);
#else
    const bool any = FlagSteps(w, flagged);
#endif
    if (!any) return true;
    // A flagged d needs the single-precision mix to give one step for every p0 it reaches
    // (p0 = 0 upwards, p0 = 255 downwards, the step odd in d), and the form to give it.
    for (std::int32_t d = 1; d < 256; ++d) {
        if (!(flagged[d / 32] >> (d % 32) & 1u)) continue;
        const auto want = static_cast<std::int32_t>(Mix(w, 0.0f, static_cast<float>(d)));
        if (Step(fixed, d) != want || !SameStep(w, d, 0, 256 - d, want) ||
            !SameStep(w, -d, d, 256, -want))
            return false;
    }
    return true;
}

#if defined(TAVELO_RESAMPLER_AVX2)

namespace {

constexpr std::int32_t kBlock = 8;   // destination pixels per step of the second stage
constexpr std::size_t kPlanePad = 8; // floats after a plane's pixels, so rows mix in blocks

// Three planes of floats, one per channel, of equal padded length; the padding stays zero.
class Planes {
  public:
    explicit Planes(std::int32_t width)
        : length_(static_cast<std::size_t>(width + kBlock - 1) / kBlock * kBlock + kPlanePad),
          data_(3 * length_, 0.0f) {}
    float* operator[](int c) { return data_.data() + static_cast<std::size_t>(c) * length_; }
    std::size_t Length() const { return length_; }

  private:
    std::size_t length_;
    std::vector<float> data_;
};

// A source row split into its three channel planes as floats.
__attribute__((target("avx2"))) void SplitRow(const std::uint8_t* row, std::int32_t width,
                                              Planes& to) {
    float* b = to[0];
    float* g = to[1];
    float* r = to[2];
    // Per 128-bit half, the blue, green and red bytes of four pixels to the front.
    const __m256i gather = _mm256_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1, 0,
                                            3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::int32_t x = 0;
    // Two 16-byte loads per eight pixels read four bytes past them: stop inside the row.
    for (; x + kBlock + 2 <= width; x += kBlock) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        const __m256i bytes = _mm256_permutevar8x32_epi32(
            _mm256_shuffle_epi8(
                _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12))),
                gather),
            order); // b0..b7 g0..g7 | r0..r7 -
        const __m128i bg = _mm256_castsi256_si128(bytes);
        _mm256_storeu_ps(b + x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bg)));
        _mm256_storeu_ps(g + x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bg, 8))));
        _mm256_storeu_ps(
            r + x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm256_extracti128_si256(bytes, 1))));
    }
    for (; x < width; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        b[x] = static_cast<float>(p[0]);
        g[x] = static_cast<float>(p[1]);
        r[x] = static_cast<float>(p[2]);
    }
}

// The first stage: to = (1 - dy) * top + dy * bottom, rounded to nearest, halves to even,
// over the whole padded planes (the padding gives zeros).
__attribute__((target("avx2"))) void MixRows(Planes& top, Planes& bottom, float dy, Planes& to) {
    const __m256 wt = _mm256_set1_ps(1.0f - dy), wb = _mm256_set1_ps(dy);
    const std::size_t n = to.Length();
    for (int c = 0; c < 3; ++c) {
        const float* t = top[c];
        const float* b = bottom[c];
        float* o = to[c];
        for (std::size_t i = 0; i < n; i += kBlock) {
            const __m256 v = _mm256_add_ps(_mm256_mul_ps(wt, _mm256_loadu_ps(t + i)),
                                           _mm256_mul_ps(wb, _mm256_loadu_ps(b + i)));
            _mm256_storeu_ps(o + i,
                             _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        }
    }
}

// The columns of the destination: each pixel's left neighbour and its weights, and how many
// blocks of eight the vector loop does from pixel 0.
struct Columns {
    std::vector<std::int32_t> left, right;
    std::vector<float> wl, wr;
    std::int32_t blocks = 0;
};

// Destination pixel x's two source pixels and the weight dx of the right one, as the plain
// loop computes them.
struct SourceColumns {
    std::int32_t left, right;
    float weight;
};
SourceColumns ColumnsOf(std::int32_t x, std::int32_t ws, float rx) {
    const float fx = rx * static_cast<float>(x);
    const std::int32_t x0 = static_cast<std::int32_t>(std::floor(fx));
    return {x0, std::min(x0 + 1, ws - 1), fx - static_cast<float>(x0)};
}

Columns PlanColumns(std::int32_t ws, std::int32_t wd, float rx) {
    Columns c;
    const std::size_t n = static_cast<std::size_t>(wd);
    c.left.resize(n);
    c.right.resize(n);
    c.wl.resize(n);
    c.wr.resize(n);
    for (std::int32_t x = 0; x < wd; ++x) {
        const auto [x0, x1, dx] = ColumnsOf(x, ws, rx);
        c.left[static_cast<std::size_t>(x)] = x0;
        c.right[static_cast<std::size_t>(x)] = x1;
        c.wl[static_cast<std::size_t>(x)] = 1.0f - dx;
        c.wr[static_cast<std::size_t>(x)] = dx;
    }
    // A block goes to the vector loop while its right neighbours all follow their left ones
    // (only the last source column has none).
    for (std::int32_t x = 0; x + kBlock <= wd; x += kBlock) {
        bool adjacent = true;
        for (std::int32_t j = 0; j < kBlock; ++j) {
            const auto i = static_cast<std::size_t>(x + j);
            adjacent = adjacent && c.right[i] == c.left[i] + 1;
        }
        if (!adjacent) break;
        ++c.blocks;
    }
    return c;
}

// One channel of a block: (1 - dx) * left + dx * right, rounded to nearest, with the
// neighbours gathered one by one.
__attribute__((target("avx2"))) inline __m256i Blend(const float* plane, const std::int32_t* left,
                                                     __m256 wl, __m256 wr) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left));
    const __m256 l = _mm256_i32gather_ps(plane, at, 4);
    const __m256 r = _mm256_i32gather_ps(plane + 1, at, 4);
    return _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(wl, l), _mm256_mul_ps(wr, r)));
}

// The second stage of one destination row from the first stage's planes.
__attribute__((target("avx2"))) void BlendRow(const Columns& c, Planes& mixed, std::uint8_t* out,
                                              std::int32_t wd) {
    // Per 128-bit half: from b0..b3 g0..g3 r0..r3 r0..r3 to four whole pixels, then the
    // halves' twelve bytes side by side.
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1, 0, 4, 8, 1, 5, 9, 2,
                         6, 10, 3, 7, 11, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const float* pb = mixed[0];
    const float* pg = mixed[1];
    const float* pr = mixed[2];
    for (std::int32_t k = 0; k < c.blocks; ++k) {
        const std::size_t x = static_cast<std::size_t>(k) * kBlock;
        const __m256 wl = _mm256_loadu_ps(&c.wl[x]), wr = _mm256_loadu_ps(&c.wr[x]);
        const std::int32_t* left = &c.left[x];
        const __m256i b = Blend(pb, left, wl, wr);
        const __m256i g = Blend(pg, left, wl, wr);
        const __m256i r = Blend(pr, left, wl, wr);
        // Saturating packs clamp to 0 .. 255 as the plain loop does.
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(b, g), _mm256_packs_epi32(r, r));
        const __m256i pixels =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(bytes, interleave), join);
        std::uint8_t* to = out + x * 3;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(pixels));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 16), _mm256_extracti128_si256(pixels, 1));
    }
    for (std::int32_t x = c.blocks * kBlock; x < wd; ++x) {
        const auto i = static_cast<std::size_t>(x);
        const std::int32_t x0 = c.left[i], x1 = c.right[i];
        std::uint8_t* to = out + i * 3;
        for (int k = 0; k < 3; ++k) {
            const float* plane = mixed[k];
            const float v = std::nearbyint(c.wl[i] * plane[x0] + c.wr[i] * plane[x1]);
            to[k] = static_cast<std::uint8_t>(std::clamp(static_cast<std::int32_t>(v), 0, 255));
        }
    }
}

// ---- whole-number stages ----
// Where the weights allow it (CertifyWeight), both stages run on bytes: the first over the
// interleaved source rows, the second picking its neighbours out of the first's row by byte
// shuffles, sixteen destination bytes per 128-bit half.

constexpr std::int32_t kGroup = 32; // destination bytes per step: two halves of sixteen
constexpr int kWindows = 3;         // at most, sixteen bytes each: up to halving the width
constexpr std::size_t kRowPad = 64; // bytes after the first stage's row: windows read 51

// p0 + the integer nearest w * (p1 - p0), sixteen 16-bit lanes at a time.
__attribute__((target("avx2"))) inline __m256i FixedMix(__m256i p0, __m256i p1, __m256i high,
                                                        __m256i low) {
    const __m256i d = _mm256_sub_epi16(p1, p0);
    const __m256i a = _mm256_abs_epi16(d);
    const __m256i sum = _mm256_adds_epu16(_mm256_mullo_epi16(a, high),
                                          _mm256_srli_epi16(_mm256_mullo_epi16(a, low), 8));
    const __m256i n = _mm256_add_epi16(_mm256_mulhi_epu16(a, high), _mm256_srli_epi16(sum, 15));
    return _mm256_add_epi16(p0, _mm256_sign_epi16(n, d));
}

// p0 + w * (p1 - p0) rounded as the single-precision stage, for an exact weight k / 65536,
// sixteen 16-bit lanes at a time: the carry out of the fraction + 0x7FFF + the sum's parity
// comes from the 17-bit average of the fraction and 0x7FFE + parity.
__attribute__((target("avx2"))) inline __m256i ExactMixLanes(__m256i p0, __m256i p1, __m256i k) {
    const __m256i d = _mm256_sub_epi16(p1, p0);
    const __m256i a = _mm256_abs_epi16(d);
    const __m256i base = _mm256_add_epi16(p0, _mm256_sign_epi16(_mm256_mulhi_epu16(a, k), d));
    const __m256i bias =
        _mm256_add_epi16(_mm256_and_si256(base, _mm256_set1_epi16(1)), _mm256_set1_epi16(0x7FFE));
    const __m256i up = _mm256_srli_epi16(_mm256_avg_epu16(_mm256_mullo_epi16(a, k), bias), 15);
    return _mm256_add_epi16(base, _mm256_sign_epi16(up, d));
}

// The same for a weight with no ties (NoTies), from half = k / 2: p0 + (d * k + 2^15) >> 16
// by one rounding multiply.
__attribute__((target("avx2"))) inline __m256i NoTieMixLanes(__m256i p0, __m256i p1, __m256i half) {
    return _mm256_add_epi16(p0, _mm256_mulhrs_epi16(_mm256_sub_epi16(p1, p0), half));
}

template <bool kNoTies>
__attribute__((target("avx2"))) void ExactRowsWith(const std::uint8_t* r0, const std::uint8_t* r1,
                                                   std::size_t count, std::uint16_t w,
                                                   std::uint8_t* to) {
    const __m256i k = _mm256_set1_epi16(static_cast<short>(kNoTies ? w / 2 : w)),
                  zero = _mm256_setzero_si256();
    const auto mix = [k](__m256i p0, __m256i p1) __attribute__((target("avx2"))) {
        if constexpr (kNoTies) {
            return NoTieMixLanes(p0, p1, k);
        } else {
            return ExactMixLanes(p0, p1, k);
        }
    };
    std::size_t n = 0;
    for (; n + kGroup <= count; n += kGroup) {
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + n));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + n));
        const __m256i lo = mix(_mm256_unpacklo_epi8(b0, zero), _mm256_unpacklo_epi8(b1, zero));
        const __m256i hi = mix(_mm256_unpackhi_epi8(b0, zero), _mm256_unpackhi_epi8(b1, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + n), _mm256_packus_epi16(lo, hi));
    }
    for (; n < count; ++n)
        to[n] = static_cast<std::uint8_t>(Exact(w, r0[n], r1[n]));
}

__attribute__((target("avx2"))) void ExactRowsAvx2(const std::uint8_t* r0, const std::uint8_t* r1,
                                                   std::size_t count, std::uint16_t w,
                                                   std::uint8_t* to) {
    if (NoTies(w)) {
        ExactRowsWith<true>(r0, r1, count, w, to);
    } else {
        ExactRowsWith<false>(r0, r1, count, w, to);
    }
}

// The first stage of one row in whole numbers, for a certified weight.
__attribute__((target("avx2"))) void FixedRows(const std::uint8_t* r0, const std::uint8_t* r1,
                                               std::size_t count, FixedWeight w, std::uint8_t* to) {
    const __m256i high = _mm256_set1_epi16(static_cast<short>(w.high)),
                  low = _mm256_set1_epi16(static_cast<short>(w.low)), zero = _mm256_setzero_si256();
    std::size_t n = 0;
    for (; n + kGroup <= count; n += kGroup) {
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + n));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + n));
        const __m256i lo =
            FixedMix(_mm256_unpacklo_epi8(b0, zero), _mm256_unpacklo_epi8(b1, zero), high, low);
        const __m256i hi =
            FixedMix(_mm256_unpackhi_epi8(b0, zero), _mm256_unpackhi_epi8(b1, zero), high, low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + n), _mm256_packus_epi16(lo, hi));
    }
    for (; n < count; ++n)
        to[n] = static_cast<std::uint8_t>(r0[n] + Step(w, r1[n] - r0[n]));
}

// Eight bytes as floats.
__attribute__((target("avx2"))) inline __m256 Widen(const std::uint8_t* p) {
    return _mm256_cvtepi32_ps(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// The first stage of one row in single precision, for a weight with no whole-number form.
__attribute__((target("avx2"))) void FloatRows(const std::uint8_t* r0, const std::uint8_t* r1,
                                               std::size_t count, float dy, std::uint8_t* to) {
    const __m256 wt = _mm256_set1_ps(1.0f - dy), wb = _mm256_set1_ps(dy);
    std::size_t n = 0;
    for (; n + 16 <= count; n += 16) {
        const __m256i a = _mm256_cvtps_epi32(
            _mm256_add_ps(_mm256_mul_ps(wt, Widen(r0 + n)), _mm256_mul_ps(wb, Widen(r1 + n))));
        const __m256i b = _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(wt, Widen(r0 + n + 8)),
                                                           _mm256_mul_ps(wb, Widen(r1 + n + 8))));
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), bytes);
    }
    for (; n < count; ++n)
        to[n] = static_cast<std::uint8_t>(
            Mix(dy, static_cast<float>(r0[n]), static_cast<float>(r1[n])));
}

// The destination's byte columns for the whole-number second stage.
struct ByteColumns {
    std::vector<std::int32_t> left, right; // source byte of each destination byte
    std::vector<float> weight;             // dx of each destination pixel
    // Per group of 32 bytes, in the order the vector loop's lanes hold them (bytes 0-7 and
    // 16-23, then 8-15 and 24-31): the certified weight's two halves.
    std::vector<std::uint16_t> high, low;
    // The same lanes' exact weights (ExactWeight), and per group 1 when all its pixels have
    // one, so that it mixes by them alone.
    std::vector<std::uint16_t> exactWeight;
    std::vector<std::uint8_t> exact;
    // Per 16 bytes: the lowest left neighbour, and the shuffles from the windows there, 16
    // and 32 bytes on (0x80 where another window holds the byte).
    std::vector<std::int32_t> base;
    std::vector<std::uint8_t> picks[kWindows];
    std::vector<std::uint8_t> vector; // per group: 1 when the vector loop does it
    // Groups with a pixel whose weight has no whole-number form also run the stage in single
    // precision and take its bytes there: per such group (numbered in mixedAt, else -1),
    // the pixels' dx in the order of the float lanes (bytes 0-3 and 16-19, 4-7 and 20-23,
    // 8-11 and 24-27, 12-15 and 28-31) and all ones in the 16-bit lanes to take.
    std::vector<std::int32_t> mixedAt;
    std::vector<float> mixedWeight;
    std::vector<std::uint16_t> mixedTake;
    std::int32_t groups = 0;
    int windows = 1; // windows of sixteen bytes the vector loop reads per half
};

// Plans the byte columns; false when too few groups could run in whole numbers.
bool PlanByteColumns(std::int32_t ws, std::int32_t wd, float rx, ByteColumns& c) {
    const std::size_t bytes = static_cast<std::size_t>(wd) * 3;
    c.left.resize(bytes);
    c.right.resize(bytes);
    c.weight.resize(static_cast<std::size_t>(wd));
    std::vector<FixedWeight> fixed(static_cast<std::size_t>(wd));
    std::vector<std::uint16_t> exactWeight(static_cast<std::size_t>(wd));
    std::vector<std::uint8_t> exactPixel(static_cast<std::size_t>(wd)),
        certified(static_cast<std::size_t>(wd));
    for (std::int32_t x = 0; x < wd; ++x) {
        const auto [x0, x1, dx] = ColumnsOf(x, ws, rx);
        const auto at = static_cast<std::size_t>(x);
        c.weight[at] = dx;
        exactPixel[at] = ExactWeight(dx, exactWeight[at]);
        for (std::int32_t k = 0; k < 3; ++k) {
            c.left[at * 3 + k] = x0 * 3 + k;
            c.right[at * 3 + k] = x1 * 3 + k;
        }
    }
    c.groups = static_cast<std::int32_t>(bytes / kGroup);
    c.exact.assign(static_cast<std::size_t>(c.groups), 1);
    // Only groups with a pixel whose weight is not exact need the checked form, for all of
    // their pixels.
    for (std::size_t k = 0; k < static_cast<std::size_t>(c.groups); ++k) {
        const std::size_t first = k * kGroup / 3, last = (k * kGroup + kGroup - 1) / 3;
        for (std::size_t x = first; x <= last; ++x)
            c.exact[k] = c.exact[k] && exactPixel[x];
        if (c.exact[k]) continue;
        for (std::size_t x = first; x <= last; ++x)
            certified[x] = CertifyWeight(c.weight[x], fixed[x]);
    }
    const std::size_t blocks = static_cast<std::size_t>(c.groups) * 2;
    c.base.resize(blocks);
    for (auto& pick : c.picks)
        pick.resize(blocks * 16);
    c.high.resize(blocks * 16);
    c.low.resize(blocks * 16);
    c.exactWeight.resize(blocks * 16);
    c.vector.assign(static_cast<std::size_t>(c.groups), 1);
    std::int32_t vectorGroups = c.groups;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t i0 = b * 16;
        // The lowest left neighbour: that of the first pixel's blue byte.
        const std::int32_t base = c.left[i0] - static_cast<std::int32_t>(i0 % 3);
        c.base[b] = base;
        bool ok = true;
        for (std::size_t j = 0; j < 16; ++j) {
            const std::size_t i = i0 + j;
            const std::int32_t m = c.left[i] - base;
            ok = ok && c.right[i] == c.left[i] + 3 && m < 16 * kWindows;
            for (int w = 0; w < kWindows; ++w)
                c.picks[w][i] = static_cast<std::uint8_t>(m / 16 == w ? m % 16 : 0x80);
            if (ok) c.windows = std::max(c.windows, m / 16 + 1);
            // Lane order within the group of two blocks.
            const std::size_t group = b / 2, half = b % 2;
            const std::size_t lane = group * kGroup + (j < 8 ? 0 : 16) + half * 8 + j % 8;
            c.high[lane] = fixed[i / 3].high;
            c.low[lane] = fixed[i / 3].low;
            c.exactWeight[lane] = exactWeight[i / 3];
        }
        if (!ok && c.vector[b / 2]) {
            c.vector[b / 2] = 0;
            --vectorGroups;
        }
    }
    c.mixedAt.assign(static_cast<std::size_t>(c.groups), -1);
    std::int32_t mixed = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(c.groups); ++k) {
        const std::size_t i0 = k * kGroup;
        bool all = true;
        for (std::size_t i = i0; i < i0 + kGroup; ++i)
            all = all && certified[i / 3];
        if (all || c.exact[k] || !c.vector[k]) continue;
        c.mixedAt[k] = mixed++;
        for (std::size_t q = 0; q < 4; ++q)
            for (std::size_t l = 0; l < 8; ++l) {
                const std::size_t i = i0 + (l < 4 ? 0 : 16) + 4 * q + l % 4;
                c.mixedWeight.push_back(c.weight[i / 3]);
            }
        for (std::size_t lane = 0; lane < kGroup; ++lane) {
            const std::size_t j = lane % 16, half = (lane % 16) / 8;
            const std::size_t i = i0 + (lane < 16 ? 0 : 8) + half * 16 + j % 8;
            c.mixedTake.push_back(certified[i / 3] ? 0 : 0xFFFF);
        }
    }
    return vectorGroups * 4 >= c.groups * 3;
}

// The first stage's bytes for the sixteen destination bytes of each half, picked out of
// the windows from lo (low half) and hi (high half).
template <int kWindow>
__attribute__((target("avx2"))) inline __m256i PickFrom(const std::uint8_t* lo,
                                                        const std::uint8_t* hi, __m256i pick) {
    return _mm256_shuffle_epi8(
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(hi + 16 * kWindow),
                            reinterpret_cast<const __m128i*>(lo + 16 * kWindow)),
        pick);
}
template <int kUsed>
__attribute__((target("avx2"))) inline __m256i Pick(const std::uint8_t* lo, const std::uint8_t* hi,
                                                    const __m256i* picks) {
    __m256i bytes = PickFrom<0>(lo, hi, picks[0]);
    if constexpr (kUsed > 1) bytes = _mm256_or_si256(bytes, PickFrom<1>(lo, hi, picks[1]));
    if constexpr (kUsed > 2) bytes = _mm256_or_si256(bytes, PickFrom<2>(lo, hi, picks[2]));
    return bytes;
}

// The single-precision stage on sixteen 16-bit lanes of left and right values, with the
// weights dx of its two halves of float lanes (eight each, low and high 16-bit lanes apart).
__attribute__((target("avx2"))) inline __m256i FloatMixDwords(__m256i l, __m256i r,
                                                              const float* weight) {
    const __m256 wr = _mm256_loadu_ps(weight), wl = _mm256_sub_ps(_mm256_set1_ps(1.0f), wr);
    return _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(wl, _mm256_cvtepi32_ps(l)),
                                            _mm256_mul_ps(wr, _mm256_cvtepi32_ps(r))));
}
__attribute__((target("avx2"))) inline __m256i FloatMixWords(__m256i left, __m256i right,
                                                             const float* weight) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packs_epi32(FloatMixDwords(_mm256_unpacklo_epi16(left, zero),
                                             _mm256_unpacklo_epi16(right, zero), weight),
                              FloatMixDwords(_mm256_unpackhi_epi16(left, zero),
                                             _mm256_unpackhi_epi16(right, zero), weight + 8));
}

// The second stage of one row in whole numbers; groups the plan leaves out, and the bytes
// after the last group, take the single-precision stage.
template <int kUsed>
__attribute__((target("avx2"))) void FixedColumns(const ByteColumns& c, const std::uint8_t* mixed,
                                                  std::uint8_t* out, std::size_t bytes) {
    const __m256i zero = _mm256_setzero_si256();
    const auto single = [&](std::size_t i) {
        const float v = Mix(c.weight[i / 3], static_cast<float>(mixed[c.left[i]]),
                            static_cast<float>(mixed[c.right[i]]));
        out[i] = static_cast<std::uint8_t>(std::clamp(static_cast<std::int32_t>(v), 0, 255));
    };
    // The plan's arrays in locals: the byte stores below could otherwise alias them.
    const std::uint8_t* pick[kUsed];
    for (int w = 0; w < kUsed; ++w)
        pick[w] = c.picks[w].data();
    const std::uint8_t* vector = c.vector.data();
    const std::int32_t* bases = c.base.data();
    const std::int32_t* mixedAt = c.mixedAt.data();
    const std::uint16_t* highs = c.high.data();
    const std::uint16_t* lows = c.low.data();
    const std::uint16_t* exactWeights = c.exactWeight.data();
    const std::uint8_t* exact = c.exact.data();
    const std::int32_t groups = c.groups;
    for (std::int32_t k = 0; k < groups; ++k) {
        const std::size_t i = static_cast<std::size_t>(k) * kGroup;
        if (!vector[static_cast<std::size_t>(k)]) {
            for (std::size_t j = i; j < i + kGroup; ++j)
                single(j);
            continue;
        }
        const std::uint8_t* lo = mixed + bases[2 * static_cast<std::size_t>(k)];
        const std::uint8_t* hi = mixed + bases[2 * static_cast<std::size_t>(k) + 1];
        __m256i picks[kUsed];
        for (int w = 0; w < kUsed; ++w)
            picks[w] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pick[w] + i));
        const __m256i l = Pick<kUsed>(lo, hi, picks);
        const __m256i r = Pick<kUsed>(lo + 3, hi + 3, picks);
        const __m256i* high = reinterpret_cast<const __m256i*>(highs + i);
        const __m256i* low = reinterpret_cast<const __m256i*>(lows + i);
        const __m256i l0 = _mm256_unpacklo_epi8(l, zero), l1 = _mm256_unpackhi_epi8(l, zero);
        const __m256i r0 = _mm256_unpacklo_epi8(r, zero), r1 = _mm256_unpackhi_epi8(r, zero);
        if (exact[static_cast<std::size_t>(k)]) {
            const __m256i* weight = reinterpret_cast<const __m256i*>(exactWeights + i);
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out + i),
                _mm256_packus_epi16(ExactMixLanes(l0, r0, _mm256_loadu_si256(weight)),
                                    ExactMixLanes(l1, r1, _mm256_loadu_si256(weight + 1))));
            continue;
        }
        __m256i a = FixedMix(l0, r0, _mm256_loadu_si256(high), _mm256_loadu_si256(low));
        __m256i b = FixedMix(l1, r1, _mm256_loadu_si256(high + 1), _mm256_loadu_si256(low + 1));
        if (const std::int32_t m = mixedAt[static_cast<std::size_t>(k)]; m >= 0) {
            const std::size_t at = static_cast<std::size_t>(m) * kGroup;
            const __m256i* take = reinterpret_cast<const __m256i*>(&c.mixedTake[at]);
            const __m256i takeA = _mm256_loadu_si256(take), takeB = _mm256_loadu_si256(take + 1);
            if (!_mm256_testz_si256(takeA, takeA))
                a = _mm256_blendv_epi8(a, FloatMixWords(l0, r0, &c.mixedWeight[at]), takeA);
            if (!_mm256_testz_si256(takeB, takeB))
                b = _mm256_blendv_epi8(b, FloatMixWords(l1, r1, &c.mixedWeight[at + 16]), takeB);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(a, b));
    }
    for (std::size_t i = static_cast<std::size_t>(c.groups) * kGroup; i < bytes; ++i)
        single(i);
}

// ---- scales near one half ----
// Where ten destination pixels in a row take their neighbours two source pixels apart, each
// pixel's left and right side by side, their thirty bytes lie in 62 bytes of the first
// stage's row at fixed places: two windows of sixteen per five pixels, the same shuffles for
// every run and no shuffles to load.

constexpr std::int32_t kRun = 10; // destination pixels per step: five per 128-bit half

enum : std::uint8_t { kFloatRun, kExactRun, kNoTieRun };

struct HalvingColumns {
    std::vector<std::int32_t> left, right; // per destination pixel, as source pixels
    std::vector<float> weight;             // dx per destination pixel
    std::vector<std::uint16_t> exactWeight;
    std::vector<std::uint8_t> exactPixel;
    std::vector<std::int32_t> runs; // first pixel of each run, ascending
    // Per run: how it mixes, by the kinds of its pixels' weights.
    std::vector<std::uint8_t> kind;
    // Per run: the exact weights in the 32 16-bit lanes of the mix (bytes 0-7 of both halves,
    // then 8-15), halved for runs with no ties, and dx in the float lanes for runs that are
    // not exact.
    std::vector<std::uint16_t> runWeight;
    std::vector<float> runFloat;
};

// The pixel of a run's 16-bit lane, or -1 for the spare sixteenth byte of a half.
std::int32_t LanePixel(std::size_t half, std::size_t byte) {
    return byte < 15 ? static_cast<std::int32_t>(5 * half + byte / 3) : -1;
}

// Plans the runs; false when they would leave more than a quarter of the pixels out.
bool PlanHalving(std::int32_t ws, std::int32_t wd, float rx, HalvingColumns& c) {
    const auto n = static_cast<std::size_t>(wd);
    c.left.resize(n);
    c.right.resize(n);
    c.weight.resize(n);
    c.exactWeight.resize(n);
    c.exactPixel.resize(n);
    for (std::int32_t x = 0; x < wd; ++x) {
        const auto at = static_cast<std::size_t>(x);
        const SourceColumns columns = ColumnsOf(x, ws, rx);
        c.left[at] = columns.left;
        c.right[at] = columns.right;
        c.weight[at] = columns.weight;
        c.exactPixel[at] = ExactWeight(c.weight[at], c.exactWeight[at]);
    }
    std::int32_t covered = 0;
    // A run's last store writes one byte past it, into the pixel after: leave one.
    for (std::int32_t x = 0; x + kRun < wd;) {
        bool run = true;
        for (std::int32_t i = 0; i < kRun && run; ++i) {
            const auto at = static_cast<std::size_t>(x + i);
            run = c.left[at] == c.left[static_cast<std::size_t>(x)] + 2 * i &&
                  c.right[at] == c.left[at] + 1;
        }
        if (!run) {
            ++x;
            continue;
        }
        bool exact = true;
        for (std::int32_t i = 0; i < kRun; ++i)
            exact = exact && c.exactPixel[static_cast<std::size_t>(x + i)];
        bool noTies = exact;
        for (std::int32_t i = 0; i < kRun && noTies; ++i)
            noTies = NoTies(c.exactWeight[static_cast<std::size_t>(x + i)]);
        c.runs.push_back(x);
        c.kind.push_back(noTies ? kNoTieRun : exact ? kExactRun : kFloatRun);
        for (std::size_t lane = 0; lane < 32; ++lane) {
            const std::size_t m = lane % 16;
            const std::int32_t p = LanePixel(m / 8, (lane < 16 ? 0 : 8) + m % 8);
            const std::uint16_t k = p < 0 ? 0 : c.exactWeight[static_cast<std::size_t>(x + p)];
            c.runWeight.push_back(noTies ? k / 2 : k);
        }
        // The float lanes of FloatMixWords: per quarter, four bytes of each half.
        for (std::size_t f = 0; f < 32; ++f) {
            const std::int32_t p = LanePixel(f % 8 / 4, 4 * (f / 8) + f % 4);
            c.runFloat.push_back(p < 0 ? 0.0f : c.weight[static_cast<std::size_t>(x + p)]);
        }
        covered += kRun;
        x += kRun;
        // The pixels left after the last run, but one, are done by a run that ends there
        // and overlaps the one before, when the neighbours allow it.
        if (x + kRun >= wd && x < wd - 1) x = wd - 1 - kRun;
    }
    return covered * 4 >= wd * 3;
}

// The shuffles of a run's half: from its two windows, each byte's left neighbour (left0,
// left1) and right (right0, right1), the spare byte zero.
struct HalvingPicks {
    alignas(32) std::uint8_t left0[32], left1[32], right0[32], right1[32];
    HalvingPicks() {
        for (std::size_t i = 0; i < 32; ++i) {
            const std::size_t j = i % 16, p = j / 3, k = j % 3;
            const std::size_t l = 6 * p + k, r = l + 3;
            const bool spare = j == 15;
            left0[i] = static_cast<std::uint8_t>(!spare && l < 16 ? l : 0x80);
            left1[i] = static_cast<std::uint8_t>(!spare && l >= 16 ? l - 16 : 0x80);
            right0[i] = static_cast<std::uint8_t>(!spare && r < 16 ? r : 0x80);
            right1[i] = static_cast<std::uint8_t>(!spare && r >= 16 ? r - 16 : 0x80);
        }
    }
};

// The second stage of one row by runs of ten pixels; the pixels between and after them one
// by one.
__attribute__((target("avx2"))) void HalvingRow(const HalvingColumns& c, const HalvingPicks& picks,
                                                const std::uint8_t* mixed, std::uint8_t* out,
                                                std::int32_t wd) {
    const auto single = [&](std::int32_t x) {
        const auto at = static_cast<std::size_t>(x);
        const std::uint8_t* l = mixed + static_cast<std::size_t>(c.left[at]) * 3;
        const std::uint8_t* r = mixed + static_cast<std::size_t>(c.right[at]) * 3;
        std::uint8_t* to = out + at * 3;
        for (int k = 0; k < 3; ++k) {
            if (c.exactPixel[at]) {
                to[k] = static_cast<std::uint8_t>(Exact(c.exactWeight[at], l[k], r[k]));
            } else {
                const float v =
                    Mix(c.weight[at], static_cast<float>(l[k]), static_cast<float>(r[k]));
                to[k] = static_cast<std::uint8_t>(std::clamp(static_cast<std::int32_t>(v), 0, 255));
            }
        }
    };
    const __m256i zero = _mm256_setzero_si256();
    const auto* m = reinterpret_cast<const __m256i*>(&picks);
    const __m256i left0 = _mm256_load_si256(m), left1 = _mm256_load_si256(m + 1),
                  right0 = _mm256_load_si256(m + 2), right1 = _mm256_load_si256(m + 3);
    const std::int32_t* runs = c.runs.data();
    const std::size_t count = c.runs.size();
    std::int32_t x = 0;
    for (std::size_t n = 0; n < count; ++n) {
        for (; x < runs[n]; ++x)
            single(x);
        x = runs[n]; // a last run may start inside the one before
        const std::uint8_t* base =
            mixed + static_cast<std::size_t>(c.left[static_cast<std::size_t>(x)]) * 3;
        const __m256i w0 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(base + 30),
                                               reinterpret_cast<const __m128i*>(base));
        const __m256i w1 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(base + 46),
                                               reinterpret_cast<const __m128i*>(base + 16));
        const __m256i l =
            _mm256_or_si256(_mm256_shuffle_epi8(w0, left0), _mm256_shuffle_epi8(w1, left1));
        const __m256i r =
            _mm256_or_si256(_mm256_shuffle_epi8(w0, right0), _mm256_shuffle_epi8(w1, right1));
        const __m256i l0 = _mm256_unpacklo_epi8(l, zero), l1 = _mm256_unpackhi_epi8(l, zero);
        const __m256i r0 = _mm256_unpacklo_epi8(r, zero), r1 = _mm256_unpackhi_epi8(r, zero);
        __m256i a, b;
        const __m256i* k = reinterpret_cast<const __m256i*>(&c.runWeight[n * 32]);
        if (c.kind[n] == kNoTieRun) {
            a = NoTieMixLanes(l0, r0, _mm256_loadu_si256(k));
            b = NoTieMixLanes(l1, r1, _mm256_loadu_si256(k + 1));
        } else if (c.kind[n] == kExactRun) {
            a = ExactMixLanes(l0, r0, _mm256_loadu_si256(k));
            b = ExactMixLanes(l1, r1, _mm256_loadu_si256(k + 1));
        } else {
            const float* w = &c.runFloat[n * 32];
            a = FloatMixWords(l0, r0, w);
            b = FloatMixWords(l1, r1, w + 16);
        }
        const __m256i bytes = _mm256_packus_epi16(a, b);
        std::uint8_t* to = out + static_cast<std::size_t>(x) * 3;
        // Sixteen bytes per half, the spare one overwritten by the next store.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 15), _mm256_extracti128_si256(bytes, 1));
        x += kRun;
    }
    for (; x < wd; ++x)
        single(x);
}

// Both stages in whole numbers where the weights allow; false, touching nothing, where too
// few of the destination's columns could.
bool ResampleFixed(const ResampleGeometry& g) {
    HalvingColumns halving;
    const HalvingPicks picks;
    ByteColumns columns;
    const bool halves = PlanHalving(g.sourceWidth, g.destWidth, g.rx, halving);
    if (!halves && !PlanByteColumns(g.sourceWidth, g.destWidth, g.rx, columns)) return false;
    const std::size_t sourceBytes = static_cast<std::size_t>(g.sourceWidth) * 3,
                      bytes = static_cast<std::size_t>(g.destWidth) * 3;
    std::vector<std::uint8_t> mixed(sourceBytes + kRowPad, 0);
    float lastWeight = -1.0f;
    FixedWeight fixed;
    bool certified = false;
    for (std::int32_t y = 0; y < g.destHeight; ++y) {
        const float fy = g.ry * static_cast<float>(y);
        const std::int32_t y0 = static_cast<std::int32_t>(std::floor(fy));
        const std::int32_t y1 = std::min(y0 + 1, g.sourceHeight - 1);
        const float dy = fy - static_cast<float>(y0);
        const std::uint8_t* r0 = g.source + static_cast<std::ptrdiff_t>(y0) * g.sourceStride;
        const std::uint8_t* r1 = g.source + static_cast<std::ptrdiff_t>(y1) * g.sourceStride;
        std::uint16_t k;
        const bool exact = ExactWeight(dy, k);
        if (!exact && dy != lastWeight) certified = CertifyWeight(dy, fixed), lastWeight = dy;
        if (exact) {
            ExactRowsAvx2(r0, r1, sourceBytes, k, mixed.data());
        } else if (certified) {
            FixedRows(r0, r1, sourceBytes, fixed, mixed.data());
        } else {
            FloatRows(r0, r1, sourceBytes, dy, mixed.data());
        }
        std::uint8_t* out = g.dest + static_cast<std::ptrdiff_t>(y) * g.destStride;
        if (halves) {
            HalvingRow(halving, picks, mixed.data(), out, g.destWidth);
            continue;
        }
        switch (columns.windows) {
        case 1:
            FixedColumns<1>(columns, mixed.data(), out, bytes);
            break;
        case 2:
            FixedColumns<2>(columns, mixed.data(), out, bytes);
            break;
        default:
            FixedColumns<3>(columns, mixed.data(), out, bytes);
            break;
        }
    }
    return true;
}

} // namespace

bool ResampleWide(const ResampleGeometry& g) {
    if (!WideVectors()) return false;
    if (ResampleFixed(g)) return true;
    const std::int32_t ws = g.sourceWidth, hs = g.sourceHeight;
    const Columns columns = PlanColumns(ws, g.destWidth, g.rx);
    // The last two source rows split, so that destination rows between the same two source
    // rows, and a source row that is the second of one pair and the first of the next, are
    // split once.
    Planes slot[2] = {Planes(ws), Planes(ws)};
    std::int32_t held[2] = {-1, -1};
    const auto split = [&](std::int32_t row, std::int32_t keep) -> Planes& {
        for (int i = 0; i < 2; ++i)
            if (held[i] == row) return slot[i];
        const int i = held[0] == keep ? 1 : 0;
        SplitRow(g.source + static_cast<std::ptrdiff_t>(row) * g.sourceStride, ws, slot[i]);
        held[i] = row;
        return slot[i];
    };
    Planes mixed(ws);
    for (std::int32_t y = 0; y < g.destHeight; ++y) {
        const float fy = g.ry * static_cast<float>(y);
        const std::int32_t y0 = static_cast<std::int32_t>(std::floor(fy));
        const std::int32_t y1 = std::min(y0 + 1, hs - 1);
        const float dy = fy - static_cast<float>(y0);
        Planes& top = split(y0, y1);
        Planes& bottom = split(y1, y0);
        MixRows(top, bottom, dy, mixed);
        std::uint8_t* out = g.dest + static_cast<std::ptrdiff_t>(y) * g.destStride;
        BlendRow(columns, mixed, out, g.destWidth);
    }
    return true;
}

#else

bool ResampleWide(const ResampleGeometry&) {
    return false;
}

#endif

void ExactRows(const std::uint8_t* r0, const std::uint8_t* r1, std::size_t count, std::uint16_t k,
               std::uint8_t* to) {
#if defined(TAVELO_RESAMPLER_AVX2)
    if (WideVectors()) return ExactRowsAvx2(r0, r1, count, k, to);
#endif
    for (std::size_t n = 0; n < count; ++n)
        to[n] = static_cast<std::uint8_t>(Exact(k, r0[n], r1[n]));
}

} // namespace tavelo::gfx
