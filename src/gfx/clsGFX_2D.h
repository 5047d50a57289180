#pragma once
// clsGFX_2D: the library's off-screen raster surface. A device-independent bitmap selected
// into a memory device context, so the platform's block transfers copy pictures in and out,
// while the class reads and writes the pixel memory itself through a checked byte view.
// Rows run bottom-up, 24-bit pixels store blue, green, red, scan lines are padded to 4 bytes.
// The class raises no errors of its own: an operation that cannot run stores a message in
// Get_LastError and returns. Indices outside the pixel view, pixel access outside a session
// and 32-bit overflow throw RuntimeError (9, 9 and 6) to the caller.
#include "gfx/PixelView.h"
#include "platform/automation/Variant.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::gfx {

class clsGFX_2D {
  public:
    // The platform's picture object as the surface takes and hands it out (null: nothing).
    using Picture = std::shared_ptr<platform::gdi::StdPicture>;
    using Font = platform::gdi::StdFont;
    using HDC = platform::gdi::HDC;
    using HBITMAP = platform::gdi::HBITMAP;
    using HFONT = platform::gdi::HFONT;
    using HGDIOBJ = platform::gdi::HGDIOBJ;

    static constexpr std::int32_t SRCCOPY = 0xCC0020;

    clsGFX_2D();
    ~clsGFX_2D();
    clsGFX_2D(const clsGFX_2D&) = delete;
    clsGFX_2D& operator=(const clsGFX_2D&) = delete;

    // ---- lifecycle, copying, properties ----
    void BitBlt_LoadPicture(HDC lhDC, std::int32_t lSrcLeft = 0, std::int32_t lSrcTop = 0,
                            std::int32_t lSrcWidth = -1, std::int32_t lSrcHeight = -1,
                            std::int32_t eRop = SRCCOPY);
    void BitBlt_PaintPicture(HDC lhDC, std::int32_t lDestLeft = 0, std::int32_t lDestTop = 0,
                             std::int32_t lDestWidth = -1, std::int32_t lDestHeight = -1,
                             std::int32_t lSrcLeft = 0, std::int32_t lSrcTop = 0,
                             std::int32_t eRop = SRCCOPY);
    std::int32_t Get_BytesPerScanLine() const;
    std::int32_t Get_Width() const noexcept { return m_Header.biWidth; }
    std::int32_t Get_Height() const noexcept { return m_Header.biHeight; }
    HDC Get_hDC() const noexcept { return m_hDC; }
    HBITMAP Get_hDIB() const noexcept { return m_hDIB; }
    std::uint8_t* Get_ptrDIBSection() const noexcept { return m_ptrDIB; }
    std::uint8_t Get_BytesPerPixel() const noexcept {
        return static_cast<std::uint8_t>(m_BytesPerPixel);
    }
    const std::string& Get_LastError() const noexcept { return m_LastError; }
    Picture Get_Picture();
    // A bitmap picture keeps its size and depth (and an 8-bit colour table); an icon becomes
    // 24 bits over lngBackColorForTransparentIcon, or black when that is negative.
    bool Create_FromPicture(const Picture& picThis,
                            std::int32_t lngBackColorForTransparentIcon = -1);
    // False for a width or height below 1, a depth other than 8, 16, 24 or 32 bits, or a
    // byte count beyond 32 bits; the surface then reports no size and holds no pixels.
    bool Create(std::int32_t lWidth, std::int32_t lHeight, std::int32_t BitPerPixels = 24);

    // ---- pixel view and sessions ----
    // Makes TempArray a view over the pixel memory; False (TempArray untouched) while a
    // session is open.
    bool Data_Get(PixelView& TempArray);
    void Data_Release(PixelView& TempArray);
    void Draw_StartSession();
    void Draw_EndSession();
    void Draw_SetViewport(std::int32_t lngXmin = -1, std::int32_t lngYmin = -1,
                          std::int32_t lngXmax = -1, std::int32_t lngYmax = -1);
    void Draw_Clear();

    // ---- drawing primitives (need an open session) ----
    void Draw_RandomBits(bool bGray = false);
    void Draw_Pixel_C(std::int32_t X, std::int32_t Y, std::int32_t c);
    void Draw_Pixel(std::int32_t X, std::int32_t Y, std::int32_t c);
    // RGBbyte: element 0 red, 1 green, 2 blue; fewer than three elements throw 9.
    void Draw_PixelRGB(std::int32_t X, std::int32_t Y, std::span<const std::uint8_t> RGBbyte);
    void Draw_PixelRGB_C(std::int32_t X, std::int32_t Y, std::span<const std::uint8_t> RGBbyte);
    std::int32_t Draw_ReadPixel(std::int32_t X, std::int32_t Y);
    bool Draw_ReadPixelRGB(std::int32_t X, std::int32_t Y, std::span<std::uint8_t> RGBbyte);
    void Draw_Line_C(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::int32_t c);
    void Draw_Bezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4, std::int32_t c, std::int32_t depth = 18);
    void Draw_Bezier_C(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, std::int32_t c, std::int32_t depth = 18);
    void Draw_Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t c);
    void Draw_Circle_C(std::int32_t x1, std::int32_t y1, std::int32_t r, std::int32_t c);
    void Draw_Circle(std::int32_t x1, std::int32_t y1, std::int32_t r, std::int32_t c);

    // ---- colour operations (whole surface, inside the session bracket) ----
    void Color_Invert(bool blnRed = true, bool blnGreen = true, bool blnBlue = true);
    void Color_Fill(std::int32_t lngColor);
    void Color_Gray(std::int32_t lngMaskColor, bool blnStdAverageCalc = true);
    void Color_Replace(std::int32_t lngOriginal, std::int32_t lngReplace);
    void Color_FadeTo(std::int32_t lngMaskColor, std::int32_t lngFadeTo,
                      double dblFadeWeight = 1.0);
    void Color_Colourise(std::uint8_t bytHue, std::uint8_t bytSaturation);
    void Color_ChannelComponent(std::int32_t lngChannel);
    void Color_ConvertRGBToHSL();
    void Color_ConvertHSLToRGB();
    // One colour to hue, saturation, lightness (0..255 each, lightness a weighted luma) and
    // back, in single precision throughout.
    void GFX2D_conv_cRGB_cHLS(std::int32_t r, std::int32_t G, std::int32_t b, float& H, float& s,
                              float& l);
    void GFX2D_conv_cHLS_cRGB(float H, float s, float l, std::uint8_t& r, std::uint8_t& G,
                              std::uint8_t& b);

    // Fixes the seed that the random table is filled from (seconds since midnight) and
    // empties the table, so the next random value starts a reproducible cycle.
    void GFX2D_SetRandomSeed(float secondsSinceMidnight);

    // ---- histogram, transforms, filters, effects: public members ----
    // Histograms and halftoning (24-bit surfaces). Histogram arrays need entries 0..255;
    // a shorter one throws 9 before anything is touched.
    std::int32_t Color_GetIstogram(std::int32_t lngChannel, std::span<std::int32_t> lngIstogram1,
                                   std::span<std::int32_t> lngIstogram2,
                                   std::span<std::int32_t> lngIstogram3);
    std::int32_t Color_EqualizeIstogram(std::int32_t lngChannel);
    void Color_Halftone_ErrorDiffusion(bool blnColor);
    void Color_Halftone_Dithering(bool blnColor);

    // Geometric transforms.
    void Image_FlipX();
    void Image_FlipY();
    bool Image_Resample(std::int32_t lNewWidth, std::int32_t lNewHeight);
    bool Image_Rotate();

    // Convolution filters. lngMatrix holds lngMatrixSize x lngMatrixSize entries in the memory
    // order of a two-dimensional array whose first index runs fastest: entry (i, j) at
    // j * size + i, i along x, j along y from the bottom; fewer entries throw 9.
    bool Filter_StandardFilterSetCustom(std::int32_t lngMatrixSize,
                                        std::span<const std::int32_t> lngMatrix,
                                        std::int32_t lngWeight);
    void Filter_StandardFilter(std::int32_t lngFilterType = -1, std::int32_t lngAddColor = 0);
    void Filter_Smoothing(bool blnLinePreserve = true);
    void Filter_EdgeDetection();

    // Effects, one frame per call.
    // The distances from a ripple's centre: D(dx, dy) for dx 0..Width(), dy 0..Height().
    struct DistanceTable {
        std::int32_t width = 0, height = 0;
        std::vector<std::int32_t> values; // (width + 1) * (height + 1), dy-major
        std::int32_t operator()(std::int32_t dx, std::int32_t dy) const;
    };
    DistanceTable Effect_CalculateDist(clsGFX_2D& cOriginal);
    platform::automation::Variant Effect_ParticleAdd(std::int32_t lngXBorderLimit,
                                                     std::int32_t lngYBorderLimit, std::int32_t X,
                                                     std::int32_t Y,
                                                     std::int32_t lngParticlesCount);
    platform::automation::Variant Effect_Particle(std::int32_t lngXBorderLimit,
                                                  std::int32_t lngYBorderLimit,
                                                  std::int32_t lngYMove);
    platform::automation::Variant Effect_MatrixAdd(const std::string& strString);
    platform::automation::Variant Effect_Matrix();
    bool Effect_FireTest(std::int32_t lngOffsetX, std::int32_t lngOffsetY,
                         std::int32_t lngFireAttenuation, clsGFX_2D& clsMask,
                         std::int32_t lngMaskColor, clsGFX_2D& clsTrueFire,
                         clsGFX_2D* clsOriginal = nullptr, bool blnOriginal = false);
    bool Effect_Fire(std::int32_t lngOffsetX, std::int32_t lngOffsetY,
                     std::int32_t lngFireAttenuation, clsGFX_2D& clsMask, std::int32_t lngMaskColor,
                     clsGFX_2D& clsTrueFire, clsGFX_2D* clsOriginal = nullptr,
                     bool blnOriginal = false);
    // cOriginal must be another surface with no session open; otherwise the frame is
    // refused through Get_LastError.
    void Effect_Water(clsGFX_2D& cOriginal, std::int32_t lngX, std::int32_t lngY,
                      double dblFrequency, double dblAttenuation = 2.0);
    // ---- (end) ----

  private:
    // Opens a session for the length of a whole-image operation unless the caller already
    // holds one; closes only what it opened.
    class SessionBracket {
      public:
        explicit SessionBracket(clsGFX_2D& surface)
            : surface_(surface), opened_(!surface.m_Session) {
            if (opened_) surface_.Draw_StartSession();
        }
        ~SessionBracket() {
            if (opened_) surface_.Draw_EndSession();
        }
        SessionBracket(const SessionBracket&) = delete;
        SessionBracket& operator=(const SessionBracket&) = delete;

      private:
        clsGFX_2D& surface_;
        bool opened_;
    };

    // ---- shared helpers (stable: the other operation files rely on them) ----
    void Surface_Release();
    // Replaces this surface by `source`'s bitmap and context exactly as re-creating it at that
    // size would (session closed, outstanding views dead, viewport reset), without a second
    // allocation and copy; `source` is left empty.
    void Surface_Adopt(clsGFX_2D& source);
    bool Surface_CreateDIB(HDC hDC, std::int32_t lWidth, std::int32_t lHeight,
                           std::int32_t BitPerPixels, bool cleared);
    // Create for a caller that writes every byte of the pixels, padding included, before
    // anything reads them: the new memory is not cleared first.
    bool Surface_CreateForOverwrite(std::int32_t lWidth, std::int32_t lHeight,
                                    std::int32_t BitPerPixels);
    bool Surface_Create(std::int32_t lWidth, std::int32_t lHeight, std::int32_t BitPerPixels,
                        bool cleared);
    void Text_Out(std::int32_t X, std::int32_t Y, const std::string& strText);
    void Text_SetColors(std::int32_t lngForeColor, std::int32_t lngBackColor, std::int32_t lngMode);
    void Text_RestoreFont();
    bool Text_SetFont(const Font& fntThis);
    double GFX2D_NextRandom();
    static std::int32_t GFX2D_Clamp(std::int32_t value, std::int32_t low,
                                    std::int32_t high) noexcept {
        return value < low ? low : (value <= high ? value : high);
    }
    static double GFX2D_Clamp(double value, double low, double high) noexcept {
        return value < low ? low : (value <= high ? value : high);
    }
    static void GFX2D_SplitColor(std::int32_t lngColor, std::uint8_t& r, std::uint8_t& G,
                                 std::uint8_t& b) noexcept;
    bool Viewport_Contains(std::int32_t X, std::int32_t Y) const noexcept;
    bool Viewport_ClipLine(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                           std::int32_t& y2) const;
    static float GFX2D_Max3(float a, float b, float c) noexcept;
    static float GFX2D_Min3(float a, float b, float c) noexcept;

    // Stores a failure message; nothing ever clears it.
    void Error_Set(std::string_view message) { m_LastError = message; }
    // Throws 9 unless a session is open (the primitives' precondition).
    void Session_Require() const;
    // A fresh view over this surface's pixel memory (detached without a surface); used for
    // the second surface of two-surface operations.
    PixelView Surface_View() const { return PixelView(m_Memory); }
    // Start of pixel row r of the session view (Get_BytesPerScanLine bytes); throws 9 outside
    // a session or outside the surface. For whole-image loops that stay inside by construction.
    std::uint8_t* Surface_Row(std::int32_t r) const { return m_Pixels.Row(r); }

    // Writes colour bytes into pixel (X, Y) of the session view by the depth rule.
    void Pixel_Write(std::int32_t X, std::int32_t Y, const std::uint8_t* bgr);
    void Bezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4, std::int32_t c, std::int32_t depth, bool clipped);
    void Circle(std::int32_t x1, std::int32_t y1, std::int32_t r, std::int32_t c, bool clipped);

    // ---- surface fields ----
    HGDIOBJ m_hPrevBitmap{};
    HBITMAP m_hDIB{};
    HDC m_hDC{};
    std::uint8_t* m_ptrDIB = nullptr;
    platform::gdi::BITMAPINFOHEADER m_Header{};
    std::vector<platform::gdi::RGBQUAD> m_ColorTable;
    std::int32_t m_BytesPerPixel = 0;
    bool m_Session = false;
    PixelView m_Pixels;                    // the session view; detached outside a session
    std::shared_ptr<PixelMemory> m_Memory; // shared with every view handed out
    std::int32_t m_LastRow = 0;
    std::string m_LastError;
    std::int32_t m_RandomIndex = -1;
    std::vector<double> m_RandomTable;
    bool m_RandomSeedPinned = false;
    float m_RandomSeed = 0.0f;
    std::int32_t m_Xmin = 0, m_Ymin = 0, m_Xmax = 0, m_Ymax = 0;
    HGDIOBJ m_hSavedFont{};
    bool m_HasSavedFont = false;
    platform::gdi::TEXTMETRICA m_TextMetrics{};

    // ---- histogram, transforms, filters, effects: state ----
    // The next value of the random cycle; the common case without the out-of-line call.
    double Random_Next() {
        if (m_RandomIndex >= 0 && static_cast<std::size_t>(m_RandomIndex) < m_RandomTable.size() &&
            m_RandomIndex <= 7001)
            return m_RandomTable[static_cast<std::size_t>(m_RandomIndex++)];
        return GFX2D_NextRandom();
    }
    // True when this surface has pixel memory of 3 bytes per pixel.
    bool Is24Bit() const noexcept { return m_BytesPerPixel == 3 && m_ptrDIB != nullptr; }
    void Halftone_ErrorDiffusion_Reference();
    void Halftone_ErrorDiffusion_Fast();
    void Image_ResampleInto(clsGFX_2D& cDest, bool& blnResult);
    void Filter_SelectStandard(std::int32_t lngFilterType);
    void Filter_Apply_Reference(std::uint8_t addRed, std::uint8_t addGreen, std::uint8_t addBlue);
    bool Filter_Apply_Fast(std::uint8_t addRed, std::uint8_t addGreen, std::uint8_t addBlue);
    void Filter_Smoothing_Reference(bool blnLinePreserve);
    void Filter_Smoothing_Fast(bool blnLinePreserve);

    // The current kernel: K(i, j) at (j + half) * size + (i + half).
    std::int32_t m_FilterSize = 0;
    std::int32_t m_FilterHalf = 0;
    std::vector<std::int32_t> m_FilterKernel;
    std::int32_t m_FilterWeight = 0;

    struct Particle {
        std::int32_t x = 0, y = 0, intensity = 0, active = 0;
    };
    std::vector<Particle> m_Particles = std::vector<Particle>(201);
    std::int32_t m_ParticlesToAdd = 0;
    std::int32_t m_ParticleIndex = 0;
    std::int32_t m_ParticleChance = 0;

    struct Drop {
        std::int32_t x = 0, y = 0;
        std::string character;
        std::int32_t life = 0, delay = 0;
    };
    std::vector<Drop> m_Drops;
    std::int32_t m_DropCount = 0;

    std::int32_t m_WaterWidth = 0, m_WaterHeight = 0, m_WaterRowBytes = 0;
    std::int32_t m_WaterDistLimit = 0;
    DistanceTable m_WaterDist;
    std::vector<std::int32_t> m_WaterWave;
    std::int32_t m_WaterPhase = 0;
    bool m_WaterHasCentre = false; // the first call always copies the original
    std::int32_t m_WaterLastX = 0, m_WaterLastY = 0;
    // ---- (end) ----
};

} // namespace tavelo::gfx
