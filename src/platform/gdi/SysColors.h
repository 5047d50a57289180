#pragma once
// System colours: the one table of the classic 3-D scheme (indices 0-30) that every window,
// control and drawing call of the platform uses, and the resolution of OLE colours whose
// high bit names an entry of that table. Indices outside the table give black.
#include <cstdint>

namespace tavelo::platform::gdi {

enum SysColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_ALTERNATEBTNFACE = 25,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};
constexpr int kSysColorCount = 31;

// The RGB value (0x00BBGGRR) of system colour `index`; 0 outside 0-30.
std::uint32_t GetSysColor(int index) noexcept;

// The RGB value a drawing call uses for a colour: without the high bit its low 24 bits,
// else the system colour of its low 31 bits.
std::uint32_t ResolveColor(std::uint32_t oleColor) noexcept;

} // namespace tavelo::platform::gdi
