#pragma once
// Bilinear resampling of 24-bit rows with 256-bit vectors, giving the bytes of the plain
// loop's two single-precision stages. Where a stage's weight has a whole-number form that
// gives the same result for every pair of bytes, the stage runs in 16-bit integers: the
// first over the interleaved source rows, the second picking each byte's neighbours out of
// the first's row by byte shuffles; pixels whose weight has none take the single-precision
// stage. Near one half, runs of ten destination pixels take their neighbours from fixed
// places in the first stage's row, with no shuffles to look up. A scale down too steep for the
// shuffles' windows runs both stages in single precision on one float plane per channel, each
// source row split once.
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

// One stage of the resampling mixes two whole numbers p0 and p1 (0 .. 255) with a weight w
// as nearbyint((1 - w) * p0 + w * p1) in single precision. Where w allows it, that equals
// p0 + FixedStep(fixed, p1 - p0), computed in 16-bit integers from w * 2^24.
struct FixedWeight {
    std::uint16_t high = 0; // w * 2^24, rounded, is high * 256 + low
    std::uint16_t low = 0;
};
// True when p0 + FixedStep(fixed, p1 - p0) gives the single-precision result for every pair
// p0, p1 in 0 .. 255. Sets fixed either way.
//
// Why it holds: with t = w * d and d = p1 - p0, the single-precision sum lies within
// 2^-15 of p0 + t (three roundings of values below 256, and 1 - w rounded), and w * 2^24
// rounded moves t by less than 2^-17. So wherever t lies further than 2^-14 from the
// nearest half, both round to p0 + the integer nearest t. The few d whose t lies closer are
// checked one by one against the single-precision mix for every p0 they reach.
bool CertifyWeight(float w, FixedWeight& fixed);
// The integer nearest to w * d (|d| <= 255) by the 16-bit steps of the vector loops.
std::int32_t FixedStep(FixedWeight fixed, std::int32_t d);
// The single-precision stage itself, as the plain loop computes it.
float MixStage(float w, float p0, float p1);

// Most weights need no check at all. Where w * 65536 is a whole number k (every weight of a
// coordinate from 128 up, whose fraction has at most 16 bits), the products, 1 - w and the
// sum are all exact in single precision, so the stage is p0 + w * d rounded to nearest with
// halves to the even sum: from k * |d| < 2^24, its high 16 bits are the whole part and its
// low 16 the fraction, and a fraction of exactly 1/2 rounds by the parity of the sum.
// True, setting k, when w has that form.
bool ExactWeight(float w, std::uint16_t& k);
// The stage for an exact weight k / 65536, in whole numbers.
std::int32_t ExactMix(std::uint16_t k, std::int32_t p0, std::int32_t p1);
// The first stage over count bytes of two rows with an exact weight: to[i] mixes r0[i] and
// r1[i]. With 256-bit vectors where the processor has them.
void ExactRows(const std::uint8_t* r0, const std::uint8_t* r1, std::size_t count, std::uint16_t k,
               std::uint8_t* to);

// Writes the resampled pixels into every destination row. Returns false, touching nothing,
// where the processor has no 256-bit vectors or the 128-bit form is forced; the caller then
// runs its own loops.
bool ResampleWide(const ResampleGeometry& g);

} // namespace tavelo::gfx
