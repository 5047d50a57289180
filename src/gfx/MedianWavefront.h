#pragma once
// The in-place 3 x 3 median of a 24-bit surface, walked column after column as the plain
// loop does, with many columns in flight at once.
#include <cstddef>
#include <cstdint>

namespace tavelo::gfx {

// Replaces every pixel from (2, 2) to (width - 3, height - 3) by the median of its 3 x 3
// neighbourhood, columns left to right and each column from row 2 up, every median seeing
// the values already replaced before it. Returns false, touching nothing, where the
// processor has no vector form; the caller then runs the plain loop.
bool SquareMedianInPlace(std::uint8_t* base, std::ptrdiff_t stride, std::int32_t width,
                         std::int32_t height);

} // namespace tavelo::gfx
