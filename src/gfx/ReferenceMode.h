#pragma once
// Every raster operation with a fast loop keeps the plain step-by-step loop beside it.
// The plain loops run when TAVELO_GFX_REFERENCE=1 is in the environment at start-up, or
// when a test switches them on to compare both paths byte for byte.
// Loops with a 256-bit form pick it at run time where the processor has one; the 128-bit
// form stays for processors without, and runs everywhere when TAVELO_GFX_NARROW=1 is in the
// environment at start-up or a test asks for it, so both forms can be compared on one machine.
// A few loops have a 512-bit form too; TAVELO_GFX_MAX256=1 (or a test) holds them to 256 bits.

namespace tavelo::gfx {

// True when the step-by-step loops must run instead of the fast ones.
bool ReferenceLoops() noexcept;
// Forces (true) or releases (false) the step-by-step loops for the whole process.
void SetReferenceLoops(bool on) noexcept;

// True when the fast loops may use 256-bit vectors: the processor has them and the narrow
// form is not forced.
bool WideVectors() noexcept;
// Forces (true) or releases (false) the 128-bit form of the fast loops for the whole process.
void SetNarrowVectors(bool on) noexcept;

// True when the fast loops may use 512-bit vectors with byte operations and byte permutes:
// the processor has them and neither the 256-bit nor the 128-bit cap is set.
bool Vectors512() noexcept;
// Caps (true) or releases (false) the fast loops at 256-bit vectors for the whole process.
void SetVectorsAtMost256(bool on) noexcept;

} // namespace tavelo::gfx
