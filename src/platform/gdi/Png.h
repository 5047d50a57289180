#pragma once
// PNG export of any bitmap or device context (libpng), for tests, screenshots and the
// host's render command: 8-bit RGB, top row first, whatever the bitmap's depth or row order.
// Decoding is offered for tests that read a screenshot back.
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tavelo::platform::gdi {

// Empty vector for a stale handle.
std::vector<std::uint8_t> EncodePng(HBITMAP bitmap);
// The bitmap selected into dc (for a window context, only the window's area).
std::vector<std::uint8_t> EncodePng(HDC dc);
// False when the handle is stale or the file cannot be written.
bool SavePng(HBITMAP bitmap, const std::filesystem::path& path);
bool SavePng(HDC dc, const std::filesystem::path& path);
// A 32-bit bitmap from PNG data, the fourth byte of each pixel its alpha (255 where the
// image has none); RuntimeError 481 for data that is not a valid PNG.
HBITMAP DecodePng(std::span<const std::uint8_t> bytes);

} // namespace tavelo::platform::gdi
