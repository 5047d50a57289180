#pragma once
// The in-place median of the cross of arm length 2 on a 24-bit surface, sixteen rows at a
// time in one 512-bit register.
#include <cstddef>
#include <cstdint>

namespace tavelo::gfx {

// Replaces every pixel from (2, 2) to (width - 3, height - 3) by the median of its cross,
// giving the bytes of the column-by-column walk in which every median sees the values
// already replaced before it. Returns false, touching nothing, where the processor has no
// 512-bit byte operations (or they are switched off); the caller then runs another loop.
bool CrossMedianInPlace512(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                           std::int32_t height);

} // namespace tavelo::gfx
