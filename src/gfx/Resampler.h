#pragma once
// Bilinear resampling of 24-bit rows with 256-bit vectors. The source rows are split into
// one plane of floats per channel, each row converted once however many destination rows
// read it; the first stage mixes two such rows into planes of rounded floats, and the
// second picks each pixel's left and right neighbours out of those planes by permutes,
// eight destination pixels at a time. Every value goes through the same single-precision
// multiplies, adds and roundings as the plain loop, so the bytes are the same.
#include <cstddef>
#include <cstdint>

namespace tavelo::gfx {

struct ResampleGeometry {
    const std::uint8_t* source; // row 0; row r starts r * sourceStride bytes further
    std::ptrdiff_t sourceStride;
    std::int32_t sourceWidth, sourceHeight;
    std::uint8_t* dest; // row 0 of the destination; only its 3 x destWidth bytes are written
    std::ptrdiff_t destStride;
    std::int32_t destWidth, destHeight;
    float rx, ry; // source pixels per destination pixel, as the plain loop computes them
};

// Writes the resampled pixels into every destination row. Returns false, touching nothing,
// where the processor has no 256-bit vectors or the 128-bit form is forced; the caller then
// runs its own loops.
bool ResampleWide(const ResampleGeometry& g);

} // namespace tavelo::gfx
