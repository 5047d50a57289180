// Convolution with the current kernel, the in-place median smoothing and the edge detection.
// The plain loops follow the steps through checked views (the convolution reads a copy made
// as a picture, with checked 32-bit sums); the fast loops give the same bytes.
#include "gfx/Checked.h"
#include "gfx/Convolution.h"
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

// Whole vector blocks of a row at a time in 16-bit lanes (src/gfx/Convolution.cpp): the
// kernel's bound says every weighted sum fits, and the division is by a multiplier checked
// against every reachable sum. A kernel that factors into a column and a row runs as two
// passes. False when the sums could leave 16 bits or no exact multiplier exists (the plain
// loop then runs, with its overflow checks).
bool clsGFX_2D::Filter_Apply_Fast(std::uint8_t addRed, std::uint8_t addGreen,
                                  std::uint8_t addBlue) {
    const std::int32_t width = Get_Width(), height = Get_Height(), half = m_FilterHalf,
                       size = m_FilterSize;
    if (width < 1) return false; // the plain path stores the picture's own message
    std::int64_t positive = 0, negative = 0;
    for (std::int32_t k : m_FilterKernel)
        (k > 0 ? positive : negative) += std::abs(static_cast<std::int64_t>(k));
    const std::int64_t largest = std::max(positive, negative) * 255; // the largest |S|
    if (largest > INT16_MAX) return false;
    const std::int16_t add[3] = {addBlue, addGreen, addRed};
    convolution::Quotient quotient;
    if (!convolution::MakeQuotient(m_FilterWeight, largest, add, quotient)) return false;
    if (width - 2 * half < 1 || height - 2 * half < 1) return true; // no pixel has the margin

    // Every output sees only values from before the call. Rows above the one being written
    // were already written, so the old rows the kernel still needs (the current one and
    // the half above it) are kept in a small ring; the rows below are still old in place.
    // The ring stays in cache at any frame size, and the rows the kernel reaches next are
    // fetched a few rows ahead, so the cost per pixel does not grow with the frame.
    const std::int32_t stride = Get_BytesPerScanLine();
    const std::int32_t kept = half + 1;
    std::vector<std::uint8_t> ring(static_cast<std::size_t>(stride) *
                                   static_cast<std::size_t>(kept));
    const auto slot = [&](std::int32_t r) {
        return ring.data() + static_cast<std::size_t>(r % kept) * stride;
    };
    // An old row for output row y: rows from half to y - 1 were written and live in the ring.
    const auto old = [&](std::int32_t r, std::int32_t y) -> const std::uint8_t* {
        return r >= half && r < y ? slot(r) : Surface_Row(r);
    };
    // The row fetched ahead lies about this far past the newest row the kernel reads: enough
    // to hide the memory's latency at the loops' pace, little enough to stay in cache.
    constexpr std::int32_t kBytesAhead = 24 * 1024;
    const std::int32_t rowsAhead = std::max(1, kBytesAhead / stride);
    const auto ahead = [&](std::int32_t y) {
        return Surface_Row(std::min(y + half + rowsAhead, height - 1));
    };

    const std::int32_t first = half * 3, count = (width - 2 * half) * 3; // interior bytes of a row
    std::vector<std::int16_t> columnFactor, rowFactor;
    if ((positive + negative) * 255 <= INT16_MAX &&
        Separable(m_FilterKernel, size, columnFactor, rowFactor)) {
        // K(i, j) = a(i) * b(j): every old row weighted by b down the columns, then
        // those sums weighted by a along the row; the same whole-number sum either way.
        // Row y is still old while its column sums are taken, so they keep it on the way.
        const std::int32_t rowBytes = width * 3;
        std::vector<std::int16_t> vertical(static_cast<std::size_t>(rowBytes));
        for (std::int32_t y = half; y <= height - half - 1; ++y) {
            const std::uint8_t* rows[9];
            for (std::int32_t j = -half; j <= half; ++j)
                rows[j + half] = old(y + j, y);
            convolution::ColumnSums(rows, rowFactor.data(), size, rowBytes, vertical.data(),
                                    slot(y), ahead(y));
            convolution::RowSums(vertical.data() + first, columnFactor.data(), size, count,
                                 quotient, Surface_Row(y) + first);
        }
        return true;
    }
    struct Tap {
        std::int32_t row;      // j, from the centre row
        std::ptrdiff_t offset; // i, in bytes from the centre byte
    };
    std::vector<Tap> taps;
    std::vector<std::int16_t> weights;
    for (std::int32_t j = -half; j <= half; ++j)
        for (std::int32_t i = -half; i <= half; ++i)
            if (const std::int32_t k =
                    m_FilterKernel[static_cast<std::size_t>((j + half) * size + i + half)]) {
                taps.push_back({j, i * 3});
                weights.push_back(static_cast<std::int16_t>(k));
            }
    // Row y's own bytes are read beside the ones being written, so it is kept first.
    std::vector<const std::uint8_t*> from(taps.size()); // each tap's first byte in its row
    for (std::int32_t y = half; y <= height - half - 1; ++y) {
        std::memcpy(slot(y), Surface_Row(y), static_cast<std::size_t>(stride));
        for (std::size_t t = 0; t < taps.size(); ++t)
            from[t] = old(y + taps[t].row, y + 1) + first + taps[t].offset;
        convolution::TapSums(from.data(), weights.data(), static_cast<std::int32_t>(taps.size()),
                             count, quotient, Surface_Row(y) + first, ahead(y));
    }
    return true;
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
