#pragma once
// The pictures a form designer shows for each control in its toolbox: 16 x 15 pixel,
// 24-bit bitmaps stored as resources of the library under fixed numbers. They are drawn
// in code at compile time into the resource section of the library file (no image files to
// ship; platform/resources reads them out of the file) and handed out as BMP file bytes, which
// any picture loader reads. An unknown resource number gives an empty span.
#include <cstdint>
#include <span>

namespace tavelo::frame {

constexpr int ToolboxBitmapWidth = 16;
constexpr int ToolboxBitmapHeight = 15;

// Resource numbers, as the registration records them next to the library path.
constexpr int ProgressBoxBitmapResource = 30000;
constexpr int CommandBoxBitmapResource = 30001;
constexpr int DateBoxBitmapResource = 30002;

// The BMP file bytes (file header, 40-byte info header, bottom-up BGR rows) of a toolbox
// bitmap; the bytes live as long as the library is loaded.
std::span<const std::uint8_t> ToolboxBitmap(int resourceId) noexcept;

} // namespace tavelo::frame
