#pragma once
// Small picture fixtures drawn pixel by pixel: a 24-bit bitmap of any colours, and an icon
// made of such a bitmap and a mask. Header-only and on the drawing layer alone, so tests that
// load the built library can use it as well as those that link the modules.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavelo::testsupport {

// RGB (red in the low byte) of pixel (x, y), y counted from the top.
using PixelColour = std::function<std::int32_t(int x, int y)>;

// A 24-bit DIB section whose pixel (x, y) is colour(x, y); the caller owns it.
inline platform::gdi::HBITMAP MakeDib24(int w, int h, const PixelColour& colour) {
    namespace gdi = platform::gdi;
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    gdi::HBITMAP bmp = gdi::CreateDIBSection(gdi::HDC{}, &info, 0, &bits, nullptr, 0);
    auto* p = static_cast<std::uint8_t*>(bits);
    const int stride = (3 * w + 3) & ~3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::int32_t c = colour(x, y);
            std::uint8_t* px = p + static_cast<std::size_t>(h - 1 - y) * stride + 3 * x;
            px[0] = static_cast<std::uint8_t>((c >> 16) & 255);
            px[1] = static_cast<std::uint8_t>((c >> 8) & 255);
            px[2] = static_cast<std::uint8_t>(c & 255);
        }
    return bmp;
}

inline std::shared_ptr<platform::gdi::StdPicture> MakeBitmap(int w, int h,
                                                             const PixelColour& colour) {
    return platform::gdi::StdPicture::FromBitmap(MakeDib24(w, h, colour), true);
}

// A w x h icon of colour(x, y), transparent where transparent(x, y). A well-formed icon is
// black in its image where it is transparent; other colours there invert what lies beneath.
inline std::shared_ptr<platform::gdi::StdPicture>
MakeIcon(int w, int h, const PixelColour& colour,
         const std::function<bool(int, int)>& transparent) {
    namespace gdi = platform::gdi;
    gdi::ICONINFO info;
    info.hbmColor = MakeDib24(w, h, colour);
    info.hbmMask = MakeDib24(w, h, [&](int x, int y) { return transparent(x, y) ? 0xFFFFFF : 0; });
    gdi::HICON icon = gdi::CreateIconIndirect(&info); // copies both images
    gdi::DeleteObject(info.hbmColor);
    gdi::DeleteObject(info.hbmMask);
    return gdi::StdPicture::FromIcon(icon, true);
}

} // namespace tavelo::testsupport
