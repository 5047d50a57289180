#include "gfx/Resampler.h"

#include "gfx/ReferenceMode.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVELO_RESAMPLER_AVX2 1
#endif

namespace tavelo::gfx {

#if defined(TAVELO_RESAMPLER_AVX2)

namespace {

constexpr std::int32_t kBlock = 8;    // destination pixels per step of the second stage
constexpr std::size_t kPlanePad = 24; // floats after a plane's pixels: window loads read 17

// Three planes of floats, one per channel, of equal padded length; the padding stays zero.
class Planes {
  public:
    explicit Planes(std::int32_t width)
        : length_(static_cast<std::size_t>(width + kBlock - 1) / kBlock * kBlock + kPlanePad),
          data_(3 * length_, 0.0f) {}
    float* operator[](int c) { return data_.data() + static_cast<std::size_t>(c) * length_; }
    std::size_t Length() const { return length_; }

  private:
    std::size_t length_;
    std::vector<float> data_;
};

// A source row split into its three channel planes as floats.
__attribute__((target("avx2"))) void SplitRow(const std::uint8_t* row, std::int32_t width,
                                              Planes& to) {
    float* b = to[0];
    float* g = to[1];
    float* r = to[2];
    // Per 128-bit half, the blue, green and red bytes of four pixels to the front.
    const __m256i gather =
        _mm256_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1, 0, 3, 6, 9, 1, 4,
                         7, 10, 2, 5, 8, 11, -1, -1, -1, -1);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::int32_t x = 0;
    // Two 16-byte loads per eight pixels read four bytes past them: stop inside the row.
    for (; x + kBlock + 2 <= width; x += kBlock) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        const __m256i bytes = _mm256_permutevar8x32_epi32(
            _mm256_shuffle_epi8(
                _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12))),
                gather),
            order); // b0..b7 g0..g7 | r0..r7 -
        const __m128i bg = _mm256_castsi256_si128(bytes);
        _mm256_storeu_ps(b + x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bg)));
        _mm256_storeu_ps(g + x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bg, 8))));
        _mm256_storeu_ps(r + x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
                                    _mm256_extracti128_si256(bytes, 1))));
    }
    for (; x < width; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        b[x] = static_cast<float>(p[0]);
        g[x] = static_cast<float>(p[1]);
        r[x] = static_cast<float>(p[2]);
    }
}

// The first stage: to = (1 - dy) * top + dy * bottom, rounded to nearest, halves to even,
// over the whole padded planes (the padding gives zeros).
__attribute__((target("avx2"))) void MixRows(Planes& top, Planes& bottom, float dy,
                                             Planes& to) {
    const __m256 wt = _mm256_set1_ps(1.0f - dy), wb = _mm256_set1_ps(dy);
    const std::size_t n = to.Length();
    for (int c = 0; c < 3; ++c) {
        const float* t = top[c];
        const float* b = bottom[c];
        float* o = to[c];
        for (std::size_t i = 0; i < n; i += kBlock) {
            const __m256 v = _mm256_add_ps(_mm256_mul_ps(wt, _mm256_loadu_ps(t + i)),
                                           _mm256_mul_ps(wb, _mm256_loadu_ps(b + i)));
            _mm256_storeu_ps(o + i, _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT |
                                                           _MM_FROUND_NO_EXC));
        }
    }
}

// How a block of eight destination pixels finds its neighbours in a plane.
enum class Reach {
    OneWindow,  // all left neighbours within eight floats of the first
    TwoWindows, // within sixteen
    Gather,     // further apart: loaded one by one
};

// The columns of the destination: each pixel's left neighbour, its weights, and per block
// of eight the lanes of a permute from the block's first left neighbour.
struct Columns {
    std::vector<std::int32_t> left, right;
    std::vector<float> wl, wr;
    std::vector<std::int32_t> lanes; // kBlock per block; bit 31 set for lanes of the second window
    std::int32_t blocks = 0;         // blocks the vector loop does, from pixel 0
    Reach reach = Reach::OneWindow;
};

Columns PlanColumns(std::int32_t ws, std::int32_t wd, float rx) {
    Columns c;
    const std::size_t n = static_cast<std::size_t>(wd);
    c.left.resize(n);
    c.right.resize(n);
    c.wl.resize(n);
    c.wr.resize(n);
    for (std::int32_t x = 0; x < wd; ++x) {
        const float fx = rx * static_cast<float>(x);
        const std::int32_t x0 = static_cast<std::int32_t>(std::floor(fx));
        const float dx = fx - static_cast<float>(x0);
        c.left[static_cast<std::size_t>(x)] = x0;
        c.right[static_cast<std::size_t>(x)] = std::min(x0 + 1, ws - 1);
        c.wl[static_cast<std::size_t>(x)] = 1.0f - dx;
        c.wr[static_cast<std::size_t>(x)] = dx;
    }
    // A block goes to the vector loop while its right neighbours all follow their left ones
    // (only the last source column has none) and it ends inside the row.
    std::int32_t span = 0;
    for (std::int32_t x = 0; x + kBlock <= wd; x += kBlock) {
        bool adjacent = true;
        for (std::int32_t j = 0; j < kBlock; ++j) {
            const auto i = static_cast<std::size_t>(x + j);
            adjacent = adjacent && c.right[i] == c.left[i] + 1;
        }
        if (!adjacent) break;
        span = std::max(span, c.left[static_cast<std::size_t>(x + kBlock - 1)] -
                                  c.left[static_cast<std::size_t>(x)]);
        ++c.blocks;
    }
    c.reach = span < kBlock       ? Reach::OneWindow
              : span < 2 * kBlock ? Reach::TwoWindows
                                  : Reach::Gather;
    c.lanes.resize(static_cast<std::size_t>(c.blocks) * kBlock);
    for (std::int32_t b = 0; b < c.blocks; ++b) {
        const std::int32_t base = c.left[static_cast<std::size_t>(b * kBlock)];
        for (std::int32_t j = 0; j < kBlock; ++j) {
            const auto i = static_cast<std::size_t>(b * kBlock + j);
            const std::int32_t lane = c.left[i] - base;
            c.lanes[i] = lane >= kBlock ? static_cast<std::int32_t>(
                                              static_cast<std::uint32_t>(lane) | 0x80000000u)
                                        : lane;
        }
    }
    return c;
}

// One channel of a block: (1 - dx) * left + dx * right, rounded to nearest.
template <Reach kReach>
__attribute__((target("avx2"))) inline __m256i Blend(const float* plane, std::int32_t base,
                                                     __m256i lanes, const std::int32_t* left,
                                                     __m256 wl, __m256 wr) {
    __m256 l, r;
    if constexpr (kReach == Reach::OneWindow) {
        l = _mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + base), lanes);
        r = _mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + base + 1), lanes);
    } else if constexpr (kReach == Reach::TwoWindows) {
        const __m256 second = _mm256_castsi256_ps(lanes);
        l = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + base), lanes),
                             _mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + base + 8), lanes),
                             second);
        r = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + base + 1), lanes),
                             _mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + base + 9), lanes),
                             second);
    } else {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left));
        l = _mm256_i32gather_ps(plane, at, 4);
        r = _mm256_i32gather_ps(plane + 1, at, 4);
    }
    return _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(wl, l), _mm256_mul_ps(wr, r)));
}

// The second stage of one destination row from the first stage's planes.
template <Reach kReach>
__attribute__((target("avx2"))) void BlendRow(const Columns& c, Planes& mixed,
                                              std::uint8_t* out, std::int32_t wd) {
    // Per 128-bit half: from b0..b3 g0..g3 r0..r3 r0..r3 to four whole pixels, then the
    // halves' twelve bytes side by side.
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1, 0, 4, 8, 1, 5, 9,
                         2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const float* pb = mixed[0];
    const float* pg = mixed[1];
    const float* pr = mixed[2];
    for (std::int32_t k = 0; k < c.blocks; ++k) {
        const std::size_t x = static_cast<std::size_t>(k) * kBlock;
        const std::int32_t base = c.left[x];
        const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.lanes[x]));
        const __m256 wl = _mm256_loadu_ps(&c.wl[x]), wr = _mm256_loadu_ps(&c.wr[x]);
        const std::int32_t* left = &c.left[x];
        const __m256i b = Blend<kReach>(pb, base, lanes, left, wl, wr);
        const __m256i g = Blend<kReach>(pg, base, lanes, left, wl, wr);
        const __m256i r = Blend<kReach>(pr, base, lanes, left, wl, wr);
        // Saturating packs clamp to 0 .. 255 as the plain loop does.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(b, g),
                                                  _mm256_packs_epi32(r, r));
        const __m256i pixels =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(bytes, interleave), join);
        std::uint8_t* to = out + x * 3;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(pixels));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 16),
                         _mm256_extracti128_si256(pixels, 1));
    }
    for (std::int32_t x = c.blocks * kBlock; x < wd; ++x) {
        const auto i = static_cast<std::size_t>(x);
        const std::int32_t x0 = c.left[i], x1 = c.right[i];
        std::uint8_t* to = out + i * 3;
        for (int k = 0; k < 3; ++k) {
            const float* plane = mixed[k];
            const float v = std::nearbyint(c.wl[i] * plane[x0] + c.wr[i] * plane[x1]);
            to[k] = static_cast<std::uint8_t>(std::clamp(static_cast<std::int32_t>(v), 0, 255));
        }
    }
}

} // namespace

bool ResampleWide(const ResampleGeometry& g) {
    if (!WideVectors()) return false;
    const std::int32_t ws = g.sourceWidth, hs = g.sourceHeight;
    const Columns columns = PlanColumns(ws, g.destWidth, g.rx);
    // The last two source rows split, so that destination rows between the same two source
    // rows, and a source row that is the second of one pair and the first of the next, are
    // split once.
    Planes slot[2] = {Planes(ws), Planes(ws)};
    std::int32_t held[2] = {-1, -1};
    const auto split = [&](std::int32_t row, std::int32_t keep) -> Planes& {
        for (int i = 0; i < 2; ++i)
            if (held[i] == row) return slot[i];
        const int i = held[0] == keep ? 1 : 0;
        SplitRow(g.source + static_cast<std::ptrdiff_t>(row) * g.sourceStride, ws, slot[i]);
        held[i] = row;
        return slot[i];
    };
    Planes mixed(ws);
    for (std::int32_t y = 0; y < g.destHeight; ++y) {
        const float fy = g.ry * static_cast<float>(y);
        const std::int32_t y0 = static_cast<std::int32_t>(std::floor(fy));
        const std::int32_t y1 = std::min(y0 + 1, hs - 1);
        const float dy = fy - static_cast<float>(y0);
        Planes& top = split(y0, y1);
        Planes& bottom = split(y1, y0);
        MixRows(top, bottom, dy, mixed);
        std::uint8_t* out = g.dest + static_cast<std::ptrdiff_t>(y) * g.destStride;
        switch (columns.reach) {
        case Reach::OneWindow: BlendRow<Reach::OneWindow>(columns, mixed, out, g.destWidth); break;
        case Reach::TwoWindows:
            BlendRow<Reach::TwoWindows>(columns, mixed, out, g.destWidth);
            break;
        case Reach::Gather: BlendRow<Reach::Gather>(columns, mixed, out, g.destWidth); break;
        }
    }
    return true;
}

#else

bool ResampleWide(const ResampleGeometry&) {
    return false;
}

#endif

} // namespace tavelo::gfx
