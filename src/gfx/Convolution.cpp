// The convolution's row loops in 16-bit lanes: 128-bit everywhere, 256- and 512-bit forms
// where the processor has them. A stretch shorter than a form's block goes on to the
// 128-bit form and, below sixteen bytes, to a byte-by-byte loop.
#include "gfx/Convolution.h"

#include "gfx/ReferenceMode.h"
#include "gfx/SortingNetworks.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavelo::gfx::convolution {

// Turns weighted sums of neighbouring bytes into output bytes, either in two passes, where
// ColumnSums builds 16-bit vertical sums that RowSums can weigh along the row, or in one, where
// TapSums weighs a list of source rows directly. MakeQuotient has to succeed first, since RowSums
// and TapSums divide through the Quotient it fills. Each public function picks a width at run
// time, and a pass returns the first byte not yet done, from which the next loop goes on. The
// passes are templates over three structs with the same block functions, so a change of arithmetic
// in one belongs in the others and in the plain loops too.
std::uint8_t Quotient::Byte(std::int32_t sum, std::int32_t n) const {
    // Integer division truncates toward zero, so -20 / 7 gives -2; the vector forms get the same
    // by dividing |S| and restoring the sign. n counts from the row's start, so byte 4 takes
    // add[1].
    return static_cast<std::uint8_t>(std::clamp(sum / weight + add[n % 3], 0, 255));
}

// The weight must not be zero, as it is a divisor here and in Byte. On false q is only partly
// written: add and lanes are filled after the search succeeds, so q is fit for use only on true.
bool MakeQuotient(std::int32_t weight, std::int64_t largest, const std::int16_t add[3],
                  Quotient& q) {
    q.weight = weight;
    // Widened before the minus, so that even the lowest 32-bit weight has a magnitude. The sign
    // dropped here comes back in each form's Divide.
    const std::int64_t divisor = weight < 0 ? -std::int64_t{weight} : weight;
    // A divisor of 1 would need the multiplier 65536, one more than a 16-bit lane holds, so Divide
    // skips the multiplication for it and the search below does not run.
    q.unit = divisor == 1;
    // The smallest extra shift whose 16-bit multiplier divides every reachable |S| exactly.
    for (q.shift = 0; !q.unit; ++q.shift) {
        if (q.shift == 16) return false;
        // The reciprocal rounded up. For divisor 7 and shift 0 it is 9363; that is too large for n
        // = 13110, where 13110 * 9363 >> 16 gives 1873 but 13110 / 7 is 1872. If the kernel can
        // reach that sum, shift 1 is tried, with 18725, which gives 1872.
        const std::int64_t multiplier =
            ((std::int64_t{1} << (16 + q.shift)) + divisor - 1) / divisor;
        // The lanes multiply as unsigned 16-bit numbers. The multiplier grows with the shift, so
        // once it is too large no later shift can help.
        if (multiplier > 65535) return false;
        // n * multiplier >> (16 + shift) never falls as n grows, so it matches n / divisor
        // everywhere when it does at both ends of every run of one quotient.
        const auto matches = [&](std::int64_t n) {
            return ((n * multiplier) >> (16 + q.shift)) == n / divisor;
        };
        bool exact = true;
        // For divisor 7 the runs are 0..6, 7..13 and so on. The last one is cut at `largest`, so a
        // sum the kernel cannot reach does not reject a multiplier.
        for (std::int64_t start = 0; start <= largest && exact; start += divisor)
            exact = matches(start) && matches(std::min(start + divisor - 1, largest));
        q.multiplier = static_cast<std::int32_t>(multiplier);
        if (exact) break;
    }
    for (std::int32_t c = 0; c < 3; ++c)
        q.add[c] = add[c];
    // One ready-made table for each channel a block can start on. A block at byte 16 starts on
    // channel 16 % 3 = 1, so its lanes need add[1], add[2], add[0] and so on; 64 entries serve the
    // widest block, and narrower ones read just the front.
    for (std::int32_t p = 0; p < 3; ++p)
        for (std::int32_t lane = 0; lane < 64; ++lane)
            q.lanes[p][lane] = add[(p + lane) % 3];
    return true;
}

namespace {

// Every form covers a row with whole blocks and, where the row is longer than a block but
// not a whole number of them, one more block that ends with the row. That block redoes a
// few bytes: harmless, since no loop reads what it writes.

// The start of the block that ends with a row of `count` bytes, or -1 when no block is left
// to do: the row is done or shorter than a block.
constexpr std::int32_t LastBlock(std::int32_t n, std::int32_t count, std::int32_t block) {
    // With 40 bytes and blocks of 16 the whole blocks end at 32, and the last one starts at 24,
    // doing bytes 24..31 twice. With 10 bytes the answer is -1 and the narrower loop takes over.
    return n < count && count >= block ? count - block : -1;
}

#if defined(__SSE2__)

// ---- 128 bits: sixteen bytes a block, in a low and a high half of eight lanes.

inline __m128i Weighted128(__m128i lanes, std::int16_t weight) {
    // Keeps the low 16 bits of each product. Partial sums may wrap on the way: as long as the
    // finished sum fits a signed lane, arithmetic modulo 65536 still ends on the right value.
    return weight == 1 ? lanes : _mm_mullo_epi16(lanes, _mm_set1_epi16(weight));
}

// The constants of one division, spread over the lanes, and the block functions the passes call.
// It keeps a reference to the Quotient, which has to outlive it.
struct Lanes128 {
    static constexpr std::int32_t kBlock = 16;
    // A multiplier above 32767 turns negative in the signed lane, but its bits are unchanged and
    // the unsigned high multiply in Divide reads them correctly. weightSign is all ones for a
    // negative weight, otherwise zero.
    __m128i multiplier, weightSign, extra;
    bool unit;
    const Quotient& q;

    explicit Lanes128(const Quotient& quotient)
        : multiplier(_mm_set1_epi16(static_cast<std::int16_t>(quotient.multiplier))),
          weightSign(_mm_set1_epi16(quotient.weight < 0 ? -1 : 0)),
          extra(_mm_cvtsi32_si128(quotient.shift)), unit(quotient.unit), q(quotient) {}

    // Divides by magnitude and then restores the sign. For S = -20, weight 7 and multiplier 9363,
    // |S| is 20, 20 * 9363 >> 16 is 2, and the result is -2; with weight -7 the two signs cancel
    // and it stays 2.
    __m128i Divide(__m128i sum) const {
        const __m128i sign = _mm_srai_epi16(sum, 15);
        // Xor with all ones and subtracting -1 negates a lane, while zeros leave it alone. -32768
        // becomes the bits of 32768, which the unsigned multiply takes at that value.
        __m128i quotient = _mm_sub_epi16(_mm_xor_si128(sum, sign), sign); // |S|
        if (!unit) quotient = _mm_srl_epi16(_mm_mulhi_epu16(quotient, multiplier), extra);
        const __m128i s = _mm_xor_si128(sign, weightSign);
        // The same conditional negation, now steered by the sign of S combined with the sign of
        // the weight.
        return _mm_sub_epi16(_mm_xor_si128(quotient, s), s);
    }
    // The sums of the block at byte n of the row, as bytes.
    void Store(__m128i low, __m128i high, std::uint8_t* out, std::int32_t n) const {
        // Each table row is 128 bytes long and starts on a 64-byte boundary, which the aligned
        // loads here and in the wider forms depend on.
        const __m128i* add = reinterpret_cast<const __m128i*>(q.lanes[n % 3]);
        // The add saturates so that the pack still clamps properly: 32000 + 1000 stops at 32767
        // and becomes 255, where a wrapping add would go negative and become 0.
        const __m128i l = _mm_adds_epi16(Divide(low), _mm_load_si128(add));
        const __m128i h = _mm_adds_epi16(Divide(high), _mm_load_si128(add + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), _mm_packus_epi16(l, h));
    }
    // Sums one block of every row before moving along, so the running sums stay in registers. The
    // sums are 16 bits wide, so sixteen bytes of input fill two stores in `vertical`.
    static void ColumnBlock(const std::uint8_t* const* rows, const std::int16_t* factors,
                            std::int32_t size, std::int32_t m, std::int16_t* vertical,
                            std::uint8_t* keep) {
        const __m128i zero = _mm_setzero_si128();
        __m128i low = zero, high = zero;
        for (std::int32_t j = 0; j < size; ++j) {
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + m));
            // Has to come before the zero test: a kernel whose middle factor is 0 still needs its
            // centre row in `keep`.
            if (j == size / 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(keep + m), raw);
            if (factors[j] == 0) continue;
            low = _mm_add_epi16(low, Weighted128(_mm_unpacklo_epi8(raw, zero), factors[j]));
            high = _mm_add_epi16(high, Weighted128(_mm_unpackhi_epi8(raw, zero), factors[j]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(vertical + m), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(vertical + m + 8), high);
    }
    // Neighbouring pixels of one channel lie three sums apart. With size 5 a block reads from
    // centre[n - 6] to centre[n + 21], so the caller's buffer must reach past both ends of the
    // row.
    void RowBlock(const std::int16_t* centre, const std::int16_t* factors, std::int32_t size,
                  std::int32_t n, std::uint8_t* out) const {
        __m128i low = _mm_setzero_si128(), high = low;
        for (std::int32_t i = 0; i < size; ++i) {
            if (factors[i] == 0) continue;
            const __m128i* at = reinterpret_cast<const __m128i*>(centre + n + (i - size / 2) * 3);
            low = _mm_add_epi16(low, Weighted128(_mm_loadu_si128(at), factors[i]));
            high = _mm_add_epi16(high, Weighted128(_mm_loadu_si128(at + 1), factors[i]));
        }
        Store(low, high, out, n);
    }
    // The pointers in `from` already carry each tap's offset, so the same n serves them all. Zero
    // weights are not skipped here; leaving them out of the list saves their work.
    void TapBlock(const std::uint8_t* const* from, const std::int16_t* weights, std::int32_t taps,
                  std::int32_t n, std::uint8_t* out) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i low = zero, high = zero;
        for (std::int32_t t = 0; t < taps; ++t) {
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from[t] + n));
            low = _mm_add_epi16(low, Weighted128(_mm_unpacklo_epi8(raw, zero), weights[t]));
            high = _mm_add_epi16(high, Weighted128(_mm_unpackhi_epi8(raw, zero), weights[t]));
        }
        Store(low, high, out, n);
    }
};

#endif

#if defined(TAVELO_SORTING_AVX2)

// ---- 256 bits: thirty-two bytes a block, in a low and a high half of sixteen lanes.

#define TAVELO_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

TAVELO_AVX2_INLINE __m256i Weighted256(__m256i lanes, std::int16_t weight) {
    return weight == 1 ? lanes : _mm256_mullo_epi16(lanes, _mm256_set1_epi16(weight));
}
// Zero-extends sixteen bytes in order across both 128-bit halves. An unpack would work within each
// half and mix the order of the sums that ColumnBlock stores.
TAVELO_AVX2_INLINE __m256i Widen256(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The same contract as Lanes128 at twice the width. `extra` stays a 128-bit vector because the
// shift instruction takes its one count for all lanes from there.
struct Lanes256 {
    static constexpr std::int32_t kBlock = 32;
    __m256i multiplier, weightSign;
    __m128i extra;
    bool unit;
    const Quotient& q;

    __attribute__((target("avx2"))) explicit Lanes256(const Quotient& quotient)
        : multiplier(_mm256_set1_epi16(static_cast<std::int16_t>(quotient.multiplier))),
          weightSign(_mm256_set1_epi16(quotient.weight < 0 ? -1 : 0)),
          extra(_mm_cvtsi32_si128(quotient.shift)), unit(quotient.unit), q(quotient) {}

    // The absolute value of -32768 keeps the bits 0x8000, which the unsigned multiply reads as
    // 32768, as in the 128-bit form.
    TAVELO_AVX2_INLINE __m256i Divide(__m256i sum) const {
        const __m256i sign = _mm256_srai_epi16(sum, 15);
        __m256i quotient = _mm256_abs_epi16(sum);
        if (!unit) quotient = _mm256_srl_epi16(_mm256_mulhi_epu16(quotient, multiplier), extra);
        const __m256i s = _mm256_xor_si256(sign, weightSign);
        return _mm256_sub_epi16(_mm256_xor_si256(quotient, s), s);
    }
    // The pack leaves the quarters as low 0, high 0, low 1, high 1; the permute 0xD8 picks 0, 2,
    // 1, 3 and so restores the row's order.
    TAVELO_AVX2_INLINE void Store(__m256i low, __m256i high, std::uint8_t* out,
                                  std::int32_t n) const {
        const __m256i* add = reinterpret_cast<const __m256i*>(q.lanes[n % 3]);
        const __m256i l = _mm256_adds_epi16(Divide(low), _mm256_load_si256(add));
        const __m256i h = _mm256_adds_epi16(Divide(high), _mm256_load_si256(add + 1));
        // The pack works within 128-bit halves; the permute puts the quarters in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(l, h), 0xD8));
    }
    __attribute__((target("avx2"))) static void
    ColumnBlock(const std::uint8_t* const* rows, const std::int16_t* factors, std::int32_t size,
                std::int32_t m, std::int16_t* vertical, std::uint8_t* keep) {
        __m256i low = _mm256_setzero_si256(), high = low;
        for (std::int32_t j = 0; j < size; ++j) {
            // Copied ahead of the zero test, for a kernel with a zero in the middle.
            if (j == size / 2)
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(keep + m),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j] + m)));
            if (factors[j] == 0) continue;
            low = _mm256_add_epi16(low, Weighted256(Widen256(rows[j] + m), factors[j]));
            high = _mm256_add_epi16(high, Weighted256(Widen256(rows[j] + m + 16), factors[j]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(vertical + m), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(vertical + m + 16), high);
    }
    __attribute__((target("avx2"))) void RowBlock(const std::int16_t* centre,
                                                  const std::int16_t* factors, std::int32_t size,
                                                  std::int32_t n, std::uint8_t* out) const {
        __m256i low = _mm256_setzero_si256(), high = low;
        for (std::int32_t i = 0; i < size; ++i) {
            if (factors[i] == 0) continue;
            const __m256i* at = reinterpret_cast<const __m256i*>(centre + n + (i - size / 2) * 3);
            low = _mm256_add_epi16(low, Weighted256(_mm256_loadu_si256(at), factors[i]));
            high = _mm256_add_epi16(high, Weighted256(_mm256_loadu_si256(at + 1), factors[i]));
        }
        Store(low, high, out, n);
    }
    __attribute__((target("avx2"))) void TapBlock(const std::uint8_t* const* from,
                                                  const std::int16_t* weights, std::int32_t taps,
                                                  std::int32_t n, std::uint8_t* out) const {
        __m256i low = _mm256_setzero_si256(), high = low;
        for (std::int32_t t = 0; t < taps; ++t) {
            low = _mm256_add_epi16(low, Weighted256(Widen256(from[t] + n), weights[t]));
            high = _mm256_add_epi16(high, Weighted256(Widen256(from[t] + n + 16), weights[t]));
        }
        Store(low, high, out, n);
    }
};

#endif

#if defined(TAVELO_SORTING_AVX512)

// ---- 512 bits: sixty-four bytes a block, in a low and a high half of thirty-two lanes.

#define TAVELO_AVX512_INLINE TAVELO_TARGET_AVX512 __attribute__((always_inline)) inline

TAVELO_AVX512_INLINE __m512i Weighted512(__m512i lanes, std::int16_t weight) {
    return weight == 1 ? lanes : _mm512_mullo_epi16(lanes, _mm512_set1_epi16(weight));
}
TAVELO_AVX512_INLINE __m512i Widen512(const std::uint8_t* p) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// Here the sign of the weight is a mask with one bit per lane instead of a vector, since the
// negation is done under a mask.
struct Lanes512 {
    static constexpr std::int32_t kBlock = 64;
    __m512i multiplier;
    __m128i extra;
    __mmask32 weightNegative;
    bool unit;
    const Quotient& q;

    TAVELO_TARGET_AVX512 explicit Lanes512(const Quotient& quotient)
        : multiplier(_mm512_set1_epi16(static_cast<std::int16_t>(quotient.multiplier))),
          extra(_mm_cvtsi32_si128(quotient.shift)),
          weightNegative(quotient.weight < 0 ? ~__mmask32{0} : __mmask32{0}), unit(quotient.unit),
          q(quotient) {}

    TAVELO_AVX512_INLINE __m512i Divide(__m512i sum) const {
        __m512i quotient = _mm512_abs_epi16(sum);
        if (!unit) quotient = _mm512_srl_epi16(_mm512_mulhi_epu16(quotient, multiplier), extra);
        // A bit is set where the signs of the sum and the weight differ; just those lanes become 0
        // - quotient, the others pass through unchanged.
        const __mmask32 negate = _mm512_movepi16_mask(sum) ^ weightNegative;
        return _mm512_mask_sub_epi16(quotient, negate, _mm512_setzero_si512(), quotient);
    }
    TAVELO_AVX512_INLINE void Store(__m512i low, __m512i high, std::uint8_t* out,
                                    std::int32_t n) const {
        // A plain 16-bit pointer, so the second half of the table is at add + 32, not at add + 1
        // as in the narrower forms.
        const std::int16_t* add = q.lanes[n % 3];
        const __m512i l = _mm512_adds_epi16(Divide(low), _mm512_load_si512(add));
        const __m512i h = _mm512_adds_epi16(Divide(high), _mm512_load_si512(add + 32));
        // The pack works within 128-bit quarters; the permute puts the eighths in order (the
        // zero-masking form, whose unmasked twin trips a false uninitialised warning).
        const __m512i order = _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0);
        _mm512_storeu_si512(out + n,
                            _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_packus_epi16(l, h)));
    }
    TAVELO_TARGET_AVX512 static void ColumnBlock(const std::uint8_t* const* rows,
                                                 const std::int16_t* factors, std::int32_t size,
                                                 std::int32_t m, std::int16_t* vertical,
                                                 std::uint8_t* keep) {
        __m512i low = _mm512_setzero_si512(), high = low;
        for (std::int32_t j = 0; j < size; ++j) {
            // The centre row is kept whatever its factor is.
            if (j == size / 2) _mm512_storeu_si512(keep + m, _mm512_loadu_si512(rows[j] + m));
            if (factors[j] == 0) continue;
            low = _mm512_add_epi16(low, Weighted512(Widen512(rows[j] + m), factors[j]));
            high = _mm512_add_epi16(high, Weighted512(Widen512(rows[j] + m + 32), factors[j]));
        }
        _mm512_storeu_si512(vertical + m, low);
        _mm512_storeu_si512(vertical + m + 32, high);
    }
    TAVELO_TARGET_AVX512 void RowBlock(const std::int16_t* centre, const std::int16_t* factors,
                                       std::int32_t size, std::int32_t n, std::uint8_t* out) const {
        __m512i low = _mm512_setzero_si512(), high = low;
        for (std::int32_t i = 0; i < size; ++i) {
            if (factors[i] == 0) continue;
            // The pointer steps in single sums, so the upper half of the block is 32 further on.
            // With size 5 the block reads centre[n - 6] to centre[n + 69].
            const std::int16_t* at = centre + n + (i - size / 2) * 3;
            low = _mm512_add_epi16(low, Weighted512(_mm512_loadu_si512(at), factors[i]));
            high = _mm512_add_epi16(high, Weighted512(_mm512_loadu_si512(at + 32), factors[i]));
        }
        Store(low, high, out, n);
    }
    TAVELO_TARGET_AVX512 void TapBlock(const std::uint8_t* const* from, const std::int16_t* weights,
                                       std::int32_t taps, std::int32_t n, std::uint8_t* out) const {
        __m512i low = _mm512_setzero_si512(), high = low;
        for (std::int32_t t = 0; t < taps; ++t) {
            low = _mm512_add_epi16(low, Weighted512(Widen512(from[t] + n), weights[t]));
            high = _mm512_add_epi16(high, Weighted512(Widen512(from[t] + n + 32), weights[t]));
        }
        Store(low, high, out, n);
    }
};

#endif

#if defined(__SSE2__)

// The passes over a stretch, alike for every width. Each form's entry inlines them whole
// (flatten), so that their blocks run in that form's own instructions.
template <class Lanes>
std::int32_t ColumnPass(const std::uint8_t* const* rows, const std::int16_t* factors,
                        std::int32_t size, std::int32_t m, std::int32_t bytes,
                        std::int16_t* vertical, std::uint8_t* keep, const std::uint8_t* ahead) {
    // Returns the first byte not done. From m = 0 that is either `bytes` or, for a row shorter
    // than a block, still 0: 100 bytes at 512 bits take blocks at 0 and 36, while 40 bytes are
    // left wholly to the 128-bit form.
    for (; m + Lanes::kBlock <= bytes; m += Lanes::kBlock) {
        // One fetch for each 64 bytes, so the 128-bit form asks at every fourth block and not four
        // times for the same stretch.
        if (m % 64 == 0) _mm_prefetch(reinterpret_cast<const char*>(ahead + m), _MM_HINT_T0);
        Lanes::ColumnBlock(rows, factors, size, m, vertical, keep);
    }
    // Setting m to `bytes` tells the loops that follow that nothing is left.
    if (const std::int32_t last = LastBlock(m, bytes, Lanes::kBlock); last >= 0)
        Lanes::ColumnBlock(rows, factors, size, last, vertical, keep), m = bytes;
    return m;
}

template <class Lanes>
std::int32_t RowPass(const std::int16_t* centre, const std::int16_t* factors, std::int32_t size,
                     std::int32_t n, std::int32_t count, const Quotient& q, std::uint8_t* out) {
    // Built once per call, so the multiplier and signs are spread over the lanes outside the loop.
    const Lanes lanes(q);
    for (; n + Lanes::kBlock <= count; n += Lanes::kBlock)
        lanes.RowBlock(centre, factors, size, n, out);
    // The overlapping block passes its own start, not n, so that Store picks the add colours for
    // the channel it really begins on.
    if (const std::int32_t last = LastBlock(n, count, Lanes::kBlock); last >= 0)
        lanes.RowBlock(centre, factors, size, last, out), n = count;
    return n;
}

template <class Lanes>
std::int32_t TapPass(const std::uint8_t* const* from, const std::int16_t* weights,
                     std::int32_t taps, std::int32_t n, std::int32_t count, const Quotient& q,
                     std::uint8_t* out, const std::uint8_t* ahead) {
    // Also built once, before the blocks; q is only read, so one Quotient can serve many rows.
    const Lanes lanes(q);
    for (; n + Lanes::kBlock <= count; n += Lanes::kBlock) {
        if (n % 64 == 0) _mm_prefetch(reinterpret_cast<const char*>(ahead + n), _MM_HINT_T0);
        lanes.TapBlock(from, weights, taps, n, out);
    }
    if (const std::int32_t last = LastBlock(n, count, Lanes::kBlock); last >= 0)
        lanes.TapBlock(from, weights, taps, last, out), n = count;
    return n;
}

// One entry per form and pass: the 128-bit ones go on from where a wider one stopped.
#define TAVELO_CONVOLUTION_FORM(suffix, lanes, target)                                             \
    target std::int32_t ColumnSums##suffix(                                                        \
        const std::uint8_t* const* rows, const std::int16_t* factors, std::int32_t size,           \
        std::int32_t m, std::int32_t bytes, std::int16_t* vertical, std::uint8_t* keep,            \
        const std::uint8_t* ahead) {                                                               \
        return ColumnPass<lanes>(rows, factors, size, m, bytes, vertical, keep, ahead);            \
    }                                                                                              \
    target std::int32_t RowSums##suffix(const std::int16_t* centre, const std::int16_t* factors,   \
                                        std::int32_t size, std::int32_t n, std::int32_t count,     \
                                        const Quotient& q, std::uint8_t* out) {                    \
        return RowPass<lanes>(centre, factors, size, n, count, q, out);                            \
    }                                                                                              \
    target std::int32_t TapSums##suffix(const std::uint8_t* const* from,                           \
                                        const std::int16_t* weights, std::int32_t taps,            \
                                        std::int32_t n, std::int32_t count, const Quotient& q,     \
                                        std::uint8_t* out, const std::uint8_t* ahead) {            \
        return TapPass<lanes>(from, weights, taps, n, count, q, out, ahead);                       \
    }

TAVELO_CONVOLUTION_FORM(128, Lanes128, __attribute__((flatten)))
#if defined(TAVELO_SORTING_AVX2)
TAVELO_CONVOLUTION_FORM(256, Lanes256, __attribute__((target("avx2"), flatten)))
#endif
#if defined(TAVELO_SORTING_AVX512)
TAVELO_CONVOLUTION_FORM(512, Lanes512, TAVELO_TARGET_AVX512 __attribute__((flatten)))
#endif

#endif

} // namespace

// All loops must leave the same sums, since which of them runs depends on the processor and the
// row's length.
void ColumnSums(const std::uint8_t* const* rows, const std::int16_t* factors, std::int32_t size,
                std::int32_t bytes, std::int16_t* vertical, std::uint8_t* keep,
                const std::uint8_t* ahead) {
    std::int32_t m = 0;
#if defined(TAVELO_SORTING_AVX512)
    // With 512-bit vectors at hand the 256-bit form is not tried, so a row of 32 to 63 bytes goes
    // straight to the 128-bit one.
    if (Vectors512())
        m = ColumnSums512(rows, factors, size, 0, bytes, vertical, keep, ahead);
    else if (WideVectors())
        m = ColumnSums256(rows, factors, size, 0, bytes, vertical, keep, ahead);
#endif
#if defined(__SSE2__)
    // Starts at m, so it does nothing when a wider form has finished the row.
    m = ColumnSums128(rows, factors, size, m, bytes, vertical, keep, ahead);
#endif
    // Does rows below sixteen bytes, or the whole row in a build without SSE2.
    for (; m < bytes; ++m) {
        std::int32_t v = 0;
        for (std::int32_t j = 0; j < size; ++j)
            v += factors[j] * rows[j][m];
        // The cast keeps the value only because the caller has checked that the sums fit 16 bits.
        vertical[m] = static_cast<std::int16_t>(v);
        keep[m] = rows[size / 2][m];
    }
}

// Reads 16-bit sums such as ColumnSums leaves in `vertical`. `out` must begin at a pixel's first
// channel, because the add colour is chosen by n % 3.
void RowSums(const std::int16_t* centre, const std::int16_t* factors, std::int32_t size,
             std::int32_t count, const Quotient& q, std::uint8_t* out) {
    std::int32_t n = 0;
#if defined(TAVELO_SORTING_AVX512)
    if (Vectors512())
        n = RowSums512(centre, factors, size, 0, count, q, out);
    else if (WideVectors())
        n = RowSums256(centre, factors, size, 0, count, q, out);
#endif
#if defined(__SSE2__)
    n = RowSums128(centre, factors, size, n, count, q, out);
#endif
    // Rounded down: size 5 gives offsets -6 to 6, while an even size leans to the left, size 4
    // giving -6, -3, 0 and 3.
    const std::int32_t half = size / 2;
    for (; n < count; ++n) {
        std::int32_t sum = 0;
        for (std::int32_t i = 0; i < size; ++i)
            sum += factors[i] * centre[n + (i - half) * 3];
        // Divides the 32-bit sum directly; MakeQuotient has tested the lanes' multiplier against
        // this very division.
        out[n] = q.Byte(sum, n);
    }
}

// Works from source bytes in a single pass, with no 16-bit row in between, so the cost of a row
// grows with the number of taps.
void TapSums(const std::uint8_t* const* from, const std::int16_t* weights, std::int32_t taps,
             std::int32_t count, const Quotient& q, std::uint8_t* out, const std::uint8_t* ahead) {
    std::int32_t n = 0;
#if defined(TAVELO_SORTING_AVX512)
    if (Vectors512())
        n = TapSums512(from, weights, taps, 0, count, q, out, ahead);
    else if (WideVectors())
        n = TapSums256(from, weights, taps, 0, count, q, out, ahead);
#endif
#if defined(__SSE2__)
    // Continues at n, counted from the row's start, which keeps the channels in step from one form
    // to the next.
    n = TapSums128(from, weights, taps, n, count, q, out, ahead);
#endif
    for (; n < count; ++n) {
        std::int32_t sum = 0;
        for (std::int32_t t = 0; t < taps; ++t)
            sum += weights[t] * from[t][n];
        // n is the place in the whole row, not in the remainder, so the colours carry on where the
        // blocks stopped.
        out[n] = q.Byte(sum, n);
    }
}

} // namespace tavelo::gfx::convolution
