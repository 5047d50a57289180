// Convolution with the current kernel, the in-place median smoothing and the edge detection.
// The plain loops follow the steps through checked views (the convolution reads a copy made
// as a picture, with checked 32-bit sums); the fast loops give the same bytes.
#include "gfx/Checked.h"
#include "gfx/CrossMedianBands.h"
#include "gfx/MedianWavefront.h"
#include "gfx/ReferenceMode.h"
#include "gfx/SortingNetworks.h"
#include "gfx/clsGFX_2D.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavelo::gfx {

namespace {

using namespace sorting;

using platform::automation::ErrorNumber;
using platform::automation::Raise;

struct StandardKernel {
    std::int32_t size;
    std::int32_t weight;
    std::array<std::int32_t, 25> entries; // rows j = -half .. half, i = -half .. half within
};

// clang-format off
constexpr StandardKernel kStandard[9] = {
    {3, 9, {1, 1, 1,  1, 1, 1,  1, 1, 1}},
    {5, 25, {1, 1, 1, 1, 1,  1, 1, 1, 1, 1,  1, 1, 1, 1, 1,  1, 1, 1, 1, 1,  1, 1, 1, 1, 1}},
    {3, 12, {1, 1, 1,  1, 4, 1,  1, 1, 1}},
    {5, 44, {1, 1, 1, 1, 1,  1, 2, 2, 2, 1,  1, 2, 12, 2, 1,  1, 2, 2, 2, 1,  1, 1, 1, 1, 1}},
    {3, 7, {-1, -1, -1,  -1, 15, -1,  -1, -1, -1}},
    {3, 1, {0, -1, 0,  -1, 5, -1,  0, -1, 0}},
    {3, 1, {0, 0, -1,  0, 0, 0,  1, 0, 0}},
    {3, 16, {1, 2, 1,  2, 4, 2,  1, 2, 1}},
    {3, 1, {1, 1, 1,  1, -9, 1,  1, 1, 1}},
};
// clang-format on

constexpr const char* kNoKernel = "Filter_StandardFilter: no kernel set; choose a filter type from "
                                  "0 to 8 or call Filter_StandardFilterSetCustom";

// Splits a kernel into whole-number factors, K(i, j) = a(i) * b(j), when it has them.
bool Separable(const std::vector<std::int32_t>& kernel, std::int32_t size,
               std::vector<std::int16_t>& a, std::vector<std::int16_t>& b) {
    auto at = [&](std::int32_t i, std::int32_t j) {
        return kernel[static_cast<std::size_t>(j * size + i)];
    };
    std::int32_t j0 = 0;
    while (j0 < size && std::all_of(kernel.begin() + j0 * size, kernel.begin() + (j0 + 1) * size,
                                    [](std::int32_t k) { return k == 0; }))
        ++j0;
    if (j0 == size) return false;
    std::int32_t g = 0;
    for (std::int32_t i = 0; i < size; ++i)
        g = std::gcd(g, std::abs(at(i, j0)));
    std::int32_t i0 = 0;
    while (at(i0, j0) == 0)
        ++i0;
    a.assign(static_cast<std::size_t>(size), 0);
    b.assign(static_cast<std::size_t>(size), 0);
    for (std::int32_t i = 0; i < size; ++i)
        a[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(at(i, j0) / g);
    for (std::int32_t j = 0; j < size; ++j) {
        if (at(i0, j) % a[static_cast<std::size_t>(i0)] != 0) return false;
        const std::int32_t f = at(i0, j) / a[static_cast<std::size_t>(i0)];
        for (std::int32_t i = 0; i < size; ++i)
            if (at(i, j) != f * a[static_cast<std::size_t>(i)]) return false;
        if (f < INT16_MIN || f > INT16_MAX) return false;
        b[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(f);
    }
    return true;
}

} // namespace

bool clsGFX_2D::Filter_StandardFilterSetCustom(std::int32_t lngMatrixSize,
                                               std::span<const std::int32_t> lngMatrix,
                                               std::int32_t lngWeight) {
    if (lngMatrixSize % 2 == 0) {
        Error_Set("Filter_StandardFilterSetCustom; size must be an odd number");
        return false;
    }
    if (lngMatrixSize < 3 || lngMatrixSize > 9) {
        Error_Set("Filter_StandardFilterSetCustom: Invalid size; size should be an odd number from "
                  "3 to 9");
        return false;
    }
    if (lngWeight == 0) {
        Error_Set(
            "Filter_StandardFilterSetCustom: Invalid weight; weight must be different from 0");
        return false;
    }
    const std::size_t entries =
        static_cast<std::size_t>(lngMatrixSize) * static_cast<std::size_t>(lngMatrixSize);
    if (lngMatrix.size() < entries)
        Raise(ErrorNumber::SubscriptOutOfRange, "the kernel needs size x size entries");
    m_FilterSize = lngMatrixSize;
    m_FilterHalf = lngMatrixSize / 2;
    m_FilterWeight = lngWeight;
    m_FilterKernel.assign(lngMatrix.begin(),
                          lngMatrix.begin() + static_cast<std::ptrdiff_t>(entries));
    return true;
}

void clsGFX_2D::Filter_SelectStandard(std::int32_t lngFilterType) {
    if (lngFilterType < 0 || lngFilterType > 8) return;
    const StandardKernel& k = kStandard[lngFilterType];
    Filter_StandardFilterSetCustom(
        k.size, std::span<const std::int32_t>(k.entries.data(), k.size * k.size), k.weight);
}

void clsGFX_2D::Filter_StandardFilter(std::int32_t lngFilterType, std::int32_t lngAddColor) {
    if (!Is24Bit()) {
        Error_Set("Filter_StandardFilter is only for 24bit depth images");
        return;
    }
    if (lngFilterType != -1) Filter_SelectStandard(lngFilterType);
    if (m_FilterSize == 0) {
        // Without a kernel there is no weight to divide by.
        Error_Set(kNoKernel);
        return;
    }
    std::uint8_t red, green, blue;
    GFX2D_SplitColor(lngAddColor, red, green, blue);
    SessionBracket bracket(*this);
    if (ReferenceLoops() || !Filter_Apply_Fast(red, green, blue))
        Filter_Apply_Reference(red, green, blue);
}

void clsGFX_2D::Filter_Apply_Reference(std::uint8_t addRed, std::uint8_t addGreen,
                                       std::uint8_t addBlue) {
    clsGFX_2D copy;
    copy.Create_FromPicture(Get_Picture());
    PixelView source;
    copy.Data_Get(source);
    const std::int32_t width = Get_Width(), height = Get_Height(), half = m_FilterHalf,
                       size = m_FilterSize;
    const std::uint8_t add[3] = {addBlue, addGreen, addRed};
    for (std::int32_t y = half; y <= height - half - 1; ++y) {
        for (std::int32_t x = half; x <= width - half - 1; ++x) {
            for (std::int32_t c = 0; c < 3; ++c) {
                std::int32_t sum = 0;
                for (std::int32_t j = -half; j <= half; ++j)
                    for (std::int32_t i = -half; i <= half; ++i) {
                        const std::int32_t k =
                            m_FilterKernel[static_cast<std::size_t>((j + half) * size + i + half)];
                        sum = checked::Add(sum, checked::Mul(k, source((x + i) * 3 + c, y + j)));
                    }
                if (sum == INT32_MIN && m_FilterWeight == -1) checked::Overflow();
                const std::int32_t value = checked::Add(sum / m_FilterWeight, add[c]);
                m_Pixels(x * 3 + c, y) = static_cast<std::uint8_t>(GFX2D_Clamp(value, 0, 255));
            }
        }
    }
    copy.Data_Release(source);
}

// Sixteen bytes of a row at a time in 16-bit lanes: the kernel's bound says every weighted
// sum fits. The quotient truncated toward zero is |S| * m >> (16 + shift) with the sign put
// back, for a multiplier and shift checked against every reachable |S| before use; adding
// the colour saturates and packing clamps to 0..255. A kernel that factors into a column
// and a row runs as two passes. False when the sums could leave 16 bits or no exact
// multiplier exists (the plain loop then runs, with its overflow checks).
bool clsGFX_2D::Filter_Apply_Fast(std::uint8_t addRed, std::uint8_t addGreen,
                                  std::uint8_t addBlue) {
#if defined(__SSE2__)
    const std::int32_t width = Get_Width(), height = Get_Height(), half = m_FilterHalf,
                       size = m_FilterSize;
    if (width < 1) return false; // the plain path stores the picture's own message
    std::int64_t positive = 0, negative = 0;
    for (std::int32_t k : m_FilterKernel)
        (k > 0 ? positive : negative) += std::abs(static_cast<std::int64_t>(k));
    const std::int64_t largest = std::max(positive, negative) * 255; // the largest |S|
    if (largest > INT16_MAX) return false;
    const std::int64_t divisor = std::abs(static_cast<std::int64_t>(m_FilterWeight));
    const bool unit = divisor == 1;
    // The smallest extra shift whose 16-bit multiplier divides every reachable |S| exactly.
    std::int64_t multiplier = 0;
    std::int32_t shift = 0;
    for (; !unit && shift < 16; ++shift) {
        multiplier = ((std::int64_t{1} << (16 + shift)) + divisor - 1) / divisor;
        if (multiplier > 65535) return false;
        bool exact = true;
        for (std::int64_t n = 0; n <= largest && exact; ++n)
            exact = ((n * multiplier) >> (16 + shift)) == n / divisor;
        if (exact) break;
    }
    if (shift == 16) return false;
    if (width - 2 * half < 1 || height - 2 * half < 1) return true; // no pixel has the margin

    // Every output sees only values from before the call. Rows above the one being written
    // were already written, so the old rows the kernel still needs (the current one and
    // the half above it) are kept in a small ring; the rows below are still old in place.
    // The ring stays in cache at any frame size, so the cost per pixel does not grow with it.
    const std::int32_t stride = Get_BytesPerScanLine();
    const std::int32_t kept = half + 1;
    std::vector<std::uint8_t> ring(static_cast<std::size_t>(stride) *
                                   static_cast<std::size_t>(kept));
    std::int32_t current = 0; // the row being written
    auto old = [&](std::int32_t r) -> const std::uint8_t* {
        if (r >= half && r <= current)
            return ring.data() + static_cast<std::size_t>(r % kept) * stride;
        return Surface_Row(r);
    };
    auto keep = [&](std::int32_t y) {
        current = y;
        std::memcpy(ring.data() + static_cast<std::size_t>(y % kept) * stride, Surface_Row(y),
                    static_cast<std::size_t>(stride));
    };

    struct Tap {
        std::int32_t row;      // j, from the centre row
        std::ptrdiff_t offset; // i, in bytes from the centre byte
        std::int16_t weight;
    };
    std::vector<Tap> taps;
    for (std::int32_t j = -half; j <= half; ++j)
        for (std::int32_t i = -half; i <= half; ++i)
            if (const std::int32_t k =
                    m_FilterKernel[static_cast<std::size_t>((j + half) * size + i + half)])
                taps.push_back({j, i * 3, static_cast<std::int16_t>(k)});

    const std::int16_t add[3] = {addBlue, addGreen, addRed};
    // The add colour of the low and high eight lanes of a block that starts at channel p.
    __m128i addLow[3], addHigh[3];
    for (std::int32_t p = 0; p < 3; ++p) {
        alignas(16) std::int16_t lanes[16];
        for (std::int32_t lane = 0; lane < 16; ++lane)
            lanes[lane] = add[(p + lane) % 3];
        addLow[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
        addHigh[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 8));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_set1_epi16(static_cast<std::int16_t>(multiplier));
    const __m128i extra = _mm_cvtsi32_si128(shift);
    const __m128i weightSign = _mm_set1_epi16(m_FilterWeight < 0 ? -1 : 0);
    auto divide = [&](__m128i sum) {
        const __m128i sign = _mm_srai_epi16(sum, 15);
        __m128i q = _mm_sub_epi16(_mm_xor_si128(sum, sign), sign); // |S|
        if (!unit) q = _mm_srl_epi16(_mm_mulhi_epu16(q, m), extra);
        const __m128i s = _mm_xor_si128(sign, weightSign);
        return _mm_sub_epi16(_mm_xor_si128(q, s), s);
    };

    // Sixteen sums of the block at interior byte n: quotient, add colour (saturating) and the
    // clamp of the packing; and one sum of the tail.
    auto store16 = [&](__m128i low, __m128i high, std::uint8_t* to, std::int32_t n) {
        const std::int32_t p = n % 3;
        const __m128i ql = _mm_adds_epi16(divide(low), addLow[p]);
        const __m128i qh = _mm_adds_epi16(divide(high), addHigh[p]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(ql, qh));
    };
    auto finish = [&](std::int32_t sum, std::int32_t n) {
        return static_cast<std::uint8_t>(GFX2D_Clamp(sum / m_FilterWeight + add[n % 3], 0, 255));
    };

    const std::int32_t first = half * 3, count = (width - 2 * half) * 3; // interior bytes of a row
    std::vector<std::int16_t> columnFactor, rowFactor;
    if ((positive + negative) * 255 <= INT16_MAX &&
        Separable(m_FilterKernel, size, columnFactor, rowFactor)) {
        // K(i, j) = a(i) * b(j): every old row weighted by b down the columns, then
        // those sums weighted by a along the row; the same whole-number sum either way.
        const std::int32_t rowBytes = width * 3;
        std::vector<std::int16_t> vertical(static_cast<std::size_t>(rowBytes) + 16);
        for (std::int32_t y = half; y <= height - half - 1; ++y) {
            keep(y);
            const std::uint8_t* rows[9];
            for (std::int32_t j = -half; j <= half; ++j)
                rows[j + half] = old(y + j);
            std::int32_t m = 0;
            for (; m + 16 <= rowBytes; m += 16) {
                __m128i low = zero, high = zero;
                for (std::int32_t j = -half; j <= half; ++j) {
                    const std::int16_t b = rowFactor[static_cast<std::size_t>(j + half)];
                    if (b == 0) continue;
                    const __m128i raw =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j + half] + m));
                    const __m128i w = _mm_set1_epi16(b);
                    low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(raw, zero), w));
                    high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(raw, zero), w));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&vertical[m]), low);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&vertical[m + 8]), high);
            }
            for (; m < rowBytes; ++m) {
                std::int32_t v = 0;
                for (std::int32_t j = -half; j <= half; ++j)
                    v += rowFactor[static_cast<std::size_t>(j + half)] * rows[j + half][m];
                vertical[m] = static_cast<std::int16_t>(v);
            }
            std::uint8_t* out = Surface_Row(y) + first;
            const std::int16_t* centre = vertical.data() + first;
            std::int32_t n = 0;
            for (; n + 16 <= count; n += 16) {
                __m128i low = zero, high = zero;
                for (std::int32_t i = -half; i <= half; ++i) {
                    const std::int16_t a = columnFactor[static_cast<std::size_t>(i + half)];
                    if (a == 0) continue;
                    const __m128i w = _mm_set1_epi16(a);
                    const __m128i* at = reinterpret_cast<const __m128i*>(centre + n + i * 3);
                    low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_loadu_si128(at), w));
                    high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_loadu_si128(at + 1), w));
                }
                store16(low, high, out + n, n);
            }
            for (; n < count; ++n) {
                std::int32_t sum = 0;
                for (std::int32_t i = -half; i <= half; ++i)
                    sum += columnFactor[static_cast<std::size_t>(i + half)] * centre[n + i * 3];
                out[n] = finish(sum, n);
            }
        }
        return true;
    }
    std::vector<const std::uint8_t*> from(taps.size()); // each tap's first byte in its row
    for (std::int32_t y = half; y <= height - half - 1; ++y) {
        keep(y);
        for (std::size_t t = 0; t < taps.size(); ++t)
            from[t] = old(y + taps[t].row) + first + taps[t].offset;
        std::uint8_t* out = Surface_Row(y) + first;
        std::int32_t n = 0;
        for (; n + 16 <= count; n += 16) {
            __m128i low = zero, high = zero;
            for (std::size_t t = 0; t < taps.size(); ++t) {
                const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from[t] + n));
                const std::int16_t weight = taps[t].weight;
                __m128i l = _mm_unpacklo_epi8(raw, zero), h = _mm_unpackhi_epi8(raw, zero);
                if (weight != 1) {
                    const __m128i w = _mm_set1_epi16(weight);
                    l = _mm_mullo_epi16(l, w);
                    h = _mm_mullo_epi16(h, w);
                }
                low = _mm_add_epi16(low, l);
                high = _mm_add_epi16(high, h);
            }
            store16(low, high, out + n, n);
        }
        for (; n < count; ++n) {
            std::int32_t sum = 0;
            for (std::size_t t = 0; t < taps.size(); ++t)
                sum += taps[t].weight * from[t][n];
            out[n] = finish(sum, n);
        }
    }
    return true;
#else
    (void)addRed, (void)addGreen, (void)addBlue;
    return false;
#endif
}

void clsGFX_2D::Filter_Smoothing(bool blnLinePreserve) {
    if (!Is24Bit()) {
        Error_Set("Filter_Smoothing is only for 24bit depth images");
        return;
    }
    SessionBracket bracket(*this);
    if (ReferenceLoops())
        Filter_Smoothing_Reference(blnLinePreserve);
    else
        Filter_Smoothing_Fast(blnLinePreserve);
}

void clsGFX_2D::Filter_Smoothing_Reference(bool blnLinePreserve) {
    const std::int32_t width = Get_Width(), height = Get_Height();
    std::array<std::uint8_t, 9> values{};
    for (std::int32_t x = 2; x <= width - 3; ++x) {
        for (std::int32_t y = 2; y <= height - 3; ++y) {
            for (std::int32_t c = 0; c < 3; ++c) { // blue, green, red
                auto at = [&](std::int32_t px, std::int32_t py) {
                    return m_Pixels(px * 3 + c, py);
                };
                if (blnLinePreserve) {
                    values = {at(x - 2, y), at(x - 1, y), at(x, y + 1), at(x, y + 2), at(x, y),
                              at(x, y - 1), at(x, y - 2), at(x + 1, y), at(x + 2, y)};
                } else {
                    std::size_t n = 0;
                    for (std::int32_t dx = -1; dx <= 1; ++dx)
                        for (std::int32_t dy = -1; dy <= 1; ++dy)
                            values[n++] = at(x + dx, y + dy);
                }
                std::sort(values.begin(), values.end());
                m_Pixels(x * 3 + c, y) = values[4];
            }
        }
    }
}

// In place, the median at a pixel sees the new values of the pixels visited before it. The
// cross needs only two of those from the pixel's own walk (the two before it on its line);
// the seven others are known before the walk starts, so their order statistics are computed
// for a whole line at once and the walk folds in the fresh values: with k1 <= .. <= k7 the
// median of all nine is clamp(median3(u, v, k4), k3, k5). The cross only looks along its own
// row and column, so its result does not change when the rows are walked instead of the
// columns; that keeps its lines contiguous. With 256-bit vectors or wider the cross runs in
// bands of rows instead (CrossMedianBands); the square runs as a wavefront of columns.
void clsGFX_2D::Filter_Smoothing_Fast(bool blnLinePreserve) {
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (width < 5 || height < 5) return;
    const std::int32_t stride = Get_BytesPerScanLine();
    std::uint8_t* base = Surface_Row(0);
    (void)Surface_Row(height - 1);
    auto row = [&](std::int32_t y) { return base + static_cast<std::ptrdiff_t>(y) * stride; };

    if (blnLinePreserve) {
        if (CrossMedianInBands(base, stride, width, height)) return;
        const std::int32_t count = (width - 4) * 3; // bytes from x = 2 to width - 3
        // One spare byte at the end of each line for the vector walk's four-byte steps.
        std::vector<std::uint8_t> lo(static_cast<std::size_t>(count) + 1), mid(lo.size()),
            hi(lo.size());
        for (std::int32_t y = 2; y <= height - 3; ++y) {
            // The seven known values: the two below (new), the pixel, the two above and the
            // two to the right (all still old).
            const std::uint8_t* b2 = row(y - 2) + 6;
            const std::uint8_t* b1 = row(y - 1) + 6;
            std::uint8_t* c0 = row(y) + 6;
            const std::uint8_t* a1 = row(y + 1) + 6;
            const std::uint8_t* a2 = row(y + 2) + 6;
            std::int32_t n = 0;
#if defined(__SSE2__)
            for (; n + 16 <= count; n += 16) {
                Bytes16 k3, k4, k5;
                Middle3Of7(Load16(b2 + n), Load16(b1 + n), Load16(c0 + n), Load16(a1 + n),
                           Load16(a2 + n), Load16(c0 + n + 3), Load16(c0 + n + 6), k3, k4, k5);
                Store(lo.data() + n, k3), Store(mid.data() + n, k4), Store(hi.data() + n, k5);
            }
#endif
            for (; n < count; ++n)
                Middle3Of7(b2[n], b1[n], c0[n], a1[n], a2[n], c0[n + 3], c0[n + 6], lo[n], mid[n],
                           hi[n]);
                // The walk. With u the value two before and v the one just before,
                // median3(u, v, k4) = clamp(v, min(u, k4), max(u, k4)), and a clamp of a clamp is
                // one clamp with both bounds clamped; as k3 <= k4 <= k5 that gives
                // v' = clamp(v, clamp(u, k3, k4), clamp(u, k4, k5)). The bounds need only u,
                // known a step early, so the chain from one pixel to the next is one maximum
                // and one minimum.
#if defined(__SSE2__)
            // The three channels of a pixel side by side in the low bytes of one register.
            // Four bytes move per step; the fourth lands on the next pixel, which the next
            // step writes again, so only the last pixel stores its three bytes alone. The
            // walk never reads the row it writes: the known values are in the lines.
            const auto four = [](const std::uint8_t* at) {
                std::int32_t v;
                std::memcpy(&v, at, 4);
                return _mm_cvtsi32_si128(v);
            };
            std::int32_t first2 = 0, first1 = 0;
            std::memcpy(&first2, c0 - 6, 3);
            std::memcpy(&first1, c0 - 3, 3);
            __m128i before2 = _mm_cvtsi32_si128(first2), before1 = _mm_cvtsi32_si128(first1);
            const auto step = [&](std::int32_t i) {
                const __m128i k3 = four(lo.data() + i), k4 = four(mid.data() + i),
                              k5 = four(hi.data() + i);
                const __m128i low = _mm_min_epu8(_mm_max_epu8(before2, k3), k4);
                const __m128i high = _mm_min_epu8(_mm_max_epu8(before2, k4), k5);
                const __m128i v = _mm_min_epu8(_mm_max_epu8(before1, low), high);
                before2 = before1;
                before1 = v;
                return _mm_cvtsi128_si32(v);
            };
            std::int32_t i = 0;
            for (; i + 3 < count; i += 3) {
                const std::int32_t bytes = step(i);
                std::memcpy(c0 + i, &bytes, 4);
            }
            const std::int32_t bytes = step(i);
            std::memcpy(c0 + i, &bytes, 3);
#else
            // Each channel's two values stay in registers.
            std::int32_t blue2 = c0[-6], green2 = c0[-5], red2 = c0[-4];
            std::int32_t blue1 = c0[-3], green1 = c0[-2], red1 = c0[-1];
            auto walk = [&](std::int32_t& before2, std::int32_t& before1, std::size_t i) {
                const std::int32_t k3 = lo[i], k4 = mid[i], k5 = hi[i];
                const std::int32_t low = std::clamp(before2, k3, k4);
                const std::int32_t high = std::clamp(before2, k4, k5);
                const std::int32_t v = std::min(std::max(before1, low), high);
                c0[i] = static_cast<std::uint8_t>(v);
                before2 = before1;
                before1 = v;
            };
            for (std::size_t i = 0; i < static_cast<std::size_t>(count); i += 3) {
                walk(blue2, blue1, i);
                walk(green2, green1, i + 1);
                walk(red2, red1, i + 2);
            }
#endif
        }
        return;
    }

    if (!SquareMedianInPlace(base, stride, width, height)) Filter_Smoothing_Reference(false);
}

void clsGFX_2D::Filter_EdgeDetection() {
    if (!Is24Bit()) {
        Error_Set("Filter_EdgeDetection is only for 24bit depth images");
        return;
    }
    SessionBracket bracket(*this);
    Filter_StandardFilter(8, 0);
    Color_Gray(-1, false);
}

} // namespace tavelo::gfx
