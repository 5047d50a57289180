#pragma once
// A bitmap selected into its own memory context, for the gdi tests.
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <cstring>

namespace tavelo::platform::gdi::testing {

struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    std::uint8_t* bits = nullptr;
    int width, height, bpp, stride;

    Surface(int w, int h, int bitsPerPixel = 24, bool topDown = false)
        : width(w), height(h), bpp(bitsPerPixel), stride(((w * bitsPerPixel + 31) / 32) * 4) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = topDown ? -h : h;
        info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
        for (int i = 0; i < 256; ++i) { // 8 bits: a grey ramp
            const auto v = static_cast<BYTE>(i);
            info.bmiColors[i] = RGBQUAD{v, v, v, 0};
        }
        void* p = nullptr;
        bitmap = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<std::uint8_t*>(p);
        dc = CreateCompatibleDC(HDC{});
        previous = SelectObject(dc, bitmap);
    }
    ~Surface() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void Clear(COLORREF c) { ClearDC(dc, c); }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    // The bytes of pixel (x, y), y counted from the top as a context counts it.
    const std::uint8_t* Bytes(int x, int y, bool topDown = false) const {
        const int row = topDown ? y : height - 1 - y;
        return bits + row * stride + x * (bpp / 8);
    }
};

} // namespace tavelo::platform::gdi::testing
