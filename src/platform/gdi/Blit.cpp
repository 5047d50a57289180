// Block transfers with ternary raster operations. An operation code's third byte is the
// truth table of f(pattern, source, destination): bit (p << 2 | s << 1 | d) is the result
// for those input bits. The operation is bitwise on the destination's stored pixel values,
// so the source is first converted to the destination's format and the brush colour is
// encoded in it (a colour-table index for 8 bits).
//
// Fast path: f(p, s, d) = p ? f1(s, d) : f0(s, d), where f1 and f0 are two-input functions
// of 16 kinds, so every code compiles to a few word-wide operations. The reference path
// evaluates the truth table bit by bit; both must agree on every byte.
#include "platform/gdi/GdiObjects.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tavelo::platform::gdi {
namespace detail {
namespace {

bool gForceReference = [] {
    const char* v = std::getenv("TAVELO_GDI_REFERENCE");
    return v && v[0] == '1';
}();

// The kernels below are always inlined into their row loops, so the calling convention of
// wide vector arguments never matters; the compiler's note about it is noise here.
#pragma GCC diagnostic ignored "-Wpsabi"
#define TAVELO_INLINE inline __attribute__((always_inline))

// The sixteen functions of two inputs: bit (s << 1 | d) of G is the result for those bits.
template <unsigned G, class T> TAVELO_INLINE T Fn2(T s, T d) {
    if constexpr (G == 0)
        return s ^ s;
    else if constexpr (G == 1)
        return T(~(s | d));
    else if constexpr (G == 2)
        return T(~s & d);
    else if constexpr (G == 3)
        return T(~s);
    else if constexpr (G == 4)
        return T(s & ~d);
    else if constexpr (G == 5)
        return T(~d);
    else if constexpr (G == 6)
        return T(s ^ d);
    else if constexpr (G == 7)
        return T(~(s & d));
    else if constexpr (G == 8)
        return T(s & d);
    else if constexpr (G == 9)
        return T(~(s ^ d));
    else if constexpr (G == 10)
        return d;
    else if constexpr (G == 11)
        return T(~s | d);
    else if constexpr (G == 12)
        return s;
    else if constexpr (G == 13)
        return T(s | ~d);
    else if constexpr (G == 14)
        return T(s | d);
    else
        return ~(s ^ s);
}

template <unsigned R, class T> TAVELO_INLINE T Eval(T p, T s, T d) {
    constexpr unsigned f1 = R >> 4, f0 = R & 15;
    if constexpr (f1 == f0) {
        return Fn2<f0>(s, d);
    } else {
        return T((p & Fn2<f1>(s, d)) | (~p & Fn2<f0>(s, d)));
    }
}

using RowOp = void (*)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p,
                       std::size_t n);

// The compiler's portable vector types: one SSE (or NEON) register, or one AVX register.
using Vec16 = std::uint64_t __attribute__((vector_size(16)));
using Vec32 = std::uint64_t __attribute__((vector_size(32)));

// The row loop for one operation, with vectors of V. The pattern of a solid brush repeats
// every pixel (1 to 4 bytes), so every three vectors (48 or 96 bytes, multiples of 3 and
// of 4): three registers hold it for the whole row. The source and pattern rows never
// overlap the destination row (an overlapping source is copied aside first).
template <unsigned R, class V>
TAVELO_INLINE void RopRowWith(std::uint8_t* __restrict d, const std::uint8_t* __restrict s,
                              const std::uint8_t* __restrict p, std::size_t n) {
    constexpr bool usesS = ((R >> 2) ^ R) & 0x33;
    constexpr bool usesP = ((R >> 4) ^ R) & 0x0F;
    constexpr std::size_t W = sizeof(V);
    std::size_t i = 0;
    V p0{}, p1{}, p2{};
    if constexpr (usesP) {
        if (n >= 3 * W) {
            std::memcpy(&p0, p, W);
            std::memcpy(&p1, p + W, W);
            std::memcpy(&p2, p + 2 * W, W);
        }
    }
    for (; i + 3 * W <= n; i += 3 * W) {
        V d0, d1, d2, s0{}, s1{}, s2{};
        std::memcpy(&d0, d + i, W);
        std::memcpy(&d1, d + i + W, W);
        std::memcpy(&d2, d + i + 2 * W, W);
        if constexpr (usesS) {
            std::memcpy(&s0, s + i, W);
            std::memcpy(&s1, s + i + W, W);
            std::memcpy(&s2, s + i + 2 * W, W);
        }
        d0 = Eval<R>(p0, s0, d0);
        d1 = Eval<R>(p1, s1, d1);
        d2 = Eval<R>(p2, s2, d2);
        std::memcpy(d + i, &d0, W);
        std::memcpy(d + i + W, &d1, W);
        std::memcpy(d + i + 2 * W, &d2, W);
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t dv, sv = 0, pv = 0;
        std::memcpy(&dv, d + i, 8);
        if constexpr (usesS) std::memcpy(&sv, s + i, 8);
        if constexpr (usesP) std::memcpy(&pv, p + i, 8);
        const std::uint64_t r = Eval<R>(pv, sv, dv);
        std::memcpy(d + i, &r, 8);
    }
    for (; i < n; ++i) {
        const std::uint8_t sv = usesS ? s[i] : 0, pv = usesP ? p[i] : 0;
        d[i] = Eval<R, std::uint8_t>(pv, sv, d[i]);
    }
}

template <unsigned R>
void RopRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p, std::size_t n) {
    RopRowWith<R, Vec16>(d, s, p, n);
}

template <std::size_t... I> constexpr std::array<RowOp, 256> MakeOps(std::index_sequence<I...>) {
    return {&RopRow<static_cast<unsigned>(I)>...};
}
constexpr std::array<RowOp, 256> kOps = MakeOps(std::make_index_sequence<256>{});

#if defined(__x86_64__)
// The same loops twice as wide on processors with AVX2, chosen at run time.
template <unsigned R>
__attribute__((target("avx2"))) void RopRowAvx2(std::uint8_t* d, const std::uint8_t* s,
                                                const std::uint8_t* p, std::size_t n) {
    RopRowWith<R, Vec32>(d, s, p, n);
}
template <std::size_t... I>
constexpr std::array<RowOp, 256> MakeAvx2Ops(std::index_sequence<I...>) {
    return {&RopRowAvx2<static_cast<unsigned>(I)>...};
}
constexpr std::array<RowOp, 256> kAvx2Ops = MakeAvx2Ops(std::make_index_sequence<256>{});
bool gUseAvx2 = __builtin_cpu_supports("avx2");
#else
bool gUseAvx2 = false;
#endif

RowOp KernelFor(unsigned table) {
#if defined(__x86_64__)
    if (gUseAvx2) return kAvx2Ops[table];
#endif
    return kOps[table];
}

void ReferenceRow(unsigned table, std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p,
                  std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned sv = s ? s[i] : 0, pv = p ? p[i] : 0, dv = d[i];
        unsigned out = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            const unsigned index =
                (((pv >> bit) & 1) << 2) | (((sv >> bit) & 1) << 1) | ((dv >> bit) & 1);
            out |= ((table >> index) & 1) << bit;
        }
        d[i] = static_cast<std::uint8_t>(out);
    }
}

bool TrueColorPair(int fromBpp, int toBpp) {
    return (fromBpp == 24 && toBpp == 32) || (fromBpp == 32 && toBpp == 24);
}

// The common window-surface case, 24 to 32 bits and back, without the detour through
// colour values. False for other pairs.
bool CopyTrueColor(int fromBpp, const std::uint8_t* from, int toBpp, std::uint8_t* to, int count) {
    if (fromBpp == 24 && toBpp == 32) {
        // Four bytes read and one word written per pixel; the last pixel is read byte by
        // byte, since its fourth byte may lie past the end of the bitmap.
        for (int i = 0; i + 1 < count; ++i, from += 3, to += 4) {
            std::uint32_t v;
            std::memcpy(&v, from, 4);
            v &= 0xFFFFFFu;
            std::memcpy(to, &v, 4);
        }
        if (count > 0) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0;
        }
        return true;
    }
    if (fromBpp == 32 && toBpp == 24) {
        for (int i = 0; i < count; ++i, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
        return true;
    }
    return false;
}

// One axis of the transfer, clipped to the destination's and the source's allowed ranges.
struct Span {
    std::int64_t dest, src, length;
};
Span ClipAxis(std::int64_t dest, std::int64_t src, std::int64_t length, std::int64_t dMin,
              std::int64_t dMax, std::int64_t sMin, std::int64_t sMax) {
    std::int64_t cut = std::max({std::int64_t{0}, dMin - dest, sMin - src});
    dest += cut;
    src += cut;
    length -= cut;
    length = std::min({length, dMax - dest, sMax - src});
    return Span{dest, src, std::max<std::int64_t>(length, 0)};
}

// The brush colour encoded in the destination's format, repeated over n bytes.
void FillPattern(const BitmapObj& dest, std::uint32_t brushXrgb, std::vector<std::uint8_t>& out,
                 std::size_t n) {
    out.resize(n + 4);
    const int bpp = dest.BytesPerPixel();
    std::uint8_t unit[4] = {};
    const std::uint32_t v = EncodeColor(dest, brushXrgb);
    for (int k = 0; k < bpp; ++k)
        unit[k] = static_cast<std::uint8_t>(v >> (8 * k));
    for (std::size_t i = 0; i < n; ++i)
        out[i] = unit[i % static_cast<std::size_t>(bpp)];
}

BOOL Transfer(HDC destHandle, int x, int y, int width, int height, HDC srcHandle, int xSrc,
              int ySrc, DWORD rop) {
    Target d;
    if (!ResolveTarget(destHandle, d)) return FALSE;
    const unsigned table = (rop >> 16) & 0xFF;
    const bool usesS = ((table >> 2) ^ table) & 0x33;
    const bool usesP = ((table >> 4) ^ table) & 0x0F;
    Target s;
    if (usesS && !ResolveTarget(srcHandle, s)) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;

    std::uint32_t brush = 0;
    if (usesP) {
        BrushObj* b = FindBrush(d.dc->brush.value);
        if (!b) return FALSE;
        if (b->hollow) return TRUE; // a hollow brush paints nothing
        brush = ColorrefToXrgb(b->color);
    }

    Span sx{0, 0, 0}, sy{0, 0, 0};
    if (usesS) {
        sx = ClipAxis(std::int64_t{x} + d.dx, std::int64_t{xSrc} + s.dx, width, d.clip.left,
                      d.clip.right, s.clip.left, s.clip.right);
        sy = ClipAxis(std::int64_t{y} + d.dy, std::int64_t{ySrc} + s.dy, height, d.clip.top,
                      d.clip.bottom, s.clip.top, s.clip.bottom);
    } else {
        sx = ClipAxis(std::int64_t{x} + d.dx, 0, width, d.clip.left, d.clip.right, INT32_MIN,
                      INT64_MAX / 4);
        sy = ClipAxis(std::int64_t{y} + d.dy, 0, height, d.clip.top, d.clip.bottom, INT32_MIN,
                      INT64_MAX / 4);
    }
    if (sx.length == 0 || sy.length == 0) return TRUE;

    BitmapObj& dest = *d.bitmap;
    const int w = static_cast<int>(sx.length);
    const std::size_t rowBytes =
        static_cast<std::size_t>(w) * static_cast<std::size_t>(dest.BytesPerPixel());
    const std::size_t destOffset =
        static_cast<std::size_t>(sx.dest) * static_cast<std::size_t>(dest.BytesPerPixel());
    const BitmapObj* src = usesS ? s.bitmap : nullptr;
    const bool same = src && SameFormat(*src, dest);
    const bool overlap = src == &dest;
    const bool reference = ReferenceRasterOps();

    // A plain copy between the two true-colour depths converts each row in place and needs
    // no row buffers (the common copy of a 24-bit picture onto a window).
    const bool trueColorCopy = usesS && !same && table == 0xCC && !reference &&
                               TrueColorPair(src->bitsPerPixel, dest.bitsPerPixel);
    std::vector<std::uint8_t> pattern, sourceBytes;
    std::vector<std::uint32_t> colors;
    if (usesP) FillPattern(dest, brush, pattern, rowBytes);
    if (usesS && (!same || overlap) && !trueColorCopy) sourceBytes.resize(rowBytes + 8);
    if (usesS && !same && !trueColorCopy) colors.resize(static_cast<std::size_t>(w));

    // A plain copy of whole, unpadded rows between bitmaps stored the same way is one block.
    if (table == 0xCC && same && !reference && sx.dest == 0 && sx.src == 0 &&
        static_cast<int>(rowBytes) == dest.stride && src->stride == dest.stride &&
        src->topDown == dest.topDown && sy.length > 1) {
        const std::int64_t firstRow = dest.topDown ? sy.dest : dest.height - (sy.dest + sy.length);
        const std::int64_t firstSrc = src->topDown ? sy.src : src->height - (sy.src + sy.length);
        std::memmove(dest.pixels + static_cast<std::size_t>(firstRow) * rowBytes,
                     src->pixels + static_cast<std::size_t>(firstSrc) * rowBytes,
                     rowBytes * static_cast<std::size_t>(sy.length));
        return TRUE;
    }

    // Within one bitmap, copy rows in the order that never reads a row already written.
    const bool upward = overlap && sy.dest > sy.src;
    for (std::int64_t k = 0; k < sy.length; ++k) {
        const std::int64_t i = upward ? sy.length - 1 - k : k;
        std::uint8_t* dRow = dest.Row(static_cast<int>(sy.dest + i)) + destOffset;
        const std::uint8_t* sRow = nullptr;
        if (usesS) {
            const std::uint8_t* raw =
                src->Row(static_cast<int>(sy.src + i)) +
                static_cast<std::size_t>(sx.src) * static_cast<std::size_t>(src->BytesPerPixel());
            if (same) {
                if (table == 0xCC && !reference) {
                    std::memmove(dRow, raw, rowBytes);
                    continue;
                }
                if (overlap) {
                    std::memcpy(sourceBytes.data(), raw, rowBytes);
                    sRow = sourceBytes.data();
                } else {
                    sRow = raw;
                }
            } else {
                if (table == 0xCC && !reference &&
                    CopyTrueColor(src->bitsPerPixel, raw, dest.bitsPerPixel, dRow, w)) {
                    continue;
                }
                DecodeRow(*src, raw, w, colors.data());
                if (table == 0xCC && !reference) {
                    EncodeRow(dest, colors.data(), w, dRow);
                    continue;
                }
                EncodeRow(dest, colors.data(), w, sourceBytes.data());
                sRow = sourceBytes.data();
            }
        }
        const std::uint8_t* pRow = usesP ? pattern.data() : nullptr;
        if (reference) {
            ReferenceRow(table, dRow, sRow, pRow, rowBytes);
        } else {
            KernelFor(table)(dRow, sRow, pRow, rowBytes);
        }
    }
    return TRUE;
}

} // namespace

void ForceReferenceRasterOps(bool on) {
    gForceReference = on;
}
void ForceBaselineRasterOps(bool on) {
#if defined(__x86_64__)
    gUseAvx2 = !on && __builtin_cpu_supports("avx2");
#else
    (void)on;
#endif
}
bool ReferenceRasterOps() {
    return gForceReference;
}

} // namespace detail

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return detail::Transfer(dest, x, y, width, height, src, xSrc, ySrc, rop);
}

BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop) {
    const unsigned table = (rop >> 16) & 0xFF;
    if (((table >> 2) ^ table) & 0x33) return FALSE; // needs a source
    return detail::Transfer(dest, x, y, width, height, HDC{}, 0, 0, rop);
}

} // namespace tavelo::platform::gdi
