// The classic 3-D colour scheme: grey button faces with white highlights and two shades of
// shadow, navy selections, white windows with black text. The one table every drawing call
// resolves system colours through.
#include "platform/gdi/SysColors.h"

#include "platform/automation/OleColor.h"

namespace tavelo::platform::gdi {
namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}

constexpr std::uint32_t kScheme[kSysColorCount] = {
    Rgb(212, 208, 200), // 0 scroll bar
    Rgb(58, 110, 165),  // 1 desktop
    Rgb(10, 36, 106),   // 2 active caption
    Rgb(128, 128, 128), // 3 inactive caption
    Rgb(212, 208, 200), // 4 menu
    Rgb(255, 255, 255), // 5 window background
    Rgb(0, 0, 0),       // 6 window frame
    Rgb(0, 0, 0),       // 7 menu text
    Rgb(0, 0, 0),       // 8 window text
    Rgb(255, 255, 255), // 9 caption text
    Rgb(212, 208, 200), // 10 active border
    Rgb(212, 208, 200), // 11 inactive border
    Rgb(128, 128, 128), // 12 application workspace
    Rgb(10, 36, 106),   // 13 selection background
    Rgb(255, 255, 255), // 14 selection text
    Rgb(212, 208, 200), // 15 button face
    Rgb(128, 128, 128), // 16 button shadow
    Rgb(128, 128, 128), // 17 disabled text
    Rgb(0, 0, 0),       // 18 button text
    Rgb(212, 208, 200), // 19 inactive caption text
    Rgb(255, 255, 255), // 20 button highlight
    Rgb(64, 64, 64),    // 21 3-D dark shadow
    Rgb(212, 208, 200), // 22 3-D light
    Rgb(0, 0, 0),       // 23 tooltip text
    Rgb(255, 255, 225), // 24 tooltip background
    Rgb(181, 181, 181), // 25 alternate button face
    Rgb(0, 0, 128),     // 26 hot-tracked item
    Rgb(166, 202, 240), // 27 active caption gradient
    Rgb(192, 192, 192), // 28 inactive caption gradient
    Rgb(10, 36, 106),   // 29 menu highlight
    Rgb(212, 208, 200), // 30 menu bar
};

} // namespace

std::uint32_t GetSysColor(int index) noexcept {
    return (index >= 0 && index < kSysColorCount) ? kScheme[index] : 0;
}

std::uint32_t ResolveColor(std::uint32_t oleColor) noexcept {
    if (!automation::IsSystemColor(oleColor)) return oleColor & 0xFFFFFFu;
    const std::uint32_t index = oleColor & 0x7FFFFFFFu;
    return index < static_cast<std::uint32_t>(kSysColorCount) ? kScheme[index] : 0;
}

} // namespace tavelo::platform::gdi
