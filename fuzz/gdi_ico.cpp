// ICO decoding of arbitrary bytes: either a picture or error 481, never a crash or a large
// allocation; a decoded picture must also render and save.
#include "platform/automation/RuntimeError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"

#include <cstdint>
#include <cstdlib>

using namespace tavelo::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto picture =
            gdi::StdPicture::FromIcon(gdi::DecodeIco(std::span<const std::uint8_t>(data, size)));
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
