#pragma once
// The row loops of the fast convolution. Sums run in 16-bit lanes; the caller has checked
// that every weighted sum fits them. Each loop has a 128-bit form and, picked at run time,
// 256- and 512-bit forms; all give the bytes of the plain loop.
#include <cstdint>

namespace tavelo::gfx::convolution {

// How a sum becomes a byte: the quotient truncated toward zero, the add colour of the
// byte's channel, the clamp to 0..255. In the lanes the quotient is |S| * multiplier >>
// (16 + shift) with the sign put back, for a multiplier proven exact for every |S| up to
// the largest the kernel can reach.
struct Quotient {
    std::int32_t weight = 1;
    std::int32_t multiplier = 0;
    std::int32_t shift = 0;
    bool unit = true;         // the weight is 1 or -1: no division
    std::int16_t add[3] = {}; // blue, green, red
    // The add colour of lane l in a block that starts at channel p: lanes[p][l].
    alignas(64) std::int16_t lanes[3][64] = {};

    std::uint8_t Byte(std::int32_t sum, std::int32_t n) const; // n: the byte's place in the row
};

// False when no 16-bit multiplier divides every |S| up to `largest` exactly.
bool MakeQuotient(std::int32_t weight, std::int64_t largest, const std::int16_t add[3],
                  Quotient& q);

// vertical[m] = the sum over j of factors[j] * rows[j][m], for m < bytes. The centre row
// (rows[size / 2]) is copied into `keep` on the way, and the row at `ahead` is fetched into
// cache for a later call.
void ColumnSums(const std::uint8_t* const* rows, const std::int16_t* factors, std::int32_t size,
                std::int32_t bytes, std::int16_t* vertical, std::uint8_t* keep,
                const std::uint8_t* ahead);

// out[n] = q's byte of the sum over i of factors[i] * centre[n + 3 * (i - size / 2)], for
// n < count.
void RowSums(const std::int16_t* centre, const std::int16_t* factors, std::int32_t size,
             std::int32_t count, const Quotient& q, std::uint8_t* out);

// out[n] = q's byte of the sum over t of weights[t] * from[t][n], for n < count; the row at
// `ahead` is fetched into cache for a later call.
void TapSums(const std::uint8_t* const* from, const std::int16_t* weights, std::int32_t taps,
             std::int32_t count, const Quotient& q, std::uint8_t* out, const std::uint8_t* ahead);

} // namespace tavelo::gfx::convolution
