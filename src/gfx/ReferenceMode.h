#pragma once
// Every raster operation with a fast loop keeps the plain step-by-step loop beside it.
// The plain loops run when TAVELO_GFX_REFERENCE=1 is in the environment at start-up, or
// when a test switches them on to compare both paths byte for byte.

namespace tavelo::gfx {

// True when the step-by-step loops must run instead of the fast ones.
bool ReferenceLoops() noexcept;
// Forces (true) or releases (false) the step-by-step loops for the whole process.
void SetReferenceLoops(bool on) noexcept;

} // namespace tavelo::gfx
