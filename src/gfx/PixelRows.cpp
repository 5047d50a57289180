// Row kernels of the colour operations. The vector loops split sixteen 24-bit pixels into
// three 16-byte planes (blue, green, red) with byte shuffles, work on the planes (floats in
// 8-lane registers where the rule is in single precision, so every step rounds exactly as
// the scalar rule does: no fused multiply-add, IEEE division, round-half-even), and weave
// the planes back. The rest of a row goes pixel by pixel through the scalar rules.
#include "gfx/PixelRows.h"

#include "gfx/ColorModel.h"
#include "gfx/ReferenceMode.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GFX_ROWS_X86 1
#endif

namespace tavelo::gfx::rows {

using namespace color;

namespace {

// ---- scalar pixels ----

inline void GrayPixel(std::uint8_t* p, Mask mask, bool standard) {
    if (p[0] == mask.blue && p[1] == mask.green && p[2] == mask.red) return;
    p[0] = p[1] = p[2] = standard ? WeightedGray(p[2], p[1], p[0]) : MaxGray(p[2], p[1], p[0]);
}
inline void ComponentPixel(std::uint8_t* p, int code) {
    const Hls hls = RgbToHls(p[2], p[1], p[0]);
    p[0] = p[1] = p[2] = RoundToByte(code == 4 ? hls.h : (code == 8 ? hls.s : hls.l));
}
inline void RgbToHslPixel(std::uint8_t* p) {
    const Hls hls = RgbToHls(p[2], p[1], p[0]);
    p[2] = RoundToByte(hls.h), p[1] = RoundToByte(hls.s), p[0] = RoundToByte(hls.l);
}
inline void HslToRgbPixel(std::uint8_t* p) {
    const Rgb rgb = HlsToRgb(p[2], p[1], p[0]);
    p[0] = rgb.b, p[1] = rgb.g, p[2] = rgb.r;
}
inline void TablePixel(std::uint8_t* p, Mask mask, const ChannelTables& t) {
    if (p[0] == mask.blue && p[1] == mask.green && p[2] == mask.red) return;
    p[0] = t.table[0][p[0]], p[1] = t.table[1][p[1]], p[2] = t.table[2][p[2]];
}

#ifdef GFX_ROWS_X86

#define GFX_AVX2 __attribute__((target("avx2")))

bool HasAvx2() {
    return WideVectors();
}

// Byte j of source vector s holds channel (s + j) mod 3, so each channel takes a different
// third of every vector's positions. Splitting blends the three source vectors into one that
// holds all sixteen bytes of a plane, then one shuffle puts them in pixel order; weaving
// shuffles each plane once into the positions it takes in all three outputs, then blends.
// That is three shuffles each way rather than nine.
// gather[c] orders plane c's blended bytes; scatter[c] spreads plane c over the outputs;
// from[c][k] (split) and into[s][k] (weave) mark with -128 the bytes the blend takes from
// vector k + 1; repeat[s] spreads one plane into all three bytes of its pixels.
struct ShuffleMasks {
    alignas(16) std::int8_t gather[3][16];
    alignas(16) std::int8_t scatter[3][16];
    alignas(16) std::int8_t from[3][2][16];
    alignas(16) std::int8_t into[3][2][16];
    alignas(16) std::int8_t repeat[3][16];
};
constexpr ShuffleMasks MakeMasks() {
    ShuffleMasks m{};
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 16; ++j) {
            m.gather[c][j] = static_cast<std::int8_t>((3 * j + c) % 16);
            const int s = (c - j % 3 + 3) % 3; // the output whose byte j is of channel c
            m.scatter[c][j] = static_cast<std::int8_t>((16 * s + j) / 3);
            const int splitFrom = s, weaveFrom = (c + j) % 3; // here c plays the output
            for (int k = 0; k < 2; ++k) {
                m.from[c][k][j] = static_cast<std::int8_t>(splitFrom == k + 1 ? -128 : 0);
                m.into[c][k][j] = static_cast<std::int8_t>(weaveFrom == k + 1 ? -128 : 0);
            }
            m.repeat[c][j] = static_cast<std::int8_t>((16 * c + j) / 3);
        }
    return m;
}
constexpr ShuffleMasks kMasks = MakeMasks();

struct Planes {
    __m128i b, g, r;
};

GFX_AVX2 inline __m128i Mask128(const std::int8_t* m) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}
// Byte by byte from a, b or c as the two marks say.
GFX_AVX2 inline __m128i Blend3(__m128i a, __m128i b, __m128i c, const std::int8_t (&marks)[2][16]) {
    return _mm_blendv_epi8(_mm_blendv_epi8(a, b, Mask128(marks[0])), c, Mask128(marks[1]));
}

GFX_AVX2 inline Planes Split(const std::uint8_t* p) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const auto plane = [&](int c) GFX_AVX2 {
        return _mm_shuffle_epi8(Blend3(v0, v1, v2, kMasks.from[c]), Mask128(kMasks.gather[c]));
    };
    return {plane(0), plane(1), plane(2)};
}

GFX_AVX2 inline void Weave(std::uint8_t* p, const Planes& q) {
    const __m128i t0 = _mm_shuffle_epi8(q.b, Mask128(kMasks.scatter[0]));
    const __m128i t1 = _mm_shuffle_epi8(q.g, Mask128(kMasks.scatter[1]));
    const __m128i t2 = _mm_shuffle_epi8(q.r, Mask128(kMasks.scatter[2]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Blend3(t0, t1, t2, kMasks.into[0]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), Blend3(t0, t1, t2, kMasks.into[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), Blend3(t0, t1, t2, kMasks.into[2]));
}

// Two blocks at once, one in each 128-bit half: the same blends and shuffles, which work
// within the halves.
struct Planes2 {
    __m256i b, g, r;
};
GFX_AVX2 inline __m256i Mask256(const std::int8_t* m) {
    return _mm256_broadcastsi128_si256(Mask128(m));
}
GFX_AVX2 inline __m256i Blend3(__m256i a, __m256i b, __m256i c, const std::int8_t (&marks)[2][16]) {
    return _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, Mask256(marks[0])), c, Mask256(marks[1]));
}
GFX_AVX2 inline Planes2 Split2(const std::uint8_t* p) {
    const auto load = [p](int at) GFX_AVX2 {
        return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 48 + at),
                                   reinterpret_cast<const __m128i*>(p + at));
    };
    const __m256i v0 = load(0), v1 = load(16), v2 = load(32);
    const auto plane = [&](int c) GFX_AVX2 {
        return _mm256_shuffle_epi8(Blend3(v0, v1, v2, kMasks.from[c]), Mask256(kMasks.gather[c]));
    };
    return {plane(0), plane(1), plane(2)};
}
GFX_AVX2 inline void Weave2(std::uint8_t* p, const Planes2& q) {
    const __m256i t0 = _mm256_shuffle_epi8(q.b, Mask256(kMasks.scatter[0]));
    const __m256i t1 = _mm256_shuffle_epi8(q.g, Mask256(kMasks.scatter[1]));
    const __m256i t2 = _mm256_shuffle_epi8(q.r, Mask256(kMasks.scatter[2]));
    for (int s = 0; s < 3; ++s)
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 48 + 16 * s),
                             reinterpret_cast<__m128i*>(p + 16 * s),
                             Blend3(t0, t1, t2, kMasks.into[s]));
}

// One plane as the grey of its sixteen pixels; where keep is set the pixel stays as it is.
GFX_AVX2 inline void WeaveGrey(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(v, Mask128(kMasks.repeat[0])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16),
                     _mm_shuffle_epi8(v, Mask128(kMasks.repeat[1])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32),
                     _mm_shuffle_epi8(v, Mask128(kMasks.repeat[2])));
}
GFX_AVX2 inline void WeaveGreyKeeping(std::uint8_t* p, __m128i v, __m128i keep) {
    if (_mm_testz_si128(keep, keep)) return WeaveGrey(p, v); // the usual block: nothing kept
    for (int s = 0; s < 3; ++s) {
        auto* at = reinterpret_cast<__m128i*>(p + 16 * s);
        const __m128i spread = Mask128(kMasks.repeat[s]);
        _mm_storeu_si128(at, _mm_blendv_epi8(_mm_shuffle_epi8(v, spread), _mm_loadu_si128(at),
                                             _mm_shuffle_epi8(keep, spread)));
    }
}

// Sixteen bytes as two vectors of eight floats, and back (values 0..255).
struct Floats {
    __m256 lo, hi;
};
GFX_AVX2 inline Floats ToFloats(__m128i bytes) {
    return {_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)),
            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8)))};
}
GFX_AVX2 inline __m128i PackInts(__m256i lo, __m256i hi) {
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}
// Round half to even, to a byte.
GFX_AVX2 inline __m128i RoundBytes(const Floats& f) {
    constexpr int mode = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    return PackInts(_mm256_cvtps_epi32(_mm256_round_ps(f.lo, mode)),
                    _mm256_cvtps_epi32(_mm256_round_ps(f.hi, mode)));
}
// Int (round down), to a byte; the values are known to lie in 0..255.
GFX_AVX2 inline __m128i FloorBytes(__m256 lo, __m256 hi) {
    return PackInts(_mm256_cvttps_epi32(_mm256_floor_ps(lo)),
                    _mm256_cvttps_epi32(_mm256_floor_ps(hi)));
}
GFX_AVX2 inline __m128i MaskOf(const Planes& q, Mask mask) {
    return _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(q.b, _mm_set1_epi8(static_cast<char>(mask.blue))),
                      _mm_cmpeq_epi8(q.g, _mm_set1_epi8(static_cast<char>(mask.green)))),
        _mm_cmpeq_epi8(q.r, _mm_set1_epi8(static_cast<char>(mask.red))));
}
GFX_AVX2 inline __m256i MaskOf2(const Planes2& q, Mask mask) {
    return _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(q.b, _mm256_set1_epi8(static_cast<char>(mask.blue))),
                         _mm256_cmpeq_epi8(q.g, _mm256_set1_epi8(static_cast<char>(mask.green)))),
        _mm256_cmpeq_epi8(q.r, _mm256_set1_epi8(static_cast<char>(mask.red))));
}

// The standard grey of sixteen pixels, in whole numbers in 16-bit lanes, from the byte
// pairs (red, green) and (blue, 1). With x = 222 r + 707 g + 71 b + 500 split as x = 8 A + B
// (A = 27 r + 88 g + 8 b + 62, B = 6 r + 3 g + 7 b + 4: pair sums with byte-sized weights
// that fit), floor(x / 1000) is floor(y / 125) for y = A + B / 8, which the multiply-high
// by 33555 and the shift give exactly for every reachable y; the sum lies on a half exactly
// when x is a multiple of 1000, and then an odd result steps down to the even one.
GFX_AVX2 inline __m256i GreyWords(__m256i rg, __m256i b1) {
    // The weights of each byte pair, first byte low.
    constexpr auto weights = [](int first, int second) {
        return static_cast<short>(first | second << 8);
    };
    const __m256i a = _mm256_add_epi16(_mm256_maddubs_epi16(rg, _mm256_set1_epi16(weights(27, 88))),
                                       _mm256_maddubs_epi16(b1, _mm256_set1_epi16(weights(8, 62))));
    const __m256i rest =
        _mm256_add_epi16(_mm256_maddubs_epi16(rg, _mm256_set1_epi16(weights(6, 3))),
                         _mm256_maddubs_epi16(b1, _mm256_set1_epi16(weights(7, 4))));
    const __m256i y = _mm256_add_epi16(a, _mm256_srli_epi16(rest, 3));
    __m256i v =
        _mm256_srli_epi16(_mm256_mulhi_epu16(y, _mm256_set1_epi16(static_cast<short>(33555))), 6);
    const __m256i half = _mm256_and_si256(
        _mm256_cmpeq_epi16(_mm256_and_si256(rest, _mm256_set1_epi16(7)), _mm256_setzero_si256()),
        _mm256_cmpeq_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(125)), y));
    return _mm256_sub_epi16(v, _mm256_and_si256(half, _mm256_and_si256(v, _mm256_set1_epi16(1))));
}
GFX_AVX2 inline __m128i StandardGrey(const Planes& q) {
    const __m128i ones = _mm_set1_epi8(1);
    const __m256i v =
        GreyWords(_mm256_set_m128i(_mm_unpackhi_epi8(q.r, q.g), _mm_unpacklo_epi8(q.r, q.g)),
                  _mm256_set_m128i(_mm_unpackhi_epi8(q.b, ones), _mm_unpacklo_epi8(q.b, ones)));
    return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}
GFX_AVX2 inline __m256i StandardGrey2(const Planes2& q) {
    const __m256i ones = _mm256_set1_epi8(1);
    return _mm256_packus_epi16(
        GreyWords(_mm256_unpacklo_epi8(q.r, q.g), _mm256_unpacklo_epi8(q.b, ones)),
        GreyWords(_mm256_unpackhi_epi8(q.r, q.g), _mm256_unpackhi_epi8(q.b, ones)));
}

GFX_AVX2 std::int32_t GrayAvx2(std::uint8_t* row, std::int32_t blocks, Mask mask, bool standard) {
    std::int32_t n = 0;
    for (; n + 2 <= blocks; n += 2, row += 96) {
        const Planes2 q = Split2(row);
        const __m256i v =
            standard ? StandardGrey2(q) : _mm256_max_epu8(_mm256_max_epu8(q.r, q.g), q.b);
        const __m256i keep = MaskOf2(q, mask);
        if (_mm256_testz_si256(keep, keep)) { // the usual step: nothing kept
            for (int s = 0; s < 3; ++s)
                _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(row + 48 + 16 * s),
                                     reinterpret_cast<__m128i*>(row + 16 * s),
                                     _mm256_shuffle_epi8(v, Mask256(kMasks.repeat[s])));
            continue;
        }
        WeaveGreyKeeping(row, _mm256_castsi256_si128(v), _mm256_castsi256_si128(keep));
        WeaveGreyKeeping(row + 48, _mm256_extracti128_si256(v, 1),
                         _mm256_extracti128_si256(keep, 1));
    }
    for (; n < blocks; ++n, row += 48) {
        const Planes q = Split(row);
        const __m128i v = standard ? StandardGrey(q) : _mm_max_epu8(_mm_max_epu8(q.r, q.g), q.b);
        WeaveGreyKeeping(row, v, MaskOf(q, mask));
    }
    return blocks;
}

GFX_AVX2 std::int32_t ChannelAvx2(std::uint8_t* row, std::int32_t blocks, int k) {
    for (std::int32_t n = 0; n < blocks; ++n, row += 48) {
        const Planes q = Split(row);
        WeaveGrey(row, k == 0 ? q.b : (k == 1 ? q.g : q.r));
    }
    return blocks;
}

// The conversion of eight pixels to hue, saturation and lightness (0..255, before rounding),
// step for step as RgbToHls.
struct HlsLanes {
    __m256 h, s, l;
};
GFX_AVX2 inline HlsLanes RgbToHls8(__m256 r, __m256 g, __m256 b) {
    const __m256 k255 = _mm256_set1_ps(255.0f), two = _mm256_set1_ps(2.0f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 rf = _mm256_div_ps(r, k255), gf = _mm256_div_ps(g, k255),
                 bf = _mm256_div_ps(b, k255);
    const __m256 max = _mm256_max_ps(_mm256_max_ps(rf, gf), bf);
    const __m256 min = _mm256_min_ps(_mm256_min_ps(rf, gf), bf);
    const __m256 lum = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(gf, _mm256_set1_ps(0.59f)),
                                                   _mm256_mul_ps(rf, _mm256_set1_ps(0.3f))),
                                     _mm256_mul_ps(bf, _mm256_set1_ps(0.11f)));
    const __m256 delta = _mm256_sub_ps(max, min);
    const __m256 grey = _mm256_cmp_ps(max, min, _CMP_EQ_OQ);
    const __m256 satLow = _mm256_div_ps(delta, _mm256_add_ps(max, min));
    const __m256 satHigh = _mm256_div_ps(delta, _mm256_sub_ps(_mm256_sub_ps(two, max), min));
    __m256 sat =
        _mm256_blendv_ps(satHigh, satLow, _mm256_cmp_ps(lum, _mm256_set1_ps(0.5f), _CMP_LE_OQ));
    const __m256 hueR = _mm256_div_ps(_mm256_sub_ps(gf, bf), delta);
    const __m256 hueG = _mm256_add_ps(_mm256_div_ps(_mm256_sub_ps(bf, rf), delta), two);
    const __m256 hueB =
        _mm256_add_ps(_mm256_div_ps(_mm256_sub_ps(rf, gf), delta), _mm256_set1_ps(4.0f));
    __m256 hue = _mm256_blendv_ps(hueB, hueG, _mm256_cmp_ps(gf, max, _CMP_EQ_OQ));
    hue = _mm256_blendv_ps(hue, hueR, _mm256_cmp_ps(rf, max, _CMP_EQ_OQ));
    hue = _mm256_blendv_ps(hue, zero, grey);
    sat = _mm256_blendv_ps(sat, zero, grey);
    hue = _mm256_blendv_ps(hue, _mm256_add_ps(hue, _mm256_set1_ps(6.0f)),
                           _mm256_cmp_ps(hue, zero, _CMP_LT_OQ));
    const __m256 h = _mm256_mul_ps(_mm256_div_ps(hue, _mm256_set1_ps(6.0f)), k255);
    const __m256 s = _mm256_mul_ps(sat, k255);
    const __m256 l = _mm256_mul_ps(lum, k255);
    return {_mm256_min_ps(h, k255), _mm256_min_ps(s, k255), _mm256_min_ps(l, k255)};
}

// Eight bytes (the low half) over 255 in single precision. For every byte x the double
// product x * (1 / 255) rounded to single is exactly the single quotient x / 255, so the
// slow division is not needed; the colour tests check all 256 values in every channel.
GFX_AVX2 inline __m256 Over255(__m128i bytes) {
    const __m256i ints = _mm256_cvtepu8_epi32(bytes);
    const __m256d inverse = _mm256_set1_pd(1.0 / 255.0);
    const __m128 lo =
        _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(ints)), inverse));
    const __m128 hi = _mm256_cvtpd_ps(
        _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(ints, 1)), inverse));
    return _mm256_set_m128(hi, lo);
}

// The lightness alone of eight pixels, by the same single-precision steps as in RgbToHls8.
GFX_AVX2 inline __m256 Lightness8(__m128i r, __m128i g, __m128i b) {
    const __m256 k255 = _mm256_set1_ps(255.0f);
    const __m256 rf = Over255(r), gf = Over255(g), bf = Over255(b);
    const __m256 lum = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(gf, _mm256_set1_ps(0.59f)),
                                                   _mm256_mul_ps(rf, _mm256_set1_ps(0.3f))),
                                     _mm256_mul_ps(bf, _mm256_set1_ps(0.11f)));
    return _mm256_min_ps(_mm256_mul_ps(lum, k255), k255);
}
// Sixteen pixels' lightness as bytes.
GFX_AVX2 inline __m128i Lightness16(const Planes& q) {
    const Floats l{
        Lightness8(q.r, q.g, q.b),
        Lightness8(_mm_srli_si128(q.r, 8), _mm_srli_si128(q.g, 8), _mm_srli_si128(q.b, 8))};
    return RoundBytes(l);
}

GFX_AVX2 std::int32_t ComponentAvx2(std::uint8_t* row, std::int32_t blocks, int code) {
    if (code == 16) { // hue and saturation cost most and are not wanted
        for (std::int32_t n = 0; n < blocks; ++n, row += 48)
            WeaveGrey(row, Lightness16(Split(row)));
        return blocks;
    }
    for (std::int32_t n = 0; n < blocks; ++n, row += 48) {
        const Planes q = Split(row);
        const Floats r = ToFloats(q.r), g = ToFloats(q.g), b = ToFloats(q.b);
        const HlsLanes lo = RgbToHls8(r.lo, g.lo, b.lo), hi = RgbToHls8(r.hi, g.hi, b.hi);
        WeaveGrey(row, code == 4
                           ? RoundBytes({lo.h, hi.h})
                           : (code == 8 ? RoundBytes({lo.s, hi.s}) : RoundBytes({lo.l, hi.l})));
    }
    return blocks;
}

GFX_AVX2 std::int32_t LightnessAvx2(const std::uint8_t* row, std::int32_t blocks,
                                    std::uint8_t* out) {
    for (std::int32_t n = 0; n < blocks; ++n, row += 48, out += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Lightness16(Split(row)));
    return blocks;
}

GFX_AVX2 std::int32_t RgbToHslAvx2(std::uint8_t* row, std::int32_t blocks) {
    for (std::int32_t n = 0; n < blocks; ++n, row += 48) {
        const Planes q = Split(row);
        const Floats r = ToFloats(q.r), g = ToFloats(q.g), b = ToFloats(q.b);
        const HlsLanes lo = RgbToHls8(r.lo, g.lo, b.lo), hi = RgbToHls8(r.hi, g.hi, b.hi);
        // Hue goes to the red byte, saturation to green, lightness to blue.
        Weave(row, {RoundBytes({lo.l, hi.l}), RoundBytes({lo.s, hi.s}), RoundBytes({lo.h, hi.h})});
    }
    return blocks;
}

// Eight pixels back to channel values times 255 (before Int), step for step as HlsToRgb.
struct RgbLanes {
    __m256 r, g, b;
};
GFX_AVX2 inline RgbLanes HlsToRgb8(__m256 H, __m256 s, __m256 l) {
    const __m256 k255 = _mm256_set1_ps(255.0f), one = _mm256_set1_ps(1.0f),
                 half = _mm256_set1_ps(0.5f);
    const __m256 h6 = _mm256_div_ps(_mm256_mul_ps(H, _mm256_set1_ps(6.0f)), k255);
    const __m256 sf = _mm256_div_ps(s, k255), lf = _mm256_div_ps(l, k255);
    const __m256 m1Low = _mm256_mul_ps(_mm256_sub_ps(one, sf), lf);
    const __m256 m1High = _mm256_sub_ps(lf, _mm256_mul_ps(_mm256_sub_ps(one, lf), sf));
    const __m256 m1 = _mm256_blendv_ps(m1High, m1Low, _mm256_cmp_ps(lf, half, _CMP_LE_OQ));
    const __m256 m2 = _mm256_sub_ps(_mm256_add_ps(lf, lf), m1);
    const __m256 d = _mm256_sub_ps(m2, m1);
    const __m256 k2 = _mm256_set1_ps(2.0f), k4 = _mm256_set1_ps(4.0f), k6 = _mm256_set1_ps(6.0f);
    const __m256 rise0 = _mm256_add_ps(_mm256_mul_ps(d, h6), m1); // sector 0, green
    const __m256 fall1 =
        _mm256_sub_ps(m1, _mm256_mul_ps(d, _mm256_sub_ps(h6, k2))); // sector 1, red
    const __m256 rise2 =
        _mm256_add_ps(_mm256_mul_ps(d, _mm256_sub_ps(h6, k2)), m1); // sector 2, blue
    const __m256 fall3 =
        _mm256_sub_ps(m1, _mm256_mul_ps(d, _mm256_sub_ps(h6, k4))); // sector 3, green
    const __m256 rise4 =
        _mm256_add_ps(_mm256_mul_ps(d, _mm256_sub_ps(h6, k4)), m1); // sector 4, red
    const __m256 fall5 =
        _mm256_sub_ps(m1, _mm256_mul_ps(d, _mm256_sub_ps(h6, k6))); // sector 5, blue
    const __m256 lt1 = _mm256_cmp_ps(h6, one, _CMP_LT_OQ), lt2 = _mm256_cmp_ps(h6, k2, _CMP_LT_OQ);
    const __m256 lt3 = _mm256_cmp_ps(h6, _mm256_set1_ps(3.0f), _CMP_LT_OQ),
                 lt4 = _mm256_cmp_ps(h6, k4, _CMP_LT_OQ);
    const __m256 lt5 = _mm256_cmp_ps(h6, _mm256_set1_ps(5.0f), _CMP_LT_OQ);
    // Pick by sector, from the last test back to the first, so the first that holds wins.
    const auto pick = [&](__m256 s0, __m256 s1, __m256 s2, __m256 s3, __m256 s4, __m256 s5)
                          GFX_AVX2 {
                              __m256 v = _mm256_blendv_ps(s5, s4, lt5);
                              v = _mm256_blendv_ps(v, s3, lt4);
                              v = _mm256_blendv_ps(v, s2, lt3);
                              v = _mm256_blendv_ps(v, s1, lt2);
                              return _mm256_blendv_ps(v, s0, lt1);
                          };
    __m256 rf = pick(m2, fall1, m1, m1, rise4, m2);
    __m256 gf = pick(rise0, m2, m2, fall3, m1, m1);
    __m256 bf = pick(m1, m1, rise2, m2, m2, fall5);
    const __m256 grey = _mm256_cmp_ps(sf, _mm256_setzero_ps(), _CMP_EQ_OQ);
    rf = _mm256_blendv_ps(rf, lf, grey);
    gf = _mm256_blendv_ps(gf, lf, grey);
    bf = _mm256_blendv_ps(bf, lf, grey);
    return {_mm256_mul_ps(rf, k255), _mm256_mul_ps(gf, k255), _mm256_mul_ps(bf, k255)};
}

GFX_AVX2 inline bool InByteRange(__m256 v) {
    const __m256 ok = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ),
                                    _mm256_cmp_ps(v, _mm256_set1_ps(256.0f), _CMP_LT_OQ));
    return _mm256_movemask_ps(ok) == 0xFF;
}

// Returns the number of whole blocks converted; a block with a channel outside a byte is
// left to the scalar rule, which raises the overflow the runtime would.
GFX_AVX2 std::int32_t HslToRgbAvx2(std::uint8_t* row, std::int32_t blocks) {
    for (std::int32_t n = 0; n < blocks; ++n, row += 48) {
        const Planes q = Split(row);
        const Floats H = ToFloats(q.r), s = ToFloats(q.g), l = ToFloats(q.b);
        const RgbLanes lo = HlsToRgb8(H.lo, s.lo, l.lo), hi = HlsToRgb8(H.hi, s.hi, l.hi);
        if (!(InByteRange(lo.r) && InByteRange(lo.g) && InByteRange(lo.b) && InByteRange(hi.r) &&
              InByteRange(hi.g) && InByteRange(hi.b)))
            return n;
        Weave(row, {FloorBytes(lo.b, hi.b), FloorBytes(lo.g, hi.g), FloorBytes(lo.r, hi.r)});
    }
    return blocks;
}

GFX_AVX2 std::int32_t AffineAvx2(std::uint8_t* row, std::int32_t blocks, Mask mask,
                                 const ChannelTables& t) {
    // The constants are taken out of the tables once: the row's byte stores could alias them.
    const __m128i shift = _mm_cvtsi32_si128(t.shift);
    const bool narrow = t.narrow;
    const __m256i offset16[3] = {_mm256_set1_epi16(static_cast<short>(t.offset[0])),
                                 _mm256_set1_epi16(static_cast<short>(t.offset[1])),
                                 _mm256_set1_epi16(static_cast<short>(t.offset[2]))};
    const __m256i offset32[3] = {_mm256_set1_epi32(static_cast<int>(t.offset[0])),
                                 _mm256_set1_epi32(static_cast<int>(t.offset[1])),
                                 _mm256_set1_epi32(static_cast<int>(t.offset[2]))};
    const __m256i mul16 = _mm256_set1_epi16(static_cast<short>(t.multiplier));
    const __m256i mul32 = _mm256_set1_epi32(static_cast<int>(t.multiplier));
    const auto channel = [&](__m128i bytes, int c) GFX_AVX2 {
        if (narrow) {
            // Products within 16 bits: sixteen lanes at once.
            const __m256i v = _mm256_add_epi16(_mm256_cvtepu8_epi16(bytes), offset16[c]);
            const __m256i w = _mm256_srl_epi16(_mm256_mullo_epi16(v, mul16), shift);
            return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
        }
        const __m256i lo = _mm256_add_epi32(_mm256_cvtepu8_epi32(bytes), offset32[c]);
        const __m256i hi =
            _mm256_add_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8)), offset32[c]);
        return PackInts(_mm256_srl_epi32(_mm256_mullo_epi32(lo, mul32), shift),
                        _mm256_srl_epi32(_mm256_mullo_epi32(hi, mul32), shift));
    };
    std::int32_t n = 0;
    if (narrow) {
        // Thirty-two pixels a step, in 16-bit lanes of the two halves.
        const __m256i zero = _mm256_setzero_si256();
        const auto channel2 = [&](__m256i bytes, int c) GFX_AVX2 {
            const auto lanes = [&](__m256i words) GFX_AVX2 {
                return _mm256_srl_epi16(
                    _mm256_mullo_epi16(_mm256_add_epi16(words, offset16[c]), mul16), shift);
            };
            return _mm256_packus_epi16(lanes(_mm256_unpacklo_epi8(bytes, zero)),
                                       lanes(_mm256_unpackhi_epi8(bytes, zero)));
        };
        for (; n + 2 <= blocks; n += 2, row += 96) {
            const Planes2 q = Split2(row);
            const __m256i keep = MaskOf2(q, mask);
            Weave2(row, {_mm256_blendv_epi8(channel2(q.b, 0), q.b, keep),
                         _mm256_blendv_epi8(channel2(q.g, 1), q.g, keep),
                         _mm256_blendv_epi8(channel2(q.r, 2), q.r, keep)});
        }
    }
    for (; n < blocks; ++n, row += 48) {
        const Planes q = Split(row);
        const __m128i keep = MaskOf(q, mask);
        const Planes out{channel(q.b, 0), channel(q.g, 1), channel(q.r, 2)};
        if (_mm_testz_si128(keep, keep)) { // the usual block: nothing kept
            Weave(row, out);
            continue;
        }
        Weave(row, {_mm_blendv_epi8(out.b, q.b, keep), _mm_blendv_epi8(out.g, q.g, keep),
                    _mm_blendv_epi8(out.r, q.r, keep)});
    }
    return blocks;
}

#else
bool HasAvx2() {
    return false;
}
#endif

} // namespace

namespace {
// Sixteen-pixel blocks through the vector kernel where the processor has one, then the rest
// of the row pixel by pixel. The kernel returns how many blocks it did.
template <class Blocks, class Pixel>
void ForRow(std::uint8_t* row, std::int32_t width, Blocks blocks, Pixel pixel) {
    std::int32_t x = 0;
#ifdef GFX_ROWS_X86
    if (HasAvx2()) x = blocks(row, width / 16) * 16;
#else
    (void)blocks;
#endif
    for (; x < width; ++x)
        pixel(row + 3 * static_cast<std::ptrdiff_t>(x));
}
#ifdef GFX_ROWS_X86
#define GFX_KERNEL(call) [&](std::uint8_t* r, std::int32_t n) { return call; }
#else
#define GFX_KERNEL(call) 0
#endif
} // namespace

void Gray(std::uint8_t* row, std::int32_t width, Mask mask, bool standard) {
    ForRow(row, width, GFX_KERNEL(GrayAvx2(r, n, mask, standard)),
           [&](std::uint8_t* p) { GrayPixel(p, mask, standard); });
}

void Channel(std::uint8_t* row, std::int32_t width, int k) {
    ForRow(row, width, GFX_KERNEL(ChannelAvx2(r, n, k)),
           [&](std::uint8_t* p) { p[0] = p[1] = p[2] = p[k]; });
}

void Component(std::uint8_t* row, std::int32_t width, int code) {
    ForRow(row, width, GFX_KERNEL(ComponentAvx2(r, n, code)),
           [&](std::uint8_t* p) { ComponentPixel(p, code); });
}

void LightnessInto(const std::uint8_t* row, std::int32_t width, std::uint8_t* out) {
    std::int32_t x = 0;
#ifdef GFX_ROWS_X86
    if (HasAvx2()) x = LightnessAvx2(row, width / 16, out) * 16;
#endif
    for (; x < width; ++x) {
        const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
        out[x] = RoundToByte(RgbToHls(p[2], p[1], p[0]).l);
    }
}

void RgbToHsl(std::uint8_t* row, std::int32_t width) {
    ForRow(row, width, GFX_KERNEL(RgbToHslAvx2(r, n)), RgbToHslPixel);
}

void HslToRgb(std::uint8_t* row, std::int32_t width) {
    ForRow(row, width, GFX_KERNEL(HslToRgbAvx2(r, n)), HslToRgbPixel);
}

void FindAffineForm(ChannelTables& t, double divisor) {
    t.affine = false;
#ifdef GFX_ROWS_X86
    if (!(divisor >= 1.0)) return;
    std::uint64_t top = 0;
    for (std::uint32_t o : t.offset)
        top = std::max<std::uint64_t>(top, o + 255ull);
    // Products within 16 bits first (twice the lanes), then within 32.
    for (const std::uint64_t limit : {std::uint64_t{0xFFFF}, std::uint64_t{0xFFFFFFFF}}) {
        for (int shift = limit == 0xFFFF ? 15 : 31; shift >= 1; --shift) {
            const double scaled = std::ldexp(1.0, shift) / divisor;
            for (const double candidate : {std::ceil(scaled), std::floor(scaled)}) {
                const auto m = static_cast<std::uint64_t>(candidate);
                if (m == 0 || top * m > limit) continue;
                bool all = true;
                for (int c = 0; c < 3 && all; ++c)
                    for (int p = 0; p < 256 && all; ++p)
                        all = ((t.offset[c] + static_cast<std::uint64_t>(p)) * m >> shift) ==
                              t.table[c][p];
                if (all) {
                    t.multiplier = static_cast<std::uint32_t>(m);
                    t.shift = shift;
                    t.narrow = limit == 0xFFFF;
                    t.affine = true;
                    return;
                }
            }
        }
    }
#else
    (void)divisor;
#endif
}

void ApplyTables(std::uint8_t* row, std::int32_t width, Mask mask, const ChannelTables& tables) {
    if (!tables.affine) {
        for (std::int32_t x = 0; x < width; ++x)
            TablePixel(row + 3 * static_cast<std::ptrdiff_t>(x), mask, tables);
        return;
    }
    ForRow(row, width, GFX_KERNEL(AffineAvx2(r, n, mask, tables)),
           [&](std::uint8_t* p) { TablePixel(p, mask, tables); });
}

} // namespace tavelo::gfx::rows
