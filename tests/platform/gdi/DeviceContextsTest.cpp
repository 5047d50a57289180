/*
 * Checks where device contexts come from and what state they carry. Memory contexts start with a
 * stock bitmap, window contexts draw into a surface that a registered provider hands out, and the
 * desktop's context describes a screen of fixed size. Contexts from GetDC go back through
 * ReleaseDC, those from CreateCompatibleDC through DeleteDC. The provider outlasts the call that
 * sets it, so the test that installs one takes it away again.
 */
#include "Surface.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <climits>

namespace tavelo::platform::gdi {
namespace {

using testing::Surface;

TEST(DeviceContexts, MemoryContextsStartWithAStockBitmap) {
    const HDC dc = CreateCompatibleDC(HDC{});
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    const HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP bm;
    ASSERT_GT(GetObjectA(stock, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    SIZE ext;
    EXPECT_TRUE(GetWindowExtEx(dc, &ext));
    EXPECT_EQ(ext.cy, 1);
    const HDC second = CreateCompatibleDC(dc);
    EXPECT_TRUE(second);
    // A null handle is accepted as the model, a made-up one is not.
    EXPECT_FALSE(CreateCompatibleDC(HDC{0xDEAD}));
    DeleteDC(second);
    DeleteDC(dc);
}

TEST(DeviceContexts, MulDivRoundsAndRefuses) {
    struct Case {
        int a, b, c, expected;
    };
    // Halves round away from zero: 7 * -2 / 4 = -3.5 gives -4. A zero divisor or a result that
    // does not fit gives -1, which can also be a real result, as for -1 * 1 / 2. INT_MAX * INT_MAX
    // needs a 64-bit product before the division.
    for (const Case k :
         {Case{8, 96, 72, 11}, Case{10, 96, 72, 13}, Case{9, 96, 72, 12}, Case{1, 1, 2, 1},
          Case{-1, 1, 2, -1}, Case{3, 1, 2, 2}, Case{-3, 1, 2, -2}, Case{5, 5, 0, -1},
          Case{INT_MAX, 2, 1, -1}, Case{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, Case{7, -2, 4, -4}}) {
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
    }
}

TEST(DeviceContexts, WindowContextsDrawIntoTheProvidedSurface) {
    Surface backing(20, 10);
    backing.Clear(0xFFFFFF);
    const HWND window{0x4242};
    // The window sits at (5, 2) of the backing bitmap and is 10 x 6. The callback holds references
    // to locals, so it has to be unregistered before this test returns.
    SetWindowSurfaceProvider([&](HWND w) -> std::optional<WindowSurface> {
        if (w != window) return std::nullopt;
        return WindowSurface{backing.bitmap, POINT{5, 2}, RECT{5, 2, 15, 8}};
    });
    const HDC dc = GetDC(window);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetObjectType(dc), OBJ_DC);
    SetPixel(dc, 0, 0, 0x0000FF);
    EXPECT_EQ(backing.At(5, 2), 0x0000FFu);
    FillBox(dc, -5, -5, 100, 100, 0x00FF00); // clipped to the window's area
    EXPECT_EQ(backing.At(4, 2), 0xFFFFFFu);
    EXPECT_EQ(backing.At(14, 7), 0x00FF00u);
    EXPECT_EQ(backing.At(15, 7), 0xFFFFFFu);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), 2);
    // The clip box is in window coordinates: 15 - 5 = 10.
    EXPECT_EQ(box.right, 10);
    EXPECT_FALSE(SelectObject(dc, backing.bitmap)); // a window keeps its surface
    EXPECT_FALSE(GetDC(HWND{0x4343}));
    EXPECT_EQ(ReleaseDC(HWND{0x4343}, dc), 0); // not that window's context
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    SetWindowSurfaceProvider(nullptr);
    EXPECT_FALSE(GetDC(window));
}

TEST(DeviceContexts, DesktopContextIsTheScreen) {
    const HWND desktop = GetDesktopWindow();
    const HDC screen = GetDC(desktop);
    ASSERT_TRUE(screen);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    const HDC memory = CreateCompatibleDC(screen);
    EXPECT_TRUE(memory);
    EXPECT_EQ(ReleaseDC(desktop, screen), 1);
    EXPECT_EQ(ReleaseDC(HWND{}, GetDC(HWND{})), 1); // the screen's context is anyone's
    DeleteDC(memory);
}

TEST(DeviceContexts, SelectReturnsWhatWasThereAndStateSettersReturnPrevious) {
    Surface s(2, 2);
    LOGFONTA lf;
    lf.lfHeight = -9;
    const HFONT f = CreateFontIndirectA(&lf);
    const HGDIOBJ old = SelectObject(s.dc, f);
    EXPECT_EQ(GetObjectType(old), OBJ_FONT);
    EXPECT_EQ(SelectObject(s.dc, old), HGDIOBJ(f));
    EXPECT_EQ(SetBkMode(s.dc, TRANSPARENT), OPAQUE);
    // 7 is not a background mode, so the setter reports 0 instead of the previous mode.
    EXPECT_EQ(SetBkMode(s.dc, 7), 0);
    EXPECT_EQ(SetTextColor(s.dc, 0x123456), 0u);
    EXPECT_EQ(SetTextColor(s.dc, 0), 0x123456u);
    EXPECT_EQ(SetBkColor(s.dc, 0), 0xFFFFFFu);
    LOGFONTA back;
    EXPECT_EQ(GetObjectA(f, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -9);
    DeleteObject(f);
}

} // namespace
} // namespace tavelo::platform::gdi
