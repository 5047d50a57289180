#pragma once
// The per-pixel colour rules shared by the colour operations' loops: the single-precision
// conversions between red-green-blue and hue-saturation-lightness (lightness is a weighted
// luma), and the standard grey. Every intermediate value is a float, as stored.
#include "gfx/Checked.h"

#include <cmath>
#include <cstdint>

namespace tavelo::gfx::color {

inline float Max3(float a, float b, float c) {
    float m = a;
    if (b > m) m = b;
    if (c > m) m = c;
    return m;
}
inline float Min3(float a, float b, float c) {
    float m = a;
    if (b < m) m = b;
    if (c < m) m = c;
    return m;
}

struct Hls {
    float h, s, l;
};

inline Hls RgbToHls(std::int32_t r, std::int32_t g, std::int32_t b) {
    const float rf = static_cast<float>(r) / 255.0f;
    const float gf = static_cast<float>(g) / 255.0f;
    const float bf = static_cast<float>(b) / 255.0f;
    const float max = Max3(rf, gf, bf);
    const float min = Min3(rf, gf, bf);
    const float lum = gf * 0.59f + rf * 0.3f + bf * 0.11f;
    float sat = 0.0f, hue = 0.0f;
    if (max != min) {
        sat = lum <= 0.5f ? (max - min) / (max + min) : (max - min) / (2.0f - max - min);
        const float delta = max - min;
        if (rf == max)
            hue = (gf - bf) / delta;
        else if (gf == max)
            hue = (bf - rf) / delta + 2.0f;
        else if (bf == max)
            hue = (rf - gf) / delta + 4.0f;
    }
    if (hue < 0.0f) hue = hue + 6.0f;
    Hls out{hue / 6.0f * 255.0f, sat * 255.0f, lum * 255.0f};
    if (out.h > 255.0f) out.h = 255.0f;
    if (out.s > 255.0f) out.s = 255.0f;
    if (out.l > 255.0f) out.l = 255.0f;
    return out;
}

// Int(v) held in a byte; outside 0..255 (or NaN) is the runtime's overflow.
inline std::uint8_t IntToByte(float v) {
    const float f = std::floor(v);
    if (!(f >= 0.0f && f <= 255.0f)) checked::Overflow();
    return static_cast<std::uint8_t>(f);
}

struct Rgb {
    std::uint8_t r, g, b;
};

inline Rgb HlsToRgb(float H, float s, float l) {
    const float h6 = H * 6.0f / 255.0f;
    const float sf = s / 255.0f;
    const float lf = l / 255.0f;
    float rf, gf, bf;
    if (sf == 0.0f) {
        rf = gf = bf = lf;
    } else {
        const float m1 = lf <= 0.5f ? (1.0f - sf) * lf : lf - (1.0f - lf) * sf;
        const float m2 = lf + lf - m1;
        const float d = m2 - m1;
        if (h6 < 1.0f) {
            rf = m2, gf = d * h6 + m1, bf = m1;
        } else if (h6 < 2.0f) {
            rf = m1 - d * (h6 - 2.0f), gf = m2, bf = m1;
        } else if (h6 < 3.0f) {
            rf = m1, gf = m2, bf = d * (h6 - 2.0f) + m1;
        } else if (h6 < 4.0f) {
            rf = m1, gf = m1 - d * (h6 - 4.0f), bf = m2;
        } else if (h6 < 5.0f) {
            rf = d * (h6 - 4.0f) + m1, gf = m1, bf = m2;
        } else {
            rf = m2, gf = m1, bf = m1 - d * (h6 - 6.0f);
        }
    }
    return {IntToByte(rf * 255.0f), IntToByte(gf * 255.0f), IntToByte(bf * 255.0f)};
}

// A component rounded to a byte, halves to even (components lie in 0..255).
inline std::uint8_t RoundToByte(float v) {
    return static_cast<std::uint8_t>(std::nearbyint(v));
}

// Grey of the standard weights: (222 r + 707 g + 71 b) / 1000, halves to even, in integers.
inline std::uint8_t WeightedGray(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    const std::uint32_t q = 222 * r + 707 * g + 71 * b;
    std::uint32_t v = q / 1000;
    const std::uint32_t rest = q - v * 1000;
    if (rest > 500 || (rest == 500 && (v & 1))) ++v;
    return static_cast<std::uint8_t>(v);
}
inline std::uint8_t MaxGray(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t v = r;
    if (g > v) v = g;
    if (b > v) v = b;
    return v;
}

} // namespace tavelo::gfx::color
