#pragma once
// Min/max sorting networks on channel bytes: one byte, or sixteen side by side in a vector
// register, so one network serves the plain tail of a line and its vector body.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVELO_SORTING_AVX2 1
#define TAVELO_SORTING_AVX512 1
#endif

namespace tavelo::gfx::sorting {

inline std::uint8_t Min(std::uint8_t a, std::uint8_t b) {
    return a < b ? a : b;
}
inline std::uint8_t Max(std::uint8_t a, std::uint8_t b) {
    return a < b ? b : a;
}
#if defined(__SSE2__)
struct Bytes16 {
    __m128i v;
};
inline Bytes16 Min(Bytes16 a, Bytes16 b) {
    return {_mm_min_epu8(a.v, b.v)};
}
inline Bytes16 Max(Bytes16 a, Bytes16 b) {
    return {_mm_max_epu8(a.v, b.v)};
}
inline Bytes16 Load16(const std::uint8_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}
inline void Store(std::uint8_t* p, Bytes16 b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), b.v);
}
#endif
#if defined(TAVELO_SORTING_AVX2)
// Thirty-two bytes, for loops built for processors with 256-bit vectors; only call these
// from functions of the same target. The networks below are forced inline so that they take
// the caller's target.
struct Bytes32 {
    __m256i v;
};
__attribute__((target("avx2"))) inline Bytes32 Min(Bytes32 a, Bytes32 b) {
    return {_mm256_min_epu8(a.v, b.v)};
}
__attribute__((target("avx2"))) inline Bytes32 Max(Bytes32 a, Bytes32 b) {
    return {_mm256_max_epu8(a.v, b.v)};
}
__attribute__((target("avx2"))) inline Bytes32 Load32(const std::uint8_t* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}
__attribute__((target("avx2"))) inline void Store(std::uint8_t* p, Bytes32 b) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), b.v);
}
#endif
#if defined(TAVELO_SORTING_AVX512)
// Sixty-four bytes, for loops built for processors with 512-bit byte operations; the same
// rule as for thirty-two.
#define TAVELO_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
struct Bytes64 {
    __m512i v;
};
TAVELO_TARGET_AVX512 inline Bytes64 Min(Bytes64 a, Bytes64 b) {
    return {_mm512_min_epu8(a.v, b.v)};
}
TAVELO_TARGET_AVX512 inline Bytes64 Max(Bytes64 a, Bytes64 b) {
    return {_mm512_max_epu8(a.v, b.v)};
}
#endif

// A compare-exchange that leaves the smaller value in a.
template <class T> [[gnu::always_inline]] inline void Order(T& a, T& b) {
    const T lo = Min(a, b), hi = Max(a, b);
    a = lo;
    b = hi;
}

// The third, fourth and fifth smallest of seven values. (Vectors come by reference: GCC
// notes an old ABI change for wide vectors passed by value, though nothing is passed here.)
template <class T>
[[gnu::always_inline]] inline void Middle3Of7(const T& a0, const T& a1, const T& a2, const T& a3,
                                              const T& a4, const T& a5, const T& a6, T& k3, T& k4,
                                              T& k5) {
    T v0 = a0, v1 = a1, v2 = a2, v3 = a3, v4 = a4, v5 = a5, v6 = a6;
    Order(v0, v6), Order(v2, v3), Order(v4, v5);
    Order(v0, v2), Order(v1, v4), Order(v3, v6);
    Order(v0, v1), Order(v2, v5), Order(v3, v4);
    Order(v1, v2), Order(v4, v6);
    Order(v2, v3), Order(v4, v5);
    Order(v1, v2), Order(v3, v4), Order(v5, v6);
    k3 = v2, k4 = v3, k5 = v4;
}

// The fourth and fifth smallest of eight values.
template <class T>
[[gnu::always_inline]] inline void Middle2Of8(const T& a0, const T& a1, const T& a2, const T& a3,
                                              const T& a4, const T& a5, const T& a6, const T& a7,
                                              T& s4, T& s5) {
    T v0 = a0, v1 = a1, v2 = a2, v3 = a3, v4 = a4, v5 = a5, v6 = a6, v7 = a7;
    Order(v0, v2), Order(v1, v3), Order(v4, v6), Order(v5, v7);
    Order(v0, v4), Order(v1, v5), Order(v2, v6), Order(v3, v7);
    Order(v0, v1), Order(v2, v3), Order(v4, v5), Order(v6, v7);
    Order(v2, v4), Order(v3, v5);
    Order(v1, v4), Order(v3, v6);
    Order(v1, v2), Order(v3, v4), Order(v5, v6);
    s4 = v3, s5 = v4;
}

} // namespace tavelo::gfx::sorting
