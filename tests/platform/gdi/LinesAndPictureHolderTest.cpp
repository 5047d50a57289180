// Level and upright lines drawn as runs cover exactly the pixels of the stepping rule (start
// included, end left out, either direction, clipped), and the picture holder renders its
// picture at the top-left over its background on a surface of its own.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/PictureHolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelo::platform::gdi;

namespace {

// A memory context on a w x h 24-bit bitmap cleared to white.
struct Canvas {
    Canvas(int w, int h) : dc(CreateCompatibleDC(HDC{})) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        bitmap = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        ClearDC(dc, 0xFFFFFF);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(LineRuns, LevelAndUprightLinesLeaveOutTheirEndPoint) {
    struct Case {
        int x1, y1, x2, y2;
        std::vector<POINT> drawn; // every pixel the line covers on a 6 x 6 canvas
    };
    const std::vector<Case> cases = {
        {1, 2, 4, 2, {{1, 2}, {2, 2}, {3, 2}}},
        {4, 2, 1, 2, {{4, 2}, {3, 2}, {2, 2}}},
        {3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}}},
        {3, 3, 3, 0, {{3, 3}, {3, 2}, {3, 1}}},
        {2, 2, 2, 2, {}},                // no length: nothing
        {-3, 1, 2, 1, {{0, 1}, {1, 1}}}, // clipped at the left edge
        {4, 5, 4, 9, {{4, 5}}},          // clipped at the bottom
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 6);
        ASSERT_TRUE(DrawLine(canvas.dc, c.x1, c.y1, c.x2, c.y2, 0x0000FF));
        int count = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                bool want = false;
                for (const POINT& p : c.drawn)
                    want = want || (p.x == x && p.y == y);
                EXPECT_EQ(GetPixel(canvas.dc, x, y), want ? 0x0000FFu : 0xFFFFFFu)
                    << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ") at " << x
                    << "," << y;
                count += want;
            }
        EXPECT_EQ(count, static_cast<int>(c.drawn.size()));
    }
}

std::shared_ptr<StdPicture> Bitmap(int w, int h, COLORREF colour) {
    Canvas canvas(w, h);
    ClearDC(canvas.dc, colour);
    HBITMAP copy = CreateCompatibleBitmap(canvas.dc, w, h);
    HDC dc = CreateCompatibleDC(HDC{});
    HGDIOBJ old = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, w, h, canvas.dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    return StdPicture::FromBitmap(copy);
}

TEST(PictureHolder, RendersThePictureOverItsBackground) {
    PictureHolder holder;
    ASSERT_TRUE(holder.hDC());
    EXPECT_EQ(holder.SurfaceWidth(), 1);
    holder.setBackColor(0x00336699);
    EXPECT_EQ(GetPixel(holder.hDC(), 0, 0), 0x00336699u);

    holder.setPicture(Bitmap(5, 3, 0x0000FF00));
    EXPECT_EQ(holder.SurfaceWidth(), 5);
    EXPECT_EQ(holder.SurfaceHeight(), 3);
    EXPECT_EQ(GetPixel(holder.hDC(), 4, 2), 0x0000FF00u);

    // A system colour as background is resolved when rendering.
    holder.setPicture(nullptr);
    holder.setBackColor(0x8000000Fu);
    EXPECT_EQ(GetPixel(holder.hDC(), 0, 0), GetSysColor(15));
}

} // namespace
