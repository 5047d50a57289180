// Mirrors, the quarter turn and bilinear resampling. The plain loops read a full copy of the
// pixel buffer and move one pixel or scan line per step through the checked view; the fast
// loops give the same bytes over raw rows.
#include "gfx/Checked.h"
#include "gfx/ReferenceMode.h"
#include "gfx/Resampler.h"
#include "gfx/clsGFX_2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavelo::gfx {

namespace {

// Rounds a non-negative float below 2^22 to the nearest whole number, halves to even, in
// the default rounding mode; written so that the compiler can vectorise it.
inline float RoundHalfEven(float v) {
    constexpr float kMagic = 12582912.0f; // 1.5 * 2^23
    return (v + kMagic) - kMagic;
}

} // namespace

void clsGFX_2D::Image_FlipX() {
    if (Get_Width() < 1) {
        Error_Set("Width=0");
        return;
    }
    SessionBracket bracket(*this);
    const std::int32_t width = Get_Width(), height = Get_Height();
    const std::int32_t bpp = m_BytesPerPixel, stride = Get_BytesPerScanLine();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < height; ++y) {
            std::memcpy(row.data(), Surface_Row(y), row.size());
            for (std::int32_t x = 0; x < width; ++x)
                for (std::int32_t k = 0; k < bpp; ++k)
                    m_Pixels(x * bpp + k, y) =
                        row[static_cast<std::size_t>((width - 1 - x) * bpp + k)];
        }
        return;
    }
    row.resize(row.size() + 1); // room for the fourth byte read after the last pixel
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* dst = Surface_Row(y);
        std::memcpy(row.data(), dst, static_cast<std::size_t>(stride));
        const std::uint8_t* src = row.data() + static_cast<std::ptrdiff_t>(width - 1) * bpp;
        if (bpp == 3) {
            // Four bytes per step; the fourth lands on the next pixel, which the next step
            // writes again. The last pixel gets its three bytes alone.
            for (std::int32_t x = 0; x < width - 1; ++x, dst += 3, src -= 3) {
                std::uint32_t v;
                std::memcpy(&v, src, 4);
                std::memcpy(dst, &v, 4);
            }
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        } else {
            for (std::int32_t x = 0; x < width; ++x, dst += bpp, src -= bpp)
                std::memcpy(dst, src, bpp);
        }
    }
}

void clsGFX_2D::Image_FlipY() {
    if (Get_Width() < 1) {
        Error_Set("Width=0");
        return;
    }
    SessionBracket bracket(*this);
    const std::int32_t height = Get_Height(), stride = Get_BytesPerScanLine();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    if (ReferenceLoops()) {
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(stride) *
                                       static_cast<std::size_t>(height));
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(copy.data() + static_cast<std::size_t>(y) * stride, Surface_Row(y), stride);
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t i = 0; i < stride; ++i)
                m_Pixels(i, y) = copy[static_cast<std::size_t>(height - 1 - y) * stride + i];
        return;
    }
    // Swapping the rows pairwise gives the same result as copying from a full copy.
    for (std::int32_t y = 0, z = height - 1; y < z; ++y, --z) {
        std::uint8_t* a = Surface_Row(y);
        std::uint8_t* b = Surface_Row(z);
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

bool clsGFX_2D::Image_Rotate() {
    if (Get_Width() != Get_Height()) {
        Error_Set("Needed height equals weight to rotate image");
        return false;
    }
    const std::int32_t n = Get_Width();
    if (n < 1) return true;
    SessionBracket bracket(*this);
    const std::int32_t bpp = m_BytesPerPixel, stride = Get_BytesPerScanLine();
    // One byte more than the pixels: the fast loop reads four bytes of a three-byte pixel.
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(stride) * static_cast<std::size_t>(n) +
                                   1);
    for (std::int32_t y = 0; y < n; ++y)
        std::memcpy(copy.data() + static_cast<std::size_t>(y) * stride, Surface_Row(y), stride);
    auto source = [&](std::int32_t x, std::int32_t y) { // copy's pixel (x, y)
        return copy.data() + static_cast<std::size_t>(y) * stride +
               static_cast<std::size_t>(x) * bpp;
    };
    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < n; ++y)
            for (std::int32_t x = 0; x < n; ++x)
                for (std::int32_t k = 0; k < bpp; ++k)
                    m_Pixels(x * bpp + k, y) = source(y, n - 1 - x)[k];
        return true;
    }
    // Pixel (x, y) comes from copy (y, n - 1 - x): a destination row reads a source column.
    // Tiles keep both sides in cache.
    constexpr std::int32_t kTile = 32;
    for (std::int32_t y0 = 0; y0 < n; y0 += kTile) {
        const std::int32_t y1 = std::min(n, y0 + kTile);
        for (std::int32_t x0 = 0; x0 < n; x0 += kTile) {
            const std::int32_t x1 = std::min(n, x0 + kTile);
            for (std::int32_t y = y0; y < y1; ++y) {
                std::uint8_t* dst = Surface_Row(y) + static_cast<std::ptrdiff_t>(x0) * bpp;
                const std::uint8_t* src = source(y, n - 1 - x0);
                if (bpp == 3) {
                    // Four bytes per step, the fourth overwritten by the next pixel; the last
                    // pixel of the row gets its three alone.
                    const std::int32_t last = std::min(x1, n - 1);
                    std::int32_t x = x0;
                    for (; x < last; ++x, dst += 3, src -= stride) {
                        std::uint32_t v;
                        std::memcpy(&v, src, 4);
                        std::memcpy(dst, &v, 4);
                    }
                    for (; x < x1; ++x, dst += 3, src -= stride)
                        dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                } else {
                    for (std::int32_t x = x0; x < x1; ++x, dst += bpp, src -= stride)
                        std::memcpy(dst, src, bpp);
                }
            }
        }
    }
    return true;
}

bool clsGFX_2D::Image_Resample(std::int32_t lNewWidth, std::int32_t lNewHeight) {
    if (!Is24Bit()) {
        Error_Set("Image_Resample is only for 24 bit images");
        return false;
    }
    if (lNewWidth == Get_Width() && lNewHeight == Get_Height()) return true;
    // Every pixel byte of the target is written below, so its memory is not cleared first;
    // only the padding at the end of each row is.
    clsGFX_2D target;
    if (!target.Surface_CreateForOverwrite(lNewWidth, lNewHeight, 24)) return false;
    {
        const PixelView rows = target.Surface_View();
        const std::size_t used = static_cast<std::size_t>(lNewWidth) * 3,
                          padding = static_cast<std::size_t>(rows.Columns()) - used;
        if (padding > 0)
            for (std::int32_t y = 0; y < lNewHeight; ++y)
                std::memset(rows.Row(y) + used, 0, padding);
    }
    bool done = false;
    Image_ResampleInto(target, done);
    if (!done) return false;
    // The result already is what re-creating this surface and copying it in would give, so
    // take its bitmap over rather than allocate and copy a second time.
    Surface_Adopt(target);
    return true;
}

// Bilinear resampling into a 24-bit surface that already has the target size. A source one
// pixel wide or high has no second neighbour; its edge pixel is repeated.
void clsGFX_2D::Image_ResampleInto(clsGFX_2D& cDest, bool& blnResult) {
    blnResult = false;
    if (!Is24Bit() || !cDest.Is24Bit()) return;
    SessionBracket bracket(*this);
    PixelView dest = cDest.Surface_View();
    const std::int32_t ws = Get_Width(), hs = Get_Height();
    const std::int32_t wd = cDest.Get_Width(), hd = cDest.Get_Height();
    const float rx = static_cast<float>(ws - 1) / static_cast<float>(wd);
    const float ry = static_cast<float>(hs - 1) / static_cast<float>(hd);

    if (ReferenceLoops()) {
        for (std::int32_t y = 0; y < hd; ++y) {
            for (std::int32_t x = 0; x < wd; ++x) {
                const float fy = ry * static_cast<float>(y);
                const std::int32_t y0 = static_cast<std::int32_t>(std::floor(fy));
                const float dy = fy - static_cast<float>(y0);
                const float fx = rx * static_cast<float>(x);
                const std::int32_t x0 = static_cast<std::int32_t>(std::floor(fx));
                const float dx = fx - static_cast<float>(x0);
                const std::int32_t x1 = std::min(x0 + 1, ws - 1), y1 = std::min(y0 + 1, hs - 1);
                for (std::int32_t k = 0; k < 3; ++k) {
                    const float p00 = m_Pixels(x0 * 3 + k, y0), p10 = m_Pixels(x1 * 3 + k, y0);
                    const float p01 = m_Pixels(x0 * 3 + k, y1), p11 = m_Pixels(x1 * 3 + k, y1);
                    const float a = std::nearbyint((1.0f - dy) * p00 + dy * p01);
                    const float b = std::nearbyint((1.0f - dy) * p10 + dy * p11);
                    const float v = std::nearbyint((1.0f - dx) * a + dx * b);
                    dest(x * 3 + k, y) = static_cast<std::uint8_t>(
                        GFX2D_Clamp(static_cast<std::int32_t>(v), 0, 255));
                }
            }
        }
        blnResult = true;
        return;
    }

    if (ResampleWide({Surface_Row(0), Get_BytesPerScanLine(), ws, hs, dest.Row(0),
                      cDest.Get_BytesPerScanLine(), wd, hd, rx, ry})) {
        blnResult = true;
        return;
    }

    // The first stage depends only on the source byte and the destination row, so it runs
    // once per source byte of the two rows; the second reads it back per destination byte
    // through the two source offsets and weights of the byte's column.
    const std::size_t span = static_cast<std::size_t>(wd) * 3,
                      sourceSpan = static_cast<std::size_t>(ws) * 3;
    std::vector<std::int32_t> left(span), right(span);
    // One spare entry: the last pixel's load reads a fourth lane.
    std::vector<float> wl(span), wr(span), first(sourceSpan + 1);
    for (std::int32_t x = 0; x < wd; ++x) {
        const float fx = rx * static_cast<float>(x);
        const std::int32_t x0 = static_cast<std::int32_t>(std::floor(fx));
        const float dx = fx - static_cast<float>(x0);
        const std::int32_t x1 = std::min(x0 + 1, ws - 1);
        for (std::int32_t k = 0; k < 3; ++k) {
            const std::size_t i = static_cast<std::size_t>(x) * 3 + k;
            left[i] = x0 * 3 + k;
            right[i] = x1 * 3 + k;
            wl[i] = 1.0f - dx;
            wr[i] = dx;
        }
    }
    for (std::int32_t y = 0; y < hd; ++y) {
        const float fy = ry * static_cast<float>(y);
        const std::int32_t y0 = static_cast<std::int32_t>(std::floor(fy));
        const float dy = fy - static_cast<float>(y0), ey = 1.0f - dy;
        const std::uint8_t* r0 = Surface_Row(y0);
        const std::uint8_t* r1 = Surface_Row(std::min(y0 + 1, hs - 1));
        std::uint8_t* out = dest.Row(y);
        std::size_t n = 0;
#if defined(__SSE2__)
        const __m128 vey = _mm_set1_ps(ey), vdy = _mm_set1_ps(dy), magic = _mm_set1_ps(12582912.0f);
        const __m128i zero = _mm_setzero_si128();
        auto stage = [&](__m128i p0, __m128i p1, float* to) {
            const __m128 a = _mm_add_ps(_mm_mul_ps(vey, _mm_cvtepi32_ps(p0)),
                                        _mm_mul_ps(vdy, _mm_cvtepi32_ps(p1)));
            _mm_storeu_ps(to, _mm_sub_ps(_mm_add_ps(a, magic), magic));
        };
        for (; n + 16 <= sourceSpan; n += 16) {
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + n));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + n));
            const __m128i l0 = _mm_unpacklo_epi8(b0, zero), h0 = _mm_unpackhi_epi8(b0, zero);
            const __m128i l1 = _mm_unpacklo_epi8(b1, zero), h1 = _mm_unpackhi_epi8(b1, zero);
            stage(_mm_unpacklo_epi16(l0, zero), _mm_unpacklo_epi16(l1, zero), &first[n]);
            stage(_mm_unpackhi_epi16(l0, zero), _mm_unpackhi_epi16(l1, zero), &first[n + 4]);
            stage(_mm_unpacklo_epi16(h0, zero), _mm_unpacklo_epi16(h1, zero), &first[n + 8]);
            stage(_mm_unpackhi_epi16(h0, zero), _mm_unpackhi_epi16(h1, zero), &first[n + 12]);
        }
#endif
        for (; n < sourceSpan; ++n)
            first[n] =
                RoundHalfEven(ey * static_cast<float>(r0[n]) + dy * static_cast<float>(r1[n]));
        std::size_t i = 0;
#if defined(__SSE2__)
        // The three first-stage values of a pixel lie side by side, so one unaligned load
        // brings a pixel's left neighbours and one its right (the fourth lane is spare).
        const float* a = first.data();
        auto pixel = [&](std::int32_t x) {
            const std::size_t j = static_cast<std::size_t>(x) * 3;
            const __m128 v =
                _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&wl[j]), _mm_loadu_ps(a + left[j])),
                           _mm_mul_ps(_mm_loadu_ps(&wr[j]), _mm_loadu_ps(a + right[j])));
            return _mm_cvtps_epi32(v); // to nearest, halves to even, as RoundHalfEven
        };
        std::int32_t x = 0;
        // Four bytes per pixel are written, the fourth overwritten by the next pixel; the
        // row's last pixel is left to the plain loop so the padding stays untouched.
        for (; x + 4 < wd; x += 4) {
            const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(pixel(x), pixel(x + 1)),
                                                    _mm_packs_epi32(pixel(x + 2), pixel(x + 3)));
            std::uint8_t* to = out + static_cast<std::size_t>(x) * 3;
            const auto p0 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
            const auto p1 =
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
            const auto p2 =
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
            const auto p3 =
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 12)));
            std::memcpy(to, &p0, 4);
            std::memcpy(to + 3, &p1, 4);
            std::memcpy(to + 6, &p2, 4);
            std::memcpy(to + 9, &p3, 4);
        }
        i = static_cast<std::size_t>(x) * 3;
#endif
        for (; i < span; ++i)
            out[i] = static_cast<std::uint8_t>(
                RoundHalfEven(wl[i] * first[left[i]] + wr[i] * first[right[i]]));
    }
    blnResult = true;
}

} // namespace tavelo::gfx
