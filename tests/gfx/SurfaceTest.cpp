// Surface lifecycle, layout, views, sessions, viewport, pictures and the random table.
#include "SurfaceTesting.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"

#include <gtest/gtest.h>

namespace tavelo::gfx {
namespace {

using namespace testing;
namespace gdi = platform::gdi;

// The stride is the row's bytes rounded up to a multiple of four. Three 24-bit pixels take 9 bytes
// and so 12, while four take exactly 12 and gain no padding; five 8-bit pixels become 8, and three
// 16-bit ones go from 6 to 8.
TEST(SurfaceLayout, ScanLinesArePaddedToFourBytes) {
    struct Case {
        std::int32_t width, height, bits, stride;
    };
    const Case cases[] = {{3, 2, 24, 12}, {4, 2, 24, 12}, {1, 1, 24, 4},
                          {5, 1, 8, 8},   {3, 1, 16, 8},  {3, 1, 32, 12}};
    for (const Case& c : cases) {
        clsGFX_2D s;
        ASSERT_TRUE(s.Create(c.width, c.height, c.bits));
        EXPECT_EQ(s.Get_BytesPerScanLine(), c.stride)
            << c.width << "x" << c.height << "@" << c.bits;
        EXPECT_EQ(s.Get_BytesPerPixel(), c.bits / 8);
        EXPECT_EQ(s.Get_Width(), c.width);
        EXPECT_EQ(s.Get_Height(), c.height);
        EXPECT_TRUE(s.Get_hDC());
        EXPECT_TRUE(s.Get_hDIB());
        EXPECT_NE(s.Get_ptrDIBSection(), nullptr);
        for (std::uint8_t b : Bytes(s))
            ASSERT_EQ(b, 0); // a new surface is black
    }
}

// Before the first Create every getter still answers, with zero, a null handle or an empty
// message, so callers can use a zero width as the sign of an empty instance.
TEST(SurfaceLayout, NewInstanceHasNothing) {
    clsGFX_2D s;
    EXPECT_EQ(s.Get_Width(), 0);
    EXPECT_EQ(s.Get_Height(), 0);
    EXPECT_EQ(s.Get_BytesPerPixel(), 0);
    EXPECT_EQ(s.Get_BytesPerScanLine(), 0);
    EXPECT_FALSE(s.Get_hDC());
    EXPECT_FALSE(s.Get_hDIB());
    EXPECT_EQ(s.Get_ptrDIBSection(), nullptr);
    EXPECT_EQ(s.Get_LastError(), "");
}

TEST(SurfaceLayout, FillPutsBlueGreenRedInMemory) {
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(1, 1));
    // RGB packs red into the lowest byte, so 255 is pure red. Memory holds the channels the other
    // way round, which puts that red at byte 2 of the pixel.
    s.Color_Fill(255);
    const std::uint8_t* p = s.Get_ptrDIBSection();
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
}

TEST(SurfaceCreate, RefusesSizesItCannotHold) {
    struct Case {
        std::int32_t width, height, bits;
    };
    // The size check has to be done in more than 32 bits. For example, 2^30 x 2 at 8 bits needs
    // 2^31 bytes, one more than a signed 32-bit count can hold, and 40000 x 40000 at 24 bits needs
    // 4.8 thousand million.
    const Case cases[] = {
        {0, 5, 24},         {5, 0, 24},         {-3, 5, 24},
        {5, -3, 24},                                             // nothing to hold, or top-down
        {4, 4, 4},          {4, 4, 1},          {4, 4, 12},      // not addressable by bytes
        {40000, 40000, 24}, {INT32_MAX, 1, 24}, {1 << 30, 2, 8}, // byte count leaves 32 bits
    };
    for (const Case& c : cases) {
        clsGFX_2D s;
        // A valid surface comes first so that the refusal has something to drop: a failed Create
        // leaves the instance empty and does not keep the old 2 x 2 bitmap.
        ASSERT_TRUE(s.Create(2, 2));
        EXPECT_FALSE(s.Create(c.width, c.height, c.bits))
            << c.width << "x" << c.height << "@" << c.bits;
        EXPECT_FALSE(s.Get_hDC());
        EXPECT_FALSE(s.Get_hDIB());
        EXPECT_EQ(s.Get_ptrDIBSection(), nullptr);
        // No operation finds pixels that are not there.
        s.Draw_StartSession();
        s.Color_Fill(RGB(1, 2, 3));
        // Nothing to write at depth 0, and nothing to read back.
        EXPECT_EQ(ErrorOf([&] { s.Draw_Pixel(0, 0, RGB(9, 9, 9)); }), 0);
        EXPECT_EQ(s.Draw_ReadPixel(0, 0), 0);
        // Unlike the pixel calls, which return quietly here, Draw_Clear raises error 9 without
        // pixels even though Draw_StartSession was called.
        EXPECT_EQ(ErrorOf([&] { s.Draw_Clear(); }), 9);
        s.Draw_EndSession();
    }
}

TEST(SurfaceViews, ViewIndexChecks) {
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(3, 2));
    PixelView v;
    EXPECT_EQ(ErrorOf([&] { v(0, 0); }), 9); // detached
    ASSERT_TRUE(s.Data_Get(v));
    // Columns count bytes, not pixels, and include the padding: 3 pixels x 3 bytes = 9, padded to
    // 12.
    EXPECT_EQ(v.Columns(), 12);
    EXPECT_EQ(v.Rows(), 2);
    v(11, 1) = 7; // padding of the top row is inside the view
    // Row 1 starts at byte 12, so column 11 of it is byte 12 + 11 = 23, the last of the 24 bytes.
    EXPECT_EQ(s.Get_ptrDIBSection()[23], 7);
    EXPECT_EQ(ErrorOf([&] { v(12, 0); }), 9);
    EXPECT_EQ(ErrorOf([&] { v(0, 2); }), 9);
    EXPECT_EQ(ErrorOf([&] { v(-1, 0); }), 9);
    EXPECT_EQ(ErrorOf([&] { v(0, -1); }), 9);
    // Releasing puts the view back in the detached state, where indexing raises the same error 9
    // as a view that was never attached.
    s.Data_Release(v);
    EXPECT_EQ(ErrorOf([&] { v(0, 0); }), 9);
}

TEST(SurfaceViews, ViewsDieWithTheirSurface) {
    // Declared outside the block so that it outlives the surface and can be tried after the
    // destructor has run.
    PixelView kept;
    {
        clsGFX_2D s;
        ASSERT_TRUE(s.Create(8, 8));
        ASSERT_TRUE(s.Data_Get(kept));
        // A copied view has to lose its memory along with the surface too, so detaching cannot be
        // a matter of resetting only the view that was passed to Data_Get.
        PixelView beforeRecreate = kept;
        ASSERT_TRUE(s.Create(2, 2)); // the old memory goes
        EXPECT_FALSE(beforeRecreate.Attached());
        EXPECT_EQ(ErrorOf([&] { beforeRecreate(0, 0) = 1; }), 9);
        ASSERT_TRUE(s.Data_Get(kept));
        // The view was attached afresh to the new bitmap: 2 pixels x 3 bytes = 6, padded to 8,
        // where the old 8-pixel rows had 24.
        EXPECT_EQ(kept.Columns(), 8);
    }
    EXPECT_EQ(ErrorOf([&] { kept(0, 0) = 1; }), 9); // the instance is gone
    EXPECT_EQ(ErrorOf([&] { kept.Row(0); }), 9);
}

TEST(SurfaceSessions, DataGetOnlyOutsideASession) {
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(4, 4));
    PixelView v;
    s.Draw_StartSession();
    // A view and a session exclude each other in this order: with a session open, Data_Get returns
    // false and leaves the view detached.
    EXPECT_FALSE(s.Data_Get(v));
    EXPECT_FALSE(v.Attached());
    s.Draw_StartSession(); // opening again only refreshes
    // Sessions do not nest. One end closes the session however often it was started, and the
    // Data_Get that follows would fail if starts were counted.
    s.Draw_EndSession();
    EXPECT_TRUE(s.Data_Get(v));
    EXPECT_TRUE(v.Attached());
}

TEST(SurfaceSessions, PrimitivesNeedASessionAndBracketedOperationsKeepTheCallers) {
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(4, 4));
    EXPECT_EQ(ErrorOf([&] { s.Draw_Pixel(0, 0, 1); }), 9);
    EXPECT_EQ(ErrorOf([&] { s.Draw_ReadPixel(0, 0); }), 9);
    EXPECT_EQ(ErrorOf([&] { s.Draw_Clear(); }), 9);
    s.Color_Fill(RGB(9, 9, 9)); // opens and closes its own session
    PixelView v;
    // Data_Get succeeds only with no session open, so it serves here as the probe that Color_Fill
    // closed the one it opened.
    EXPECT_TRUE(s.Data_Get(v));
    s.Data_Release(v);
    s.Draw_StartSession();
    s.Color_Invert();
    EXPECT_FALSE(s.Data_Get(v)); // the caller's session survives the operation
    // Each channel becomes 255 - 9 = 246. The read itself needs the session, so it would raise
    // error 9 if Color_Invert had closed it.
    EXPECT_EQ(s.Draw_ReadPixel(3, 3), RGB(246, 246, 246));
    s.Draw_EndSession();
}

TEST(SurfaceSessions, ClearBlanksEveryByteAndNeedsASession) {
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(3, 3));
    // The noise is written before the session starts because FillNoise works through Data_Get,
    // which a session blocks; Bytes is called after the end for the same reason.
    FillNoise(s, 1);
    const auto before = Bytes(s);
    EXPECT_EQ(ErrorOf([&] { s.Draw_Clear(); }), 9);
    EXPECT_EQ(Bytes(s), before);
    s.Draw_StartSession();
    s.Draw_Clear();
    s.Draw_EndSession();
    for (std::uint8_t b : Bytes(s))
        ASSERT_EQ(b, 0);
}

TEST(SurfaceViewport, ClampsInItsOrder) {
    struct Case {
        std::int32_t in[4];
        std::int32_t xmin, ymin, xmax, ymax;
    };
    // The near corner is clamped to the surface first, then the far corner against it. A far value
    // of -1 means the surface's edge, but any lower value is merely too small and is raised to the
    // near corner, so {2, 1, -5, -7} leaves the single pixel (2, 1). In {5, 7, 2, -1}, 7 drops to
    // 4 and the far 2 rises to 5.
    const Case cases[] = {
        {{-1, -1, -1, -1}, 0, 0, 9, 4}, {{5, 7, 2, -1}, 5, 4, 5, 4},  {{-3, 0, 100, 3}, 0, 0, 9, 3},
        {{20, 2, -1, 1}, 9, 2, 9, 2},   {{2, 1, -5, -7}, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        clsGFX_2D s;
        ASSERT_TRUE(s.Create(10, 5));
        s.Draw_SetViewport(c.in[0], c.in[1], c.in[2], c.in[3]);
        // Probe the rectangle through the clipped pixel primitive.
        s.Draw_StartSession();
        // The probe goes one pixel beyond the surface on each side, so Draw_Pixel_C must also drop
        // points that lie outside the bitmap altogether.
        for (int y = -1; y <= 5; ++y)
            for (int x = -1; x <= 10; ++x)
                s.Draw_Pixel_C(x, y, RGB(255, 255, 255));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= c.xmin && x <= c.xmax && y >= c.ymin && y <= c.ymax;
                // A new surface is black, so a non-zero colour marks exactly the pixels the
                // viewport let through.
                ASSERT_EQ(s.Draw_ReadPixel(x, y) != 0, inside)
                    << "(" << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3]
                    << ") at " << x << "," << y;
            }
        s.Draw_EndSession();
    }
}

TEST(SurfaceErrors, MessagesStayUntilTheNextFailure) {
    clsGFX_2D s;
    // An empty instance fails both the width and the depth condition; the message shows that width
    // is tested first.
    EXPECT_EQ(s.Get_Picture(), nullptr);
    EXPECT_EQ(s.Get_LastError(), "Image has width=0");
    ASSERT_TRUE(s.Create(2, 2, 16));
    EXPECT_EQ(s.Get_Picture(), nullptr);
    EXPECT_EQ(s.Get_LastError(), "Picture property is only for 24bit depth images");
    s.Color_Fill(RGB(1, 2, 3)); // succeeds, clears nothing
    EXPECT_EQ(s.Get_LastError(), "Picture property is only for 24bit depth images");
    // With all three channels switched off the inversion has no work, which counts as a failure
    // and so replaces the stored message.
    s.Color_Invert(false, false, false);
    EXPECT_EQ(s.Get_LastError(), "Nothing to do");
}

// A 24-bit device context with one red pixel at its top-left corner.
struct SourceDC {
    gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    gdi::HBITMAP bitmap;
    gdi::HGDIOBJ previous;
    SourceDC(int width, int height) {
        gdi::BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        bitmap = gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
        // The previous object is kept because GDI needs it selected back before the bitmap can be
        // deleted.
        previous = gdi::SelectObject(dc, bitmap);
        gdi::SetPixel(dc, 0, 0, 0x0000FF);
    }
    ~SourceDC() {
        // The order matters: a bitmap still selected into a device context cannot be deleted, and
        // the context must still exist for the deselection.
        gdi::SelectObject(dc, previous);
        gdi::DeleteObject(bitmap);
        gdi::DeleteDC(dc);
    }
};

TEST(SurfacePictures, LoadedTopRowLandsInTheLastRow) {
    SourceDC source(4, 3);
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(4, 3));
    s.BitBlt_LoadPicture(source.dc);
    // Device contexts count y downwards from the top, while surface rows follow memory, bottom row
    // first. The red pixel at y = 0 of the context therefore arrives at row 2 of 3.
    EXPECT_EQ(Pixel(s, 0, 2), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(s, 0, 0), 0);
}

TEST(SurfacePictures, PaintCopiesOutAndRasterOperationsPassThrough) {
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(2, 2));
    s.Color_Fill(RGB(10, 20, 30));
    SourceDC target(4, 4);
    s.BitBlt_PaintPicture(target.dc, 1, 1);
    // The colour value is blue, green, red from the high byte down: 30, 20, 10 is 1E, 14, 0A. The
    // 2 x 2 picture covers (1, 1) to (2, 2), so (3, 3) stays black.
    EXPECT_EQ(gdi::GetPixel(target.dc, 1, 1), 0x1E140Au);
    EXPECT_EQ(gdi::GetPixel(target.dc, 3, 3), 0u);
    // DSTINVERT ignores the source and inverts what the target already holds: FF - 1E = E1, FF -
    // 14 = EB, FF - 0A = F5. Reading (2, 2) shows that the -1 extents still reach the far corner.
    s.BitBlt_PaintPicture(target.dc, 1, 1, -1, -1, 0, 0, static_cast<std::int32_t>(gdi::DSTINVERT));
    EXPECT_EQ(gdi::GetPixel(target.dc, 2, 2), 0xE1EBF5u);
}

TEST(SurfacePictures, PictureIsAnIndependentCopy) {
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(3, 2));
    s.Draw_StartSession();
    s.Draw_Pixel(0, 0, RGB(1, 2, 3));
    s.Draw_Pixel(2, 1, RGB(200, 100, 50));
    s.Draw_EndSession();
    clsGFX_2D::Picture picture = s.Get_Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Type(), gdi::PICTYPE_BITMAP);
    // Blanking the source after taking the picture exposes any shared memory: the copy made below
    // would then read black at the two coloured pixels.
    s.Color_Fill(0);

    clsGFX_2D copy;
    ASSERT_TRUE(copy.Create_FromPicture(picture));
    EXPECT_EQ(copy.Get_Width(), 3);
    EXPECT_EQ(copy.Get_Height(), 2);
    EXPECT_EQ(copy.Get_BytesPerPixel(), 3);
    EXPECT_EQ(Pixel(copy, 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(Pixel(copy, 2, 1), RGB(200, 100, 50));
    EXPECT_EQ(Pixel(copy, 1, 1), 0);
}

TEST(SurfacePictures, EightBitBitmapsKeepTheirColourTable) {
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 8;
    // Entries are laid out blue, green, red, and each index gets its own blue, so a lost or
    // shifted table shows. Index 200 gives 255 - 200 = 55, 200 / 2 = 100 and 7, the values checked
    // at the end.
    for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = gdi::RGBQUAD{static_cast<std::uint8_t>(255 - i),
                                         static_cast<std::uint8_t>(i / 2), 7, 0};
    void* bits = nullptr;
    const gdi::HBITMAP bitmap =
        gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bitmap);
    static_cast<std::uint8_t*>(bits)[3] = 200; // pixel (3, 0)
    // The bitmap was never selected into this context, so it outlives it and can be handed to the
    // picture.
    gdi::DeleteDC(dc);

    clsGFX_2D s;
    ASSERT_TRUE(s.Create_FromPicture(gdi::StdPicture::FromBitmap(bitmap)));
    EXPECT_EQ(s.Get_BytesPerPixel(), 1);
    EXPECT_EQ(s.Get_Width(), 5);
    s.Draw_StartSession();
    // At 8 bits a pixel reads back as its table index, not as a colour; the colours are checked
    // separately through the surface's own context.
    EXPECT_EQ(s.Draw_ReadPixel(3, 0), 200);
    EXPECT_EQ(s.Draw_ReadPixel(2, 0), 0);
    s.Draw_EndSession();
    gdi::RGBQUAD table[256];
    ASSERT_EQ(gdi::GetDIBColorTable(s.Get_hDC(), 0, 256, table), 256u);
    EXPECT_EQ(table[200].rgbBlue, 55);
    EXPECT_EQ(table[200].rgbGreen, 100);
    EXPECT_EQ(table[200].rgbRed, 7);
}

TEST(SurfacePictures, FromPictureRefusesWhatItCannotRead) {
    clsGFX_2D s;
    ASSERT_TRUE(s.Create(5, 5));
    EXPECT_FALSE(s.Create_FromPicture(nullptr));
    EXPECT_FALSE(s.Create_FromPicture(std::make_shared<gdi::StdPicture>()));
    // A refused picture leaves the existing surface in place, whereas a refused Create drops it.
    EXPECT_EQ(s.Get_Width(), 5); // nothing changed
}

// A 32 x 32 icon whose left half is transparent and right half green.
gdi::HICON HalfTransparentIcon() {
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = 32;
    info.bmiHeader.biBitCount = 24;
    void* colorBits = nullptr;
    const gdi::HBITMAP color =
        gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &colorBits, nullptr, 0);
    // The header is reused for the mask with only the depth changed, which is possible because the
    // colour bitmap has already been created from it.
    info.bmiHeader.biBitCount = 8;
    info.bmiColors[1] = gdi::RGBQUAD{255, 255, 255, 0}; // mask index 1: transparent
    void* maskBits = nullptr;
    const gdi::HBITMAP mask =
        gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &maskBits, nullptr, 0);
    auto* c = static_cast<std::uint8_t*>(colorBits);
    auto* m = static_cast<std::uint8_t*>(maskBits);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool opaque = x >= 16;
            m[y * 32 + x] = opaque ? 0 : 1;
            // A row of 32 pixels x 3 bytes is 96 and needs no padding; the + 1 picks the green
            // byte, so the opaque half is pure green.
            c[y * 96 + 3 * x + 1] = opaque ? 255 : 0;
        }
    gdi::ICONINFO icon{};
    icon.hbmMask = mask;
    icon.hbmColor = color;
    const gdi::HICON handle = gdi::CreateIconIndirect(&icon);
    // CreateIconIndirect copies both bitmaps into the icon, so the originals remain this
    // function's to delete.
    gdi::DeleteObject(mask);
    gdi::DeleteObject(color);
    gdi::DeleteDC(dc);
    return handle;
}

TEST(SurfacePictures, IconsGetTheBackgroundColourInTheirTransparentParts) {
    const std::shared_ptr<gdi::StdPicture> icon = gdi::StdPicture::FromIcon(HalfTransparentIcon());
    struct Case {
        std::int32_t background, transparentColour;
    };
    // A background of -1 gives black, the same result as asking for 0. All cases read one shared
    // picture, so converting it must not use it up.
    for (const Case c : {Case{-1, 0}, Case{RGB(10, 20, 30), RGB(10, 20, 30)}, Case{0, 0}}) {
        clsGFX_2D s;
        ASSERT_TRUE(s.Create_FromPicture(icon, c.background));
        EXPECT_EQ(s.Get_Width(), 32);
        EXPECT_EQ(s.Get_Height(), 32);
        EXPECT_EQ(s.Get_BytesPerPixel(), 3);
        EXPECT_EQ(Pixel(s, 3, 5), c.transparentColour);
        EXPECT_EQ(Pixel(s, 20, 5), RGB(0, 255, 0));
    }
}

TEST(SurfaceRandom, TableRepeatsAfter7002Values) {
    clsGFX_2D s;
    s.GFX2D_SetRandomSeed(1234.5f);
    // Two full periods plus one value, 14005 pixels in one row, let each value be compared with
    // its repeat.
    ASSERT_TRUE(s.Create(2 * 7002 + 1, 1));
    s.Draw_StartSession();
    s.Draw_RandomBits(true); // one grey per value, row by row
    int distinct = 0;
    for (std::int32_t x = 0; x < 7002; ++x) {
        ASSERT_EQ(s.Draw_ReadPixel(x, 0), s.Draw_ReadPixel(x + 7002, 0)) << x;
        // This counts the values that differ from the first one. Without it a constant table would
        // pass the repeat check.
        distinct += s.Draw_ReadPixel(x, 0) != s.Draw_ReadPixel(0, 0);
    }
    EXPECT_EQ(s.Draw_ReadPixel(2 * 7002, 0),
              s.Draw_ReadPixel(0, 0)); // the 14005th is the first again
    EXPECT_GT(distinct, 6000);
    s.Draw_EndSession();
}

TEST(SurfaceRandom, PinnedSeedsRepeat) {
    const auto noise = [](float seed) {
        clsGFX_2D s;
        s.GFX2D_SetRandomSeed(seed);
        // EXPECT rather than ASSERT, since a failed ASSERT returns without a value and this lambda
        // returns the bytes.
        EXPECT_TRUE(s.Create(9, 7));
        s.Draw_StartSession();
        s.Draw_RandomBits(false);
        s.Draw_EndSession();
        return Bytes(s);
    };
    // Each call builds a new instance, so equal bytes can come only from the seed and not from
    // state carried over.
    EXPECT_EQ(noise(100.25f), noise(100.25f));
    // The two seeds share their whole part, so the fraction must take part in the seeding as well.
    EXPECT_NE(noise(100.25f), noise(100.5f));
}

} // namespace
} // namespace tavelo::gfx
