#pragma once
// Shared body of the picture decoder fuzz targets: a decoded picture must render into a
// small bitmap at an offset and save back; anything else must be error 481.
#include "platform/automation/RuntimeError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace tavelo::fuzz {

template <class Decode>
int DecodeRenderAndSave(const std::uint8_t* data, std::size_t size, Decode decode) {
    using namespace tavelo::platform;
    try {
        auto picture = decode(std::span<const std::uint8_t>(data, size));
        const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
        gdi::BITMAPINFO info{};
        info.bmiHeader.biWidth = 16;
        info.bmiHeader.biHeight = 16;
        info.bmiHeader.biBitCount = 24;
        const gdi::HBITMAP target =
            gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, nullptr, nullptr, 0);
        const gdi::HGDIOBJ old = gdi::SelectObject(dc, target);
        picture->Render(dc, -3, -2, 0x00FF00);
        (void)picture->SaveToBytes();
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(target);
        gdi::DeleteDC(dc);
    } catch (const automation::RuntimeError& e) {
        if (e.number() != 481) std::abort();
    }
    return 0;
}

} // namespace tavelo::fuzz
