// Colour operations over the whole surface, and the two colour-model conversions.
//
// Each operation with a fast loop keeps its plain loop beside it: the plain one reads and
// writes every byte through the checked view in the order the operation is described; the
// fast one works on raw rows (every index stays inside the surface by construction) with
// precomputed tables. Both give the same bytes; ReferenceLoops() picks the plain one.
#include "gfx/Checked.h"
#include "gfx/ColorModel.h"
#include "gfx/PixelRows.h"
#include "gfx/ReferenceMode.h"
#include "gfx/clsGFX_2D.h"

#include "platform/automation/RuntimeError.h"

#include <array>
#include <cmath>
#include <cstring>

namespace tavelo::gfx {

using namespace color;

using platform::automation::ErrorNumber;
using platform::automation::Raise;

namespace {
// The plain loops' walk: every pixel, row by row from the bottom, its blue, green and red
// bytes reached through the checked view.
template <class F>
void EachPixel(const PixelView& view, std::int32_t width, std::int32_t height, F f) {
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            f(view(3 * x, y), view(3 * x + 1, y), view(3 * x + 2, y));
}
} // namespace

float clsGFX_2D::GFX2D_Max3(float a, float b, float c) noexcept {
    return Max3(a, b, c);
}
float clsGFX_2D::GFX2D_Min3(float a, float b, float c) noexcept {
    return Min3(a, b, c);
}

void clsGFX_2D::GFX2D_conv_cRGB_cHLS(std::int32_t r, std::int32_t G, std::int32_t b, float& H,
                                     float& s, float& l) {
    const Hls hls = RgbToHls(r, G, b);
    H = hls.h, s = hls.s, l = hls.l;
}

void clsGFX_2D::GFX2D_conv_cHLS_cRGB(float H, float s, float l, std::uint8_t& r, std::uint8_t& G,
                                     std::uint8_t& b) {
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
        EachPixel(m_Pixels, width, height, [&](std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
            r = tRed[r];
            g = tGreen[g];
            b = tBlue[b];
        });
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
            for (int k = 0; k < 48; ++k)
                row[i + k] ^= pattern[k];
        for (std::size_t k = 0; i < rowBytes; ++i, ++k)
            row[i] ^= pattern[k];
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
                for (std::int32_t k = 0; k < bpp; ++k)
                    m_Pixels(bpp * x + k, y) = pixel[k];
        return;
    }
    // One row is built pixel by pixel, every other row is a copy of it.
    const std::size_t rowBytes = static_cast<std::size_t>(bpp) * static_cast<std::size_t>(width);
    if (height < 1 || rowBytes == 0) return;
    std::uint8_t* first = Surface_Row(0);
    for (std::size_t i = 0; i < rowBytes; i += bpp)
        std::memcpy(first + i, pixel, bpp);
    for (std::int32_t y = 1; y < height; ++y)
        std::memcpy(Surface_Row(y), first, rowBytes);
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
        EachPixel(m_Pixels, width, height, [&](std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
            if (r == maskR && g == maskG && b == maskB) return;
            const double v = blnStdAverageCalc
                                 ? std::nearbyint((222.0 * r + 707.0 * g + 71.0 * b) / 1000.0)
                                 : MaxGray(r, g, b);
            b = g = r = static_cast<std::uint8_t>(v);
        });
        return;
    }
    for (std::int32_t y = 0; y < height; ++y)
        rows::Gray(Surface_Row(y), width, {maskB, maskG, maskR}, blnStdAverageCalc);
}

void clsGFX_2D::Color_Replace(std::int32_t lngOriginal, std::int32_t lngReplace) {
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            if (Draw_ReadPixel(x, y) == lngOriginal) Draw_Pixel(x, y, lngReplace);
}

void clsGFX_2D::Color_FadeTo(std::int32_t lngMaskColor, std::int32_t lngFadeTo,
                             double dblFadeWeight) {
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
    rows::ChannelTables tables;
    auto& table = tables.table;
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
        EachPixel(m_Pixels, width, height, [&](std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
            if (b == maskB && g == maskG && r == maskR) return;
            b = static_cast<std::uint8_t>(std::floor((b + target[0]) / divisor));
            g = static_cast<std::uint8_t>(std::floor((g + target[1]) / divisor));
            r = static_cast<std::uint8_t>(std::floor((r + target[2]) / divisor));
        });
        return;
    }
    // The targets are whole numbers; when they are small enough the tables have an exact
    // fixed-point form that the vector loop computes.
    if (!anyFailure && target[0] >= 0 && target[1] >= 0 && target[2] >= 0 &&
        target[0] < 2147483648.0 && target[1] < 2147483648.0 && target[2] < 2147483648.0) {
        for (int c = 0; c < 3; ++c)
            tables.offset[c] = static_cast<std::uint32_t>(target[c]);
        rows::FindAffineForm(tables, divisor);
    }
    for (std::int32_t y = 0; y < height; ++y)
        rows::ApplyTables(Surface_Row(y), width, {maskB, maskG, maskR}, tables);
}

void clsGFX_2D::Color_Colourise(std::uint8_t bytHue, std::uint8_t bytSaturation) {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_Colourise is only for 24bit depth images");
        return;
    }
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    EachPixel(m_Pixels, width, height, [&](std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
        float H, S, L;
        GFX2D_conv_cRGB_cHLS(r, g, b, H, S, L);
        GFX2D_conv_cHLS_cRGB(bytHue, bytSaturation, L, r, g, b);
    });
}

void clsGFX_2D::Color_ChannelComponent(std::int32_t lngChannel) {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_ChannelComponent is only for 24bit depth images");
        return;
    }
    if (lngChannel != 0 && lngChannel != 1 && lngChannel != 2 && lngChannel != 4 &&
        lngChannel != 8 && lngChannel != 16)
        return;
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (lngChannel <= 2) {
        const std::int32_t k = 2 - lngChannel; // red is byte 2, blue byte 0
        if (ReferenceLoops()) {
            EachPixel(m_Pixels, width, height,
                      [&](std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
                          const std::uint8_t v = k == 0 ? b : (k == 1 ? g : r);
                          b = g = r = v;
                      });
            return;
        }
        for (std::int32_t y = 0; y < height; ++y)
            rows::Channel(Surface_Row(y), width, k);
        return;
    }
    if (ReferenceLoops()) {
        EachPixel(m_Pixels, width, height, [&](std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
            float H, s, l;
            GFX2D_conv_cRGB_cHLS(r, g, b, H, s, l);
            b = g = r = RoundToByte(lngChannel == 4 ? H : (lngChannel == 8 ? s : l));
        });
        return;
    }
    for (std::int32_t y = 0; y < height; ++y)
        rows::Component(Surface_Row(y), width, lngChannel);
}

void clsGFX_2D::Color_ConvertRGBToHSL() {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_ConvertRGBToHSL is only for 24bit depth images");
        return;
    }
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (ReferenceLoops()) {
        EachPixel(m_Pixels, width, height, [&](std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
            float H, s, l;
            GFX2D_conv_cRGB_cHLS(r, g, b, H, s, l);
            r = RoundToByte(H), g = RoundToByte(s), b = RoundToByte(l);
        });
        return;
    }
    for (std::int32_t y = 0; y < height; ++y)
        rows::RgbToHsl(Surface_Row(y), width);
}

void clsGFX_2D::Color_ConvertHSLToRGB() {
    if (m_BytesPerPixel != 3) {
        Error_Set("Color_ConvertHSLToRGB is only for 24bit depth images");
        return;
    }
    SessionBracket session(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (ReferenceLoops()) {
        EachPixel(m_Pixels, width, height, [&](std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
            GFX2D_conv_cHLS_cRGB(r, g, b, r, g, b);
        });
        return;
    }
    for (std::int32_t y = 0; y < height; ++y)
        rows::HslToRgb(Surface_Row(y), width);
}

} // namespace tavelo::gfx
