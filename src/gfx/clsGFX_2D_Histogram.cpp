// Histograms, equalisation and the two halftones. Each operation keeps its plain loop, which
// walks the checked pixel view exactly as the steps read, beside a fast loop over raw rows
// that gives the same bytes; ReferenceLoops() picks the plain one.
#include "gfx/Checked.h"
#include "gfx/PixelRows.h"
#include "gfx/ReferenceMode.h"
#include "gfx/clsGFX_2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tavelo::gfx {

namespace {

using platform::automation::ErrorNumber;
using platform::automation::Raise;

constexpr std::size_t kLevels = 256;

// The ordered-dither thresholds, [y mod 3][x mod 3] with y counted from the bottom row.
constexpr std::uint8_t kDither[3][3] = {{5, 2, 7}, {1, 0, 3}, {6, 8, 4}};

void RequireLevels(std::span<std::int32_t> histogram) {
    if (histogram.size() < kLevels)
        Raise(ErrorNumber::SubscriptOutOfRange, "a histogram array needs the entries 0 to 255");
}

void Count(std::span<std::int32_t> histogram, float component) {
    const float index = std::nearbyint(component);
    if (!(index >= 0.0f && index < static_cast<float>(kLevels)))
        Raise(ErrorNumber::SubscriptOutOfRange);
    ++histogram[static_cast<std::size_t>(index)];
}

// Dither level of a channel value: value * 9 / 255, rounded half to even (0 to 9).
std::int32_t DitherLevel(std::int32_t value) {
    return checked::RoundToInt32(static_cast<double>(value) * 9.0 / 255.0);
}

// Error diffusion of one channel value: the pure value it becomes and the error it spreads.
struct Diffused {
    std::uint8_t value;
    std::int32_t error;
};
Diffused Diffuse(std::int32_t value) {
    if (value < 128) return {0, checked::RoundToInt32(static_cast<double>(value) / 16.0)};
    return {255, checked::RoundToInt32(static_cast<double>(value - 255) / 16.0)};
}

#if defined(__x86_64__) || defined(__i386__)
#define TAVELO_HALFTONE_BLOCKS 1
#define TAVELO_AVX2 __attribute__((target("avx2")))

// Transposes a 16 x 16 byte block: four rounds of interleaving row i with row i + 8.
inline void Transpose16(__m128i (&v)[16]) {
    for (int round = 0; round < 4; ++round) {
        __m128i o[16];
        for (int i = 0; i < 8; ++i) {
            o[2 * i] = _mm_unpacklo_epi8(v[i], v[i + 8]);
            o[2 * i + 1] = _mm_unpackhi_epi8(v[i], v[i + 8]);
        }
        for (int i = 0; i < 16; ++i)
            v[i] = o[i];
    }
}

// Sixteen rows of `columns` bytes (a multiple of 16), `from` apart, into a column-major
// buffer: byte j of row i to column[j * step + i].
inline void TransposeRows(const std::uint8_t* from, std::ptrdiff_t apart, std::uint8_t* column,
                          std::ptrdiff_t step, std::int32_t columns) {
    for (std::int32_t j0 = 0; j0 < columns; j0 += 16) {
        __m128i v[16];
        for (int i = 0; i < 16; ++i)
            v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * apart + j0));
        Transpose16(v);
        for (int k = 0; k < 16; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(column + (j0 + k) * step), v[k]);
    }
}

// The way back: every byte of the column-major buffer into all three bytes of its pixel.
TAVELO_AVX2 void ScatterToPixels(std::uint8_t* base, std::ptrdiff_t stride,
                                 const std::uint8_t* column, std::ptrdiff_t step,
                                 std::int32_t columns, std::int32_t rows) {
    const __m128i r0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i r1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i r2 =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    for (std::int32_t y0 = 0; y0 < rows; y0 += 16)
        for (std::int32_t j0 = 0; j0 < columns; j0 += 16) {
            __m128i v[16];
            for (int k = 0; k < 16; ++k)
                v[k] = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(column + (j0 + k) * step + y0));
            Transpose16(v);
            for (int i = 0; i < 16; ++i) {
                auto* p = reinterpret_cast<__m128i*>(base + (y0 + i) * stride + j0 * 3);
                _mm_storeu_si128(p, _mm_shuffle_epi8(v[i], r0));
                _mm_storeu_si128(p + 1, _mm_shuffle_epi8(v[i], r1));
                _mm_storeu_si128(p + 2, _mm_shuffle_epi8(v[i], r2));
            }
        }
}
#undef TAVELO_AVX2
#endif

// Mono error diffusion: the lightness that Color_ChannelComponent(16) would write to all
// three channels, then one channel walked and its result written to all three, since equal
// channels go the same way. The lightness of a strip of columns goes straight into a
// column-major byte buffer, never through the surface (a guard row at each end and a spare
// column take the spreads that fall outside); every stored sum is clamped to a byte, as in
// the surface, so bytes are enough. The walk's chain from one pixel to the next is one table
// load: the table gives the pure value, the error and the table row of the next step for
// every sum the chain can reach (a byte plus at most seven times an error of at most 8 either
// way). False, touching nothing, when the buffer would outgrow what is sensible for a very
// tall surface.
bool DiffuseLightness(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                      std::int32_t height) {
    constexpr std::int32_t kStrip = 256, kReach = 7 * 8;
    const std::ptrdiff_t column = static_cast<std::ptrdiff_t>(height) + 2;
    const std::int32_t columns = std::min(kStrip, width) + 1;
    if (column * columns > std::ptrdiff_t{64} << 20) return false;
    // Each entry of the table points at the row of the table the next step reads: the one
    // shifted by the 7 e this step carries, so the chain is one eight-byte load after
    // another. The pure value and the error sit in a table beside it, off the chain.
    struct Link {
        const Link* next;
    };
    struct Result {
        std::int8_t error;
        std::uint8_t pure;
    };
    std::array<Link, 256 + 2 * kReach> links{};
    std::array<Result, 256 + 2 * kReach> results{};
    Link* const link0 = links.data() + kReach;
    for (std::int32_t s = -kReach; s < 256 + kReach; ++s) {
        const Diffused r = Diffuse(std::clamp(s, 0, 255));
        link0[s].next = link0 + 7 * r.error;
        results[static_cast<std::size_t>(s + kReach)] = {static_cast<std::int8_t>(r.error),
                                                         r.value};
    }
    const auto clampByte = [](std::int32_t v) {
        return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(column * columns));
    constexpr std::int32_t kLightRow = (kStrip + 1 + 15) / 16 * 16;
    std::vector<std::uint8_t> light(16 * kLightRow), carried(static_cast<std::size_t>(height));
    // The errors of the column just walked, a zero at each end for the steps outside.
    std::vector<std::int16_t> errors(static_cast<std::size_t>(column));
    for (std::int32_t x0 = 0; x0 < width; x0 += kStrip) {
        const std::int32_t loaded = std::min(kStrip + 1, width - x0);
        const std::int32_t walked = x0 + kStrip >= width ? loaded : kStrip;
        // The lightness of sixteen rows at a time, moved into the strip in 16 x 16 block
        // transposes. The first column of a strip after the first is the spare column of the
        // one before, which already holds the spreads it received.
        for (std::int32_t y0 = 0; y0 < height; y0 += 16) {
            const std::int32_t count = std::min(16, height - y0);
            for (std::int32_t i = 0; i < count; ++i) {
#if defined(__SSE2__)
                // The rows are far apart: ask for the next group's while this one is worked.
                if (y0 + 16 + i < height) {
                    const std::uint8_t* ahead = base + (y0 + 16 + i) * stride + x0 * 3;
                    for (std::int32_t b = 0; b < loaded * 3; b += 64)
                        _mm_prefetch(reinterpret_cast<const char*>(ahead + b), _MM_HINT_T0);
                }
#endif
                rows::LightnessInto(base + (y0 + i) * stride + x0 * 3, loaded,
                                    light.data() + i * kLightRow);
            }
            std::int32_t from = 0;
#if defined(__SSE2__)
            if (count == 16) {
                from = loaded / 16 * 16;
                TransposeRows(light.data(), kLightRow, strip.data() + y0 + 1, column, from);
            }
#endif
            for (std::int32_t i = 0; i < count; ++i)
                for (std::int32_t j = from; j < loaded; ++j)
                    strip[static_cast<std::size_t>(j * column + y0 + i + 1)] =
                        light[static_cast<std::size_t>(i * kLightRow + j)];
        }
        if (x0 > 0) std::memcpy(strip.data() + 1, carried.data(), carried.size());
        for (std::int32_t j = 0; j < walked; ++j) {
            const bool upward = (x0 + j) % 2 == 0;
            const std::ptrdiff_t d = upward ? 1 : -1;
            std::uint8_t* p = strip.data() + j * column + (upward ? 1 : height);
            std::int16_t* e = errors.data() + (upward ? 1 : height);
            const Link* row = link0;
            for (std::int32_t n = 0; n < height; ++n, p += d, e += d) {
                const std::uint8_t v = *p;
                const Result r = results[static_cast<std::size_t>(row - links.data()) + v];
                row = row[v].next;
                *p = r.pure;
                *e = r.error;
            }
            // The pixel of the next column beside a step receives 1 e of the step before,
            // 5 e of its own and 3 e of the step after, each sum clamped. Those no longer
            // wait on the walk, so the whole column takes them at once.
            std::uint8_t* q = strip.data() + (j + 1) * column + 1;
            const std::int16_t* before = errors.data() + 1 - d;
            const std::int16_t* beside = errors.data() + 1;
            const std::int16_t* after = errors.data() + 1 + d;
            std::int32_t y = 0;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
            const __m128i five = _mm_set1_epi16(5), three = _mm_set1_epi16(3);
            const auto clamp = [&](__m128i v) {
                return _mm_min_epi16(_mm_max_epi16(v, zero), full);
            };
            const auto load = [](const std::int16_t* at) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            };
            for (; y + 8 <= height; y += 8) {
                const __m128i m = _mm_unpacklo_epi8(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + y)), zero);
                const __m128i s1 = clamp(_mm_add_epi16(m, load(before + y)));
                const __m128i s2 =
                    clamp(_mm_add_epi16(s1, _mm_mullo_epi16(load(beside + y), five)));
                const __m128i s3 =
                    clamp(_mm_add_epi16(s2, _mm_mullo_epi16(load(after + y), three)));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(q + y), _mm_packus_epi16(s3, s3));
            }
#endif
            for (; y < height; ++y)
                q[y] = clampByte(clampByte(clampByte(q[y] + before[y]) + 5 * beside[y]) +
                                 3 * after[y]);
        }
        if (walked < loaded)
            std::memcpy(carried.data(), strip.data() + walked * column + 1, carried.size());
        std::int32_t blockColumns = 0, blockRows = 0;
#if defined(TAVELO_HALFTONE_BLOCKS)
        if (WideVectors()) {
            blockColumns = walked / 16 * 16, blockRows = height / 16 * 16;
            ScatterToPixels(base + x0 * 3, stride, strip.data() + 1, column, blockColumns,
                            blockRows);
        }
#endif
        for (std::int32_t y = 0; y < height; ++y) {
            const std::int32_t from = y < blockRows ? blockColumns : 0;
            std::uint8_t* p = base + y * stride + (x0 + from) * 3;
            const std::uint8_t* q = strip.data() + from * column + y + 1;
            for (std::int32_t j = from; j < walked; ++j, p += 3, q += column)
                p[0] = p[1] = p[2] = *q;
        }
    }
    return true;
}

} // namespace

std::int32_t clsGFX_2D::Color_GetIstogram(std::int32_t lngChannel,
                                          std::span<std::int32_t> lngIstogram1,
                                          std::span<std::int32_t> lngIstogram2,
                                          std::span<std::int32_t> lngIstogram3) {
    RequireLevels(lngIstogram1);
    RequireLevels(lngIstogram2);
    RequireLevels(lngIstogram3);
    std::fill_n(lngIstogram1.begin(), kLevels, 0);
    std::fill_n(lngIstogram2.begin(), kLevels, 0);
    std::fill_n(lngIstogram3.begin(), kLevels, 0);
    if (!Is24Bit()) {
        Error_Set("Color_GetIstogram is only for 24bit depth images");
        return 0;
    }
    SessionBracket bracket(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    const bool green = (lngChannel & 1) != 0, blue = (lngChannel & 2) != 0;
    const bool components = (lngChannel & (4 | 8 | 16)) != 0;

    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                ++lngIstogram1[m_Pixels(x * 3 + 2, y)];
        if (green)
            for (std::int32_t y = 0; y < height; ++y)
                for (std::int32_t x = 0; x < width; ++x)
                    ++lngIstogram2[m_Pixels(x * 3 + 1, y)];
        if (blue)
            for (std::int32_t y = 0; y < height; ++y)
                for (std::int32_t x = 0; x < width; ++x)
                    ++lngIstogram3[m_Pixels(x * 3, y)];
    } else {
        // Four partial tables per channel, so that runs of equal values do not wait on
        // their own increments.
        std::vector<std::uint32_t> parts(3 * 4 * kLevels, 0);
        std::uint32_t* red = parts.data();
        std::uint32_t* grn = red + 4 * kLevels;
        std::uint32_t* blu = grn + 4 * kLevels;
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = Surface_Row(y);
            std::int32_t x = 0;
            if (!green && !blue) {
                for (; x + 4 <= width; x += 4, row += 12) {
                    ++red[row[2]];
                    ++red[kLevels + row[5]];
                    ++red[2 * kLevels + row[8]];
                    ++red[3 * kLevels + row[11]];
                }
                for (; x < width; ++x, row += 3)
                    ++red[row[2]];
            } else {
                for (; x + 2 <= width; x += 2, row += 6) {
                    ++red[row[2]];
                    ++red[kLevels + row[5]];
                    ++grn[row[1]];
                    ++grn[kLevels + row[4]];
                    ++blu[row[0]];
                    ++blu[kLevels + row[3]];
                }
                for (; x < width; ++x, row += 3) {
                    ++red[row[2]];
                    ++grn[row[1]];
                    ++blu[row[0]];
                }
            }
        }
        for (std::size_t v = 0; v < kLevels; ++v) {
            auto sum = [&](const std::uint32_t* t) {
                return static_cast<std::int32_t>(t[v] + t[kLevels + v] + t[2 * kLevels + v] +
                                                 t[3 * kLevels + v]);
            };
            lngIstogram1[v] = sum(red);
            if (green) lngIstogram2[v] = sum(grn);
            if (blue) lngIstogram3[v] = sum(blu);
        }
    }

    if (components) {
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                float h = 0, s = 0, l = 0;
                GFX2D_conv_cRGB_cHLS(m_Pixels(x * 3 + 2, y), m_Pixels(x * 3 + 1, y),
                                     m_Pixels(x * 3, y), h, s, l);
                if (lngChannel & 4) Count(lngIstogram1, h);
                if (lngChannel & 8) Count(lngIstogram2, s);
                if (lngChannel & 16) Count(lngIstogram3, l);
            }
        }
    }

    std::int32_t largest = 0;
    for (std::size_t v = 0; v < kLevels; ++v)
        largest = std::max({largest, lngIstogram1[v], lngIstogram2[v], lngIstogram3[v]});
    return largest;
}

std::int32_t clsGFX_2D::Color_EqualizeIstogram(std::int32_t lngChannel) {
    if (!Is24Bit()) {
        Error_Set("Color_EqualizeIstogram is only for 24bit depth images");
        return 0;
    }
    // The byte within the pixel (blue 0, green 1, red 2) and whether it holds an HSL component.
    std::int32_t byte = 0;
    bool hsl = false;
    switch (lngChannel) {
    case 0:
        byte = 2;
        break;
    case 1:
        byte = 1;
        break;
    case 2:
        byte = 0;
        break;
    case 4:
        byte = 2, hsl = true;
        break;
    case 8:
        byte = 1, hsl = true;
        break;
    case 16:
        byte = 0, hsl = true;
        break;
    default:
        return 0;
    }
    SessionBracket bracket(*this);
    if (hsl) Color_ConvertRGBToHSL();

    const std::int32_t width = Get_Width(), height = Get_Height();
    std::array<std::int32_t, kLevels> h1{}, h2{}, h3{};
    Color_GetIstogram(2 - byte, h1, h2, h3);
    std::array<std::int32_t, kLevels>& h = byte == 2 ? h1 : (byte == 1 ? h2 : h3);

    const std::int32_t pixels = checked::Mul(width, height);
    const std::int32_t ideal = checked::RoundToInt32(static_cast<double>(pixels) / 256.0);
    std::array<std::uint8_t, kLevels> map{};
    std::int32_t sum = 0;
    for (std::int32_t level = 0; level < 256; ++level) {
        const std::int32_t limit = checked::Add(checked::Mul(ideal, level), ideal);
        for (std::size_t v = 0; v < kLevels; ++v) {
            if (h[v] == 0) continue;
            if (checked::Add(h[v], sum) > limit) break;
            map[v] = static_cast<std::uint8_t>(level);
            sum += h[v];
            h[v] = 0;
        }
    }

    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                std::uint8_t& b = m_Pixels(x * 3 + byte, y);
                b = map[b];
            }
    } else {
        for (std::int32_t y = 0; y < height; ++y) {
            std::uint8_t* p = Surface_Row(y) + byte;
            for (std::int32_t x = 0; x < width; ++x, p += 3)
                *p = map[*p];
        }
    }

    if (hsl) Color_ConvertHSLToRGB();
    return 0;
}

void clsGFX_2D::Color_Halftone_Dithering(bool blnColor) {
    if (!Is24Bit()) {
        Error_Set("Color_Halftone_ErrorDiffusion is only for 24bit depth images");
        return;
    }
    SessionBracket bracket(*this);
    if (!blnColor) Color_ChannelComponent(16);
    const std::int32_t width = Get_Width(), height = Get_Height();
    const std::int32_t stride = Get_BytesPerScanLine();

    if (ReferenceLoops()) {
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(stride) *
                                       static_cast<std::size_t>(height));
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(copy.data() + static_cast<std::size_t>(y) * stride, Surface_Row(y), stride);
        Color_Fill(0);
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                for (std::int32_t k = 0; k < 3; ++k) {
                    const std::int32_t i = x * 3 + k;
                    const std::int32_t level =
                        DitherLevel(copy[static_cast<std::size_t>(y) * stride + i]);
                    if (level > kDither[y % 3][x % 3]) m_Pixels(i, y) = 255;
                }
        return;
    }

    // The level grows with the value, so "level above the threshold" is "value at least the
    // smallest value whose level is above it". Every pixel depends only on its own old value,
    // so the surface is rewritten in place, against one row of such bounds per y mod 3.
    std::array<std::uint8_t, 9>
        lowest{}; // per threshold t: the smallest value whose level is above t
    for (std::int32_t t = 0; t < 9; ++t) {
        std::int32_t v = 0;
        while (v < 255 && DitherLevel(v) <= t)
            ++v;
        lowest[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(v);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> bounds(3 * rowBytes);
    for (std::int32_t r = 0; r < 3; ++r)
        for (std::size_t i = 0; i < rowBytes; ++i)
            bounds[r * rowBytes + i] = lowest[kDither[r][(i / 3) % 3]];
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = Surface_Row(y);
        const std::uint8_t* bound = bounds.data() + static_cast<std::size_t>(y % 3) * rowBytes;
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= rowBytes; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bound + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                             _mm_cmpeq_epi8(_mm_max_epu8(v, t), v));
        }
#endif
        for (; i < rowBytes; ++i)
            p[i] = p[i] >= bound[i] ? 255 : 0;
    }
}

void clsGFX_2D::Color_Halftone_ErrorDiffusion(bool blnColor) {
    if (!Is24Bit()) {
        Error_Set("Color_Halftone_ErrorDiffusion is only for 24bit depth images");
        return;
    }
    SessionBracket bracket(*this);
    // After the lightness every pixel's three channels are equal, so the fast mono walk
    // takes the lightness itself and diffuses one channel.
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (!blnColor && !ReferenceLoops() && width > 0 && height > 0) {
        std::uint8_t* base = Surface_Row(0);
        (void)Surface_Row(height - 1); // the whole block lies inside the view
        if (DiffuseLightness(base, Get_BytesPerScanLine(), width, height)) return;
    }
    if (!blnColor) Color_ChannelComponent(16);
    if (ReferenceLoops()) {
        Halftone_ErrorDiffusion_Reference();
        return;
    }
    Halftone_ErrorDiffusion_Fast();
}

void clsGFX_2D::Halftone_ErrorDiffusion_Reference() {
    const std::int32_t width = Get_Width(), height = Get_Height();
    auto spread = [&](std::int32_t x, std::int32_t y, std::int32_t channel, std::int32_t amount) {
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        std::uint8_t& b = m_Pixels(x * 3 + channel, y);
        b = static_cast<std::uint8_t>(GFX2D_Clamp(b + amount, 0, 255));
    };
    for (std::int32_t x = 0; x < width; ++x) {
        const bool upward = x % 2 == 0;
        const std::int32_t d = upward ? 1 : -1;
        for (std::int32_t step = 0; step < height; ++step) {
            const std::int32_t y = upward ? step : height - 1 - step;
            const std::uint8_t values[3] = {m_Pixels(x * 3, y), m_Pixels(x * 3 + 1, y),
                                            m_Pixels(x * 3 + 2, y)};
            std::uint8_t pure[3];
            for (std::int32_t c = 0; c < 3; ++c) { // blue, green, red
                const Diffused r = Diffuse(values[c]);
                pure[c] = r.value;
                spread(x, y + d, c, 7 * r.error);
                if (x < width - 1) {
                    spread(x + 1, y, c, 5 * r.error);
                    spread(x + 1, y - d, c, 3 * r.error);
                    spread(x + 1, y + d, c, 1 * r.error);
                }
            }
            for (std::int32_t c = 0; c < 3; ++c)
                m_Pixels(x * 3 + c, y) = pure[c];
        }
    }
}

void clsGFX_2D::Halftone_ErrorDiffusion_Fast() {
    const std::int32_t width = Get_Width(), height = Get_Height();
    const std::ptrdiff_t stride = Get_BytesPerScanLine();
    if (width < 1 || height < 1) return;
    std::uint8_t* base = Surface_Row(0);
    (void)Surface_Row(height - 1); // the whole block lies inside the view

#if defined(__SSE2__)
    // Each column waits for the whole of the one before it (the walks run in opposite
    // directions), so the speed lies in the walk itself. A strip of columns is moved into a
    // column-major buffer of four 16-bit lanes per pixel (blue, green, red, unused): a walk
    // then reads consecutive memory, carries its error in a register and spreads all three
    // channels at once. Every intermediate sum is clamped to a byte, as in the surface, so
    // the column after the strip goes back as bytes holding exactly what the surface would.
    // A guard row at each end and a spare column take the spreads that fall outside.
    // A strip's buffer stays within a core's cache for the usual frame heights; very tall
    // surfaces, whose buffer would outgrow the surface itself, take the byte loop below.
    constexpr std::int32_t kStrip = 128;
    const std::ptrdiff_t column = static_cast<std::ptrdiff_t>(height + 2) * 4; // lanes
    if (column * (std::min(kStrip, width) + 1) * 2 <= std::ptrdiff_t{64} << 20) {
        std::vector<std::int16_t> strip(static_cast<std::size_t>(column) *
                                        static_cast<std::size_t>(std::min(kStrip, width) + 1));
        std::array<std::uint8_t, (kStrip + 1) * 3 + 1> row{};
        auto at = [&](std::int32_t j, std::int32_t y) { // pixel (j, y) of the strip
            return strip.data() + j * column + static_cast<std::ptrdiff_t>(y + 1) * 4;
        };
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255),
                      half = _mm_set1_epi16(127), seven = _mm_set1_epi16(7),
                      one = _mm_set1_epi16(1);
        const __m128i five = _mm_set1_epi16(5), three = _mm_set1_epi16(3);
        auto clamp = [&](__m128i v) { return _mm_min_epi16(_mm_max_epi16(v, zero), full); };
        // The pixel of the next column beside walk step s receives, in this order, 1 e of step
        // s - 1, 5 e of step s and 3 e of step s + 1, each sum clamped: one read and one write
        // once all three are known.
        auto settle = [&](std::int16_t* q, __m128i before, __m128i beside, __m128i after) {
            const __m128i m = _mm_loadl_epi64(reinterpret_cast<__m128i*>(q));
            const __m128i a = clamp(_mm_add_epi16(m, before));
            const __m128i b = clamp(_mm_add_epi16(a, _mm_mullo_epi16(beside, five)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(q),
                             clamp(_mm_add_epi16(b, _mm_mullo_epi16(after, three))));
        };
        for (std::int32_t x0 = 0; x0 < width; x0 += kStrip) {
            const std::int32_t loaded = std::min(kStrip + 1, width - x0);
            const std::int32_t walked = x0 + kStrip >= width ? loaded : kStrip;
            const std::size_t bytes = static_cast<std::size_t>(loaded) * 3;
            for (std::int32_t y = 0; y < height; ++y) {
                std::memcpy(row.data(), base + y * stride + x0 * 3, bytes);
                for (std::int32_t j = 0; j < loaded; ++j) {
                    std::uint32_t v;
                    std::memcpy(&v, row.data() + j * 3, 4);
                    const __m128i px = _mm_cvtsi32_si128(static_cast<int>(v & 0xFFFFFFu));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(at(j, y)),
                                     _mm_unpacklo_epi8(px, zero));
                }
            }
            for (std::int32_t j = 0; j < walked; ++j) {
                const bool upward = (x0 + j) % 2 == 0;
                const std::ptrdiff_t d = upward ? 4 : -4; // one step along the walk, in lanes
                std::int16_t* p = at(j, upward ? 0 : height - 1);
                __m128i carry = zero;         // 7 e of the previous pixel along the walk
                __m128i e1 = zero, e2 = zero; // e of the previous two steps
                for (std::int32_t step = 0; step < height; ++step, p += d) {
                    const __m128i v =
                        clamp(_mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<__m128i*>(p)), carry));
                    const __m128i white = _mm_and_si128(_mm_cmpgt_epi16(v, half), full);
                    // e = (v or v - 255) / 16, rounded half to even: floor((w + 7 + q mod 2) / 16)
                    // with q = floor(w / 16).
                    const __m128i w = _mm_sub_epi16(v, white);
                    const __m128i odd = _mm_and_si128(_mm_srai_epi16(w, 4), one);
                    const __m128i e =
                        _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(w, seven), odd), 4);
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), white);
                    carry = _mm_sub_epi16(_mm_slli_epi16(e, 3), e);
                    // Beside the previous step (the guard row before the first).
                    settle(p - d + column, e2, e1, e);
                    e2 = e1;
                    e1 = e;
                }
                settle(p - d + column, e2, e1, zero);
            }
            for (std::int32_t y = 0; y < height; ++y) {
                for (std::int32_t j = 0; j < loaded; ++j) {
                    const __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(j, y)));
                    const auto v =
                        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(px, px)));
                    std::memcpy(row.data() + j * 3, &v, 4);
                }
                std::memcpy(base + y * stride + x0 * 3, row.data(), bytes);
            }
        }
        return;
    }
#endif
    std::array<std::uint8_t, kLevels> pure{};
    std::array<std::int8_t, kLevels> error{};
    for (std::int32_t v = 0; v < 256; ++v) {
        const Diffused r = Diffuse(v);
        pure[v] = r.value;
        error[v] = static_cast<std::int8_t>(r.error);
    }
    auto add = [](std::uint8_t* b, std::int32_t amount) {
        const std::int32_t s = *b + amount;
        *b = static_cast<std::uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
    };
    for (std::int32_t x = 0; x < width; ++x) {
        const bool upward = x % 2 == 0;
        const std::ptrdiff_t d = upward ? stride : -stride; // one step along the walk
        const bool right = x < width - 1;
        std::uint8_t* p =
            base + static_cast<std::ptrdiff_t>(upward ? 0 : height - 1) * stride + x * 3;
        for (std::int32_t step = 0; step < height; ++step, p += d) {
            // Neighbours along the walk exist except at its last pixel, and against it
            // except at its first.
            const bool ahead = step<height - 1, behind = step> 0;
            for (std::int32_t c = 0; c < 3; ++c) {
                const std::int32_t e = error[p[c]];
                p[c] = pure[p[c]];
                if (ahead) add(p + d + c, 7 * e);
                if (right) {
                    add(p + 3 + c, 5 * e);
                    if (behind) add(p + 3 - d + c, 3 * e);
                    if (ahead) add(p + 3 + d + c, e);
                }
            }
        }
    }
}

} // namespace tavelo::gfx
