#pragma once
// 32-bit arithmetic as the surface's callers expect it: a result that does not fit raises
// the runtime's overflow error (6) instead of wrapping.
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"

#include <cstdint>

namespace tavelo::gfx::checked {

[[noreturn]] inline void Overflow() {
    platform::automation::Raise(platform::automation::ErrorNumber::Overflow);
}

inline std::int32_t Add(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) Overflow();
    return r;
}
inline std::int32_t Sub(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) Overflow();
    return r;
}
inline std::int32_t Mul(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) Overflow();
    return r;
}
inline std::int32_t Abs(std::int32_t a) {
    if (a == INT32_MIN) Overflow();
    return a < 0 ? -a : a;
}
// A double held in a 32-bit integer after rounding half to even; NaN or out of range: 6.
inline std::int32_t RoundToInt32(double x) {
    const double r = platform::automation::Round(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) Overflow();
    return static_cast<std::int32_t>(r);
}

} // namespace tavelo::gfx::checked
