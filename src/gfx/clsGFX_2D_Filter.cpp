// Convolution with the current kernel, the in-place median smoothing and the edge detection.
// The plain loops follow the steps through checked views (the convolution reads a copy made
// as a picture, with checked 32-bit sums); the fast loops give the same bytes.
#include "gfx/Checked.h"
#include "gfx/ReferenceMode.h"
#include "gfx/clsGFX_2D.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavelo::gfx {

namespace {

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

constexpr const char* kNoKernel =
    "Filter_StandardFilter: no kernel set; choose a filter type from 0 to 8 or call Filter_StandardFilterSetCustom";

// A compare-exchange that leaves the smaller value in a.
template <class T> inline void Order(T& a, T& b) {
    const T lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
}

// The middle one of three.
inline std::uint8_t Median3(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

bool clsGFX_2D::Filter_StandardFilterSetCustom(std::int32_t lngMatrixSize, std::span<const std::int32_t> lngMatrix,
                                               std::int32_t lngWeight) {
    if (lngMatrixSize % 2 == 0) {
        Error_Set("Filter_StandardFilterSetCustom; size must be an odd number");
        return false;
    }
    if (lngMatrixSize < 3 || lngMatrixSize > 9) {
        Error_Set("Filter_StandardFilterSetCustom: Invalid size; size should be an odd number from 3 to 9");
        return false;
    }
    if (lngWeight == 0) {
        Error_Set("Filter_StandardFilterSetCustom: Invalid weight; weight must be different from 0");
        return false;
    }
    const std::size_t entries = static_cast<std::size_t>(lngMatrixSize) * static_cast<std::size_t>(lngMatrixSize);
    if (lngMatrix.size() < entries)
        Raise(ErrorNumber::SubscriptOutOfRange, "the kernel needs size x size entries");
    m_FilterSize = lngMatrixSize;
    m_FilterHalf = lngMatrixSize / 2;
    m_FilterWeight = lngWeight;
    m_FilterKernel.assign(lngMatrix.begin(), lngMatrix.begin() + static_cast<std::ptrdiff_t>(entries));
    return true;
}

void clsGFX_2D::Filter_SelectStandard(std::int32_t lngFilterType) {
    if (lngFilterType < 0 || lngFilterType > 8) return;
    const StandardKernel& k = kStandard[lngFilterType];
    Filter_StandardFilterSetCustom(k.size, std::span<const std::int32_t>(k.entries.data(), k.size * k.size),
                                   k.weight);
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
    if (ReferenceLoops() || !Filter_Apply_Fast(red, green, blue)) Filter_Apply_Reference(red, green, blue);
}

void clsGFX_2D::Filter_Apply_Reference(std::uint8_t addRed, std::uint8_t addGreen, std::uint8_t addBlue) {
    clsGFX_2D copy;
    copy.Create_FromPicture(Get_Picture());
    PixelView source;
    copy.Data_Get(source);
    const std::int32_t width = Get_Width(), height = Get_Height(), half = m_FilterHalf, size = m_FilterSize;
    const std::uint8_t add[3] = {addBlue, addGreen, addRed};
    for (std::int32_t y = half; y <= height - half - 1; ++y) {
        for (std::int32_t x = half; x <= width - half - 1; ++x) {
            for (std::int32_t c = 0; c < 3; ++c) {
                std::int32_t sum = 0;
                for (std::int32_t j = -half; j <= half; ++j)
                    for (std::int32_t i = -half; i <= half; ++i) {
                        const std::int32_t k = m_FilterKernel[static_cast<std::size_t>((j + half) * size + i + half)];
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

// Row by row: the weighted sums of every interior byte of a row gathered into an accumulator
// row, then divided, offset and clamped through a table of every possible sum. False when
// the kernel's sums could leave 16 bits (the plain loop then runs, with its overflow checks).
bool clsGFX_2D::Filter_Apply_Fast(std::uint8_t addRed, std::uint8_t addGreen, std::uint8_t addBlue) {
    const std::int32_t width = Get_Width(), height = Get_Height(), half = m_FilterHalf, size = m_FilterSize;
    if (width < 1) return false; // the plain path stores the picture's own message
    std::int64_t positive = 0, negative = 0;
    for (std::int32_t k : m_FilterKernel) (k > 0 ? positive : negative) += std::abs(static_cast<std::int64_t>(k));
    const std::int64_t highest = positive * 255, lowest = -negative * 255;
    if (highest > INT16_MAX || lowest < INT16_MIN) return false;
    if (width - 2 * half < 1 || height - 2 * half < 1) return true; // no pixel has the margin

    const std::int32_t stride = Get_BytesPerScanLine();
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(copy.data() + static_cast<std::size_t>(y) * stride, Surface_Row(y), stride);

    // result[c][s - lowest] for every reachable sum s.
    const std::size_t range = static_cast<std::size_t>(highest - lowest + 1);
    std::vector<std::uint8_t> result(3 * range);
    const std::int32_t add[3] = {addBlue, addGreen, addRed};
    for (std::int32_t c = 0; c < 3; ++c)
        for (std::size_t s = 0; s < range; ++s) {
            const std::int32_t sum = static_cast<std::int32_t>(lowest + static_cast<std::int64_t>(s));
            result[c * range + s] = static_cast<std::uint8_t>(GFX2D_Clamp(sum / m_FilterWeight + add[c], 0, 255));
        }

    const std::int32_t first = half * 3, count = (width - 2 * half) * 3; // interior bytes of a row
    std::vector<std::int16_t> acc(static_cast<std::size_t>(count));
    for (std::int32_t y = half; y <= height - half - 1; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        for (std::int32_t j = -half; j <= half; ++j) {
            const std::uint8_t* src = copy.data() + static_cast<std::size_t>(y + j) * stride + first;
            for (std::int32_t i = -half; i <= half; ++i) {
                const std::int16_t k =
                    static_cast<std::int16_t>(m_FilterKernel[static_cast<std::size_t>((j + half) * size + i + half)]);
                if (k == 0) continue;
                const std::uint8_t* s = src + i * 3;
                std::int16_t* a = acc.data();
                if (k == 1)
                    for (std::int32_t n = 0; n < count; ++n) a[n] = static_cast<std::int16_t>(a[n] + s[n]);
                else
                    for (std::int32_t n = 0; n < count; ++n) a[n] = static_cast<std::int16_t>(a[n] + k * s[n]);
            }
        }
        std::uint8_t* out = Surface_Row(y) + first;
        const std::uint8_t* table[3] = {result.data() - lowest, result.data() + range - lowest,
                                        result.data() + 2 * range - lowest};
        std::int32_t n = 0;
        for (; n + 3 <= count; n += 3) {
            out[n] = table[0][acc[n]];
            out[n + 1] = table[1][acc[n + 1]];
            out[n + 2] = table[2][acc[n + 2]];
        }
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
                auto at = [&](std::int32_t px, std::int32_t py) { return m_Pixels(px * 3 + c, py); };
                if (blnLinePreserve) {
                    values = {at(x - 2, y), at(x - 1, y), at(x, y + 1), at(x, y + 2), at(x, y),
                              at(x, y - 1), at(x, y - 2), at(x + 1, y), at(x + 2, y)};
                } else {
                    std::size_t n = 0;
                    for (std::int32_t dx = -1; dx <= 1; ++dx)
                        for (std::int32_t dy = -1; dy <= 1; ++dy) values[n++] = at(x + dx, y + dy);
                }
                std::sort(values.begin(), values.end());
                m_Pixels(x * 3 + c, y) = values[4];
            }
        }
    }
}

// In place, the median at a pixel sees the new values of the pixels visited before it. Both
// neighbourhoods need only one or two of those from the pixel's own walk; everything else is
// known before the walk starts. So the order statistics of the known values are computed for
// a whole line at once, and the walk itself only folds in the fresh values:
//  - the cross sees two fresh values u, v (the two before it on its line) and seven known
//    ones k1 <= .. <= k7; the median of all nine is clamp(median3(u, v, k4), k3, k5);
//  - the square sees one fresh value v (the pixel below it) and eight known ones; the median
//    is clamp(v, s4, s5), s4 and s5 the middle two of the eight.
// The cross only looks along its own row and column, so its result does not change when the
// rows are walked instead of the columns; that keeps its lines contiguous. The square needs
// the column order (the whole column to its left is already new).
void clsGFX_2D::Filter_Smoothing_Fast(bool blnLinePreserve) {
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (width < 5 || height < 5) return;
    const std::int32_t stride = Get_BytesPerScanLine();
    std::uint8_t* base = Surface_Row(0);
    (void)Surface_Row(height - 1);
    auto row = [&](std::int32_t y) { return base + static_cast<std::ptrdiff_t>(y) * stride; };

    if (blnLinePreserve) {
        const std::int32_t count = (width - 4) * 3; // bytes from x = 2 to width - 3
        std::vector<std::uint8_t> lo(static_cast<std::size_t>(count)), mid(lo.size()), hi(lo.size());
        for (std::int32_t y = 2; y <= height - 3; ++y) {
            const std::uint8_t* b2 = row(y - 2) + 6;
            const std::uint8_t* b1 = row(y - 1) + 6;
            std::uint8_t* c0 = row(y) + 6;
            const std::uint8_t* a1 = row(y + 1) + 6;
            const std::uint8_t* a2 = row(y + 2) + 6;
            for (std::int32_t n = 0; n < count; ++n) {
                // The seven known values: the two below (new), the pixel, the two above and
                // the two to the right (all still old).
                std::uint8_t v0 = b2[n], v1 = b1[n], v2 = c0[n], v3 = a1[n], v4 = a2[n], v5 = c0[n + 3],
                             v6 = c0[n + 6];
                // Sorting network for seven.
                Order(v0, v6), Order(v2, v3), Order(v4, v5);
                Order(v0, v2), Order(v1, v4), Order(v3, v6);
                Order(v0, v1), Order(v2, v5), Order(v3, v4);
                Order(v1, v2), Order(v4, v6);
                Order(v2, v3), Order(v4, v5);
                Order(v1, v2), Order(v3, v4), Order(v5, v6);
                lo[n] = v2, mid[n] = v3, hi[n] = v4;
            }
            // The walk: the two values to the left are the ones just written.
            for (std::int32_t n = 0; n < count; ++n) {
                const std::uint8_t m = Median3(c0[n - 6], c0[n - 3], mid[n]);
                c0[n] = std::min(std::max(m, lo[n]), hi[n]);
            }
        }
        return;
    }

    // The square: columns of each channel gathered into contiguous lines.
    const std::size_t h = static_cast<std::size_t>(height);
    std::vector<std::uint8_t> prev(h), cur(h), next(h), s4(h), s5(h);
    for (std::int32_t c = 0; c < 3; ++c) {
        auto gather = [&](std::vector<std::uint8_t>& line, std::int32_t x) {
            const std::uint8_t* p = base + x * 3 + c;
            for (std::size_t y = 0; y < h; ++y, p += stride) line[y] = *p;
        };
        gather(prev, 1);
        gather(cur, 2);
        for (std::int32_t x = 2; x <= width - 3; ++x) {
            gather(next, x + 1);
            for (std::int32_t y = 2; y <= height - 3; ++y) {
                // The eight known values: the column to the left (new), the pixel and the one
                // above it (old), the column to the right (old).
                std::uint8_t v0 = prev[y - 1], v1 = prev[y], v2 = prev[y + 1], v3 = cur[y], v4 = cur[y + 1],
                             v5 = next[y - 1], v6 = next[y], v7 = next[y + 1];
                // Sorting network for eight.
                Order(v0, v2), Order(v1, v3), Order(v4, v6), Order(v5, v7);
                Order(v0, v4), Order(v1, v5), Order(v2, v6), Order(v3, v7);
                Order(v0, v1), Order(v2, v3), Order(v4, v5), Order(v6, v7);
                Order(v2, v4), Order(v3, v5);
                Order(v1, v4), Order(v3, v6);
                Order(v1, v2), Order(v3, v4), Order(v5, v6);
                s4[y] = v3, s5[y] = v4;
            }
            std::uint8_t* out = base + x * 3 + c;
            for (std::int32_t y = 2; y <= height - 3; ++y) {
                cur[y] = std::min(std::max(cur[y - 1], s4[y]), s5[y]);
                out[static_cast<std::ptrdiff_t>(y) * stride] = cur[y];
            }
            std::swap(prev, cur);
            std::swap(cur, next);
        }
    }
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
