#pragma once
// OLE colours: a 32-bit value that is either a plain RGB value (red in the low byte, then
// green, then blue) or, with the high bit set, an index into the system colour table in the
// low bits (0x8000000F is the button face). Resolving system colours is the gdi layer's
// business; these helpers only build and split the values.
#include <cstdint>

namespace tavelo::platform::automation {

using OLE_COLOR = std::uint32_t;

constexpr OLE_COLOR SystemColorFlag = 0x80000000u;

constexpr bool IsSystemColor(OLE_COLOR c) noexcept {
    return (c & SystemColorFlag) != 0;
}
// The system colour index of a system OLE colour (its low byte; GetSysColor indices < 256).
constexpr int SystemColorIndex(OLE_COLOR c) noexcept {
    return static_cast<int>(c & 0xFFu);
}
constexpr OLE_COLOR SystemColor(int index) noexcept {
    return SystemColorFlag | (static_cast<OLE_COLOR>(index) & 0xFFu);
}

// red + 256 * green + 65536 * blue; each channel taken modulo 256.
constexpr std::int32_t RGB(int red, int green, int blue) noexcept {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(red) & 0xFFu) |
                                     ((static_cast<std::uint32_t>(green) & 0xFFu) << 8) |
                                     ((static_cast<std::uint32_t>(blue) & 0xFFu) << 16));
}
constexpr int RedOf(std::int32_t rgb) noexcept {
    return rgb & 0xFF;
}
constexpr int GreenOf(std::int32_t rgb) noexcept {
    return (rgb >> 8) & 0xFF;
}
constexpr int BlueOf(std::int32_t rgb) noexcept {
    return (rgb >> 16) & 0xFF;
}

} // namespace tavelo::platform::automation
