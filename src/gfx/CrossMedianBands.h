#pragma once
// The in-place median of the cross of arm length 2 on a 24-bit surface, a band of rows at
// a time in one vector register: sixteen rows in 512-bit vectors, eight in 256-bit ones.
#include <cstddef>
#include <cstdint>

namespace tavelo::gfx {

// Replaces every pixel from (2, 2) to (width - 3, height - 3) by the median of its cross,
// giving the bytes of the column-by-column walk in which every median sees the values
// already replaced before it. Returns false, touching nothing, where the processor has no
// 256-bit vectors (or they are switched off); the caller then runs another loop.
bool CrossMedianInBands(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                        std::int32_t height);

} // namespace tavelo::gfx
