#pragma once
// Row kernels behind the colour operations' fast loops. Each works on the first 3 x width
// bytes of one 24-bit row (never the padding) and gives exactly the bytes of the per-pixel
// rules in ColorModel.h: sixteen pixels at a time with vector instructions where the
// processor has them, one at a time for the rest of the row.
#include <cstdint>

namespace tavelo::gfx::rows {

struct Mask {
    std::uint8_t blue, green, red;
};

// Grey of the standard weights (standard) or of the largest channel; pixels of the mask
// colour stay.
void Gray(std::uint8_t* row, std::int32_t width, Mask mask, bool standard);
// The byte at offset k (0 blue, 1 green, 2 red) copied into the other two.
void Channel(std::uint8_t* row, std::int32_t width, int k);
// Hue (4), saturation (8) or lightness (16), rounded, into all three bytes.
void Component(std::uint8_t* row, std::int32_t width, int code);
// The lightness Component(.., 16) would write, one byte per pixel into out; the row stays.
void LightnessInto(const std::uint8_t* row, std::int32_t width, std::uint8_t* out);
// Hue into red, saturation into green, lightness into blue; and back.
void RgbToHsl(std::uint8_t* row, std::int32_t width);
void HslToRgb(std::uint8_t* row, std::int32_t width);

// A per-channel table (blue, green, red) applied to every pixel that is not the mask colour.
// When every entry of a channel c equals (v + offset[c]) * multiplier >> shift for v = 0..255
// with 32-bit products, the vector loop computes it instead of looking it up.
struct ChannelTables {
    std::uint8_t table[3][256];
    bool affine = false;
    std::uint32_t offset[3] = {};
    std::uint32_t multiplier = 0;
    int shift = 0;
    bool narrow = false; // every product fits in 16 bits
};
// Looks for the multiplier and shift above, for tables of floor((v + offset) / divisor);
// leaves affine false when there is none.
void FindAffineForm(ChannelTables& tables, double divisor);
void ApplyTables(std::uint8_t* row, std::int32_t width, Mask mask, const ChannelTables& tables);

} // namespace tavelo::gfx::rows
