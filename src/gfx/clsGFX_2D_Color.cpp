// Colour operations over the whole surface, and the two colour-model conversions.
//
// Each operation with a fast loop keeps its plain loop beside it: the plain one reads and
// writes every byte through the checked view in the order the operation is described; the
// fast one works on raw rows (every index stays inside the surface by construction) with
// precomputed tables. Both give the same bytes; ReferenceLoops() picks the plain one.
#include "gfx/Checked.h"
#include "gfx/ReferenceMode.h"
#include "gfx/clsGFX_2D.h"

#include "platform/automation/RuntimeError.h"

#include <array>
#include <cmath>
#include <cstring>

namespace tavelo::gfx {

using platform::automation::ErrorNumber;
using platform::automation::Raise;

namespace {

// ---- the conversions, single precision at every step ----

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
inline std::uint8_t RoundToByte(float v) { return static_cast<std::uint8_t>(std::nearbyint(v)); }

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

} // namespace

float clsGFX_2D::GFX2D_Max3(float a, float b, float c) noexcept { return Max3(a, b, c); }
float clsGFX_2D::GFX2D_Min3(float a, float b, float c) noexcept { return Min3(a, b, c); }

void clsGFX_2D::GFX2D_conv_cRGB_cHLS(std::int32_t r, std::int32_t G, std::int32_t b, float& H, float& s, float& l) {
    const Hls hls = RgbToHls(r, G, b);
    H = hls.h, s = hls.s, l = hls.l;
}

void clsGFX_2D::GFX2D_conv_cHLS_cRGB(float H, float s, float l, std::uint8_t& r, std::uint8_t& G, std::uint8_t& b) {
    const Rgb rgb = HlsToRgb(H, s, l);
    r = rgb.r, G = rgb.g, b = rgb.b;
}

void clsGFX_2D::Color_Invert(bool blnRed, bool blnGreen, bool blnBlue) {
    if (!blnRed && !blnGreen && !blnBlue) {
        Error_Set("Nothing to do");
        return;
    }
    if (m_BytesPerPixel != 3) {
        Error_Set("Only for 24 bits image");
        return;
    }
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (ReferenceLoops()) {
        std::array<std::uint8_t, 256> tRed, tGreen, tBlue;
        for (int v = 0; v < 256; ++v) {
            tRed[v] = static_cast<std::uint8_t>(blnRed ? 255 - v : v);
            tGreen[v] = static_cast<std::uint8_t>(blnGreen ? 255 - v : v);
            tBlue[v] = static_cast<std::uint8_t>(blnBlue ? 255 - v : v);
        }
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                m_Pixels(3 * x + 2, y) = tRed[m_Pixels(3 * x + 2, y)];
                m_Pixels(3 * x + 1, y) = tGreen[m_Pixels(3 * x + 1, y)];
                m_Pixels(3 * x, y) = tBlue[m_Pixels(3 * x, y)];
            }
        return;
    }
    // 255 - v is v xor 255: one xor pattern, repeating every pixel, covers the chosen channels.
    // It is laid out over 48 bytes (16 pixels) so the inner loop works on whole words.
    std::uint8_t pattern[48];
    for (int i = 0; i < 48; i += 3) {
        pattern[i] = blnBlue ? 255 : 0;
        pattern[i + 1] = blnGreen ? 255 : 0;
        pattern[i + 2] = blnRed ? 255 : 0;
    }
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = Surface_Row(y);
        std::size_t i = 0;
        for (; i + 48 <= rowBytes; i += 48)
            for (int k = 0; k < 48; ++k) row[i + k] ^= pattern[k];
        for (std::size_t k = 0; i < rowBytes; ++i, ++k) row[i] ^= pattern[k];
    }
}

void clsGFX_2D::Color_Fill(std::int32_t lngColor) {
    const std::int32_t bpp = m_BytesPerPixel;
    if (bpp < 1 || bpp > 3) return;
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    std::uint8_t red, green, blue;
    GFX2D_SplitColor(lngColor, red, green, blue);
    const std::uint8_t pixel[3] = {
        bpp == 3 ? blue : (bpp == 2 ? green : red),
        bpp == 3 ? green : red,
        red,
    };
    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                for (std::int32_t k = 0; k < bpp; ++k) m_Pixels(bpp * x + k, y) = pixel[k];
        return;
    }
    // One row is built pixel by pixel, every other row is a copy of it.
    const std::size_t rowBytes = static_cast<std::size_t>(bpp) * static_cast<std::size_t>(width);
    if (height < 1 || rowBytes == 0) return;
    std::uint8_t* first = Surface_Row(0);
    for (std::size_t i = 0; i < rowBytes; i += bpp) std::memcpy(first + i, pixel, bpp);
    for (std::int32_t y = 1; y < height; ++y) std::memcpy(Surface_Row(y), first, rowBytes);
}

void clsGFX_2D::Color_Gray(std::int32_t lngMaskColor, bool blnStdAverageCalc) {
    if (m_BytesPerPixel != 3) {
        Error_Set("Draw_ReadPixelB is only for 24bit depth images");
        return;
    }
    SessionBracket session(*this);
    std::uint8_t maskR, maskG, maskB;
    GFX2D_SplitColor(lngMaskColor, maskR, maskG, maskB);
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t b = m_Pixels(3 * x, y), g = m_Pixels(3 * x + 1, y), r = m_Pixels(3 * x + 2, y);
                if (r == maskR && g == maskG && b == maskB) continue;
                double v;
                if (blnStdAverageCalc)
                    v = std::nearbyint((222.0 * r + 707.0 * g + 71.0 * b) / 1000.0);
                else
                    v = MaxGray(r, g, b);
                m_Pixels(3 * x, y) = m_Pixels(3 * x + 1, y) = m_Pixels(3 * x + 2, y) = static_cast<std::uint8_t>(v);
            }
        return;
    }
    const std::uint32_t mask = maskB | (maskG << 8) | (static_cast<std::uint32_t>(maskR) << 16);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = Surface_Row(y);
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const std::uint32_t b = p[0], g = p[1], r = p[2];
            if ((b | (g << 8) | (r << 16)) == mask) continue;
            const std::uint8_t v = blnStdAverageCalc ? WeightedGray(r, g, b)
                                                     : MaxGray(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                               static_cast<std::uint8_t>(b));
            p[0] = p[1] = p[2] = v;
        }
    }
}

void clsGFX_2D::Color_Replace(std::int32_t lngOriginal, std::int32_t lngReplace) {
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            if (Draw_ReadPixel(x, y) == lngOriginal) Draw_Pixel(x, y, lngReplace);
}

void clsGFX_2D::Color_FadeTo(std::int32_t lngMaskColor, std::int32_t lngFadeTo, double dblFadeWeight) {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_FadeTo is only for 24bit depth images");
        return;
    }
    std::uint8_t toR, toG, toB, maskR, maskG, maskB;
    GFX2D_SplitColor(lngFadeTo, toR, toG, toB);
    GFX2D_SplitColor(lngMaskColor, maskR, maskG, maskB);
    // Channel order in memory: blue, green, red.
    const double target[3] = {std::floor(toB * dblFadeWeight), std::floor(toG * dblFadeWeight),
                              std::floor(toR * dblFadeWeight)};
    const double divisor = dblFadeWeight + 1.0;
    const std::uint8_t mask[3] = {maskB, maskG, maskR};

    // Every new channel value depends on the old one alone: one table per channel. A weight
    // that callers never pass (negative, NaN) can give a division by zero or a value outside a
    // byte; such entries are marked, and the first pixel that would meet one raises the
    // runtime's error before anything is written.
    std::uint8_t table[3][256];
    int failure[3][256] = {};
    bool anyFailure = false;
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 256; ++p) {
            table[c][p] = 0;
            if (divisor == 0.0) {
                failure[c][p] = static_cast<int>(ErrorNumber::DivisionByZero);
            } else {
                const double v = std::floor((p + target[c]) / divisor);
                if (v >= 0.0 && v <= 255.0)
                    table[c][p] = static_cast<std::uint8_t>(v);
                else
                    failure[c][p] = static_cast<int>(ErrorNumber::Overflow);
            }
            anyFailure = anyFailure || failure[c][p] != 0;
        }

    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    const auto masked = [&](const std::uint8_t* px) {
        return px[0] == mask[0] && px[1] == mask[1] && px[2] == mask[2];
    };
    if (anyFailure) {
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* p = Surface_Row(y);
            for (std::int32_t x = 0; x < width; ++x, p += 3) {
                if (masked(p)) continue;
                for (int c = 0; c < 3; ++c)
                    if (failure[c][p[c]]) Raise(static_cast<ErrorNumber>(failure[c][p[c]]));
            }
        }
    }
    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t b = m_Pixels(3 * x, y), g = m_Pixels(3 * x + 1, y), r = m_Pixels(3 * x + 2, y);
                if (b == maskB && g == maskG && r == maskR) continue;
                m_Pixels(3 * x, y) = static_cast<std::uint8_t>(std::floor((b + target[0]) / divisor));
                m_Pixels(3 * x + 1, y) = static_cast<std::uint8_t>(std::floor((g + target[1]) / divisor));
                m_Pixels(3 * x + 2, y) = static_cast<std::uint8_t>(std::floor((r + target[2]) / divisor));
            }
        return;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = Surface_Row(y);
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            if (masked(p)) continue;
            p[0] = table[0][p[0]];
            p[1] = table[1][p[1]];
            p[2] = table[2][p[2]];
        }
    }
}

void clsGFX_2D::Color_Colourise(std::uint8_t bytHue, std::uint8_t bytSaturation) {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_Colourise is only for 24bit depth images");
        return;
    }
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = Surface_Row(y);
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const Hls hls = RgbToHls(p[2], p[1], p[0]);
            const Rgb rgb = HlsToRgb(bytHue, bytSaturation, hls.l);
            p[0] = rgb.b, p[1] = rgb.g, p[2] = rgb.r;
        }
    }
}

void clsGFX_2D::Color_ChannelComponent(std::int32_t lngChannel) {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_ChannelComponent is only for 24bit depth images");
        return;
    }
    if (lngChannel != 0 && lngChannel != 1 && lngChannel != 2 && lngChannel != 4 && lngChannel != 8 &&
        lngChannel != 16)
        return;
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (lngChannel <= 2) {
        const std::int32_t k = 2 - lngChannel; // red is byte 2, blue byte 0
        if (ReferenceLoops()) {
            for (std::int32_t y = 0; y < height; ++y)
                for (std::int32_t x = 0; x < width; ++x) {
                    const std::uint8_t v = m_Pixels(3 * x + k, y);
                    m_Pixels(3 * x, y) = m_Pixels(3 * x + 1, y) = m_Pixels(3 * x + 2, y) = v;
                }
            return;
        }
        for (std::int32_t y = 0; y < height; ++y) {
            std::uint8_t* p = Surface_Row(y);
            for (std::int32_t x = 0; x < width; ++x, p += 3) {
                const std::uint8_t v = p[k];
                p[0] = v, p[1] = v, p[2] = v;
            }
        }
        return;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = Surface_Row(y);
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const Hls hls = RgbToHls(p[2], p[1], p[0]);
            const float component = lngChannel == 4 ? hls.h : (lngChannel == 8 ? hls.s : hls.l);
            p[0] = p[1] = p[2] = RoundToByte(component);
        }
    }
}

void clsGFX_2D::Color_ConvertRGBToHSL() {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_ConvertRGBToHSL is only for 24bit depth images");
        return;
    }
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                float H, s, l;
                GFX2D_conv_cRGB_cHLS(m_Pixels(3 * x + 2, y), m_Pixels(3 * x + 1, y), m_Pixels(3 * x, y), H, s, l);
                m_Pixels(3 * x + 2, y) = RoundToByte(H);
                m_Pixels(3 * x + 1, y) = RoundToByte(s);
                m_Pixels(3 * x, y) = RoundToByte(l);
            }
        return;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = Surface_Row(y);
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const Hls hls = RgbToHls(p[2], p[1], p[0]);
            p[2] = RoundToByte(hls.h), p[1] = RoundToByte(hls.s), p[0] = RoundToByte(hls.l);
        }
    }
}

void clsGFX_2D::Color_ConvertHSLToRGB() {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_ConvertHSLToRGB is only for 24bit depth images");
        return;
    }
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                std::uint8_t r, g, b;
                GFX2D_conv_cHLS_cRGB(m_Pixels(3 * x + 2, y), m_Pixels(3 * x + 1, y), m_Pixels(3 * x, y), r, g, b);
                m_Pixels(3 * x + 2, y) = r;
                m_Pixels(3 * x + 1, y) = g;
                m_Pixels(3 * x, y) = b;
            }
        return;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = Surface_Row(y);
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const Rgb rgb = HlsToRgb(p[2], p[1], p[0]);
            p[0] = rgb.b, p[1] = rgb.g, p[2] = rgb.r;
        }
    }
}

} // namespace tavelo::gfx
