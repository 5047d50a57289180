// The surface itself: creation, release, copying through device contexts, the picture it
// hands out, sessions and views, the viewport, text and the shared helpers.
#include "gfx/clsGFX_2D.h"

#include "gfx/Checked.h"
#include "platform/automation/Random.h"
#include "platform/automation/Runtime.h"
#include "platform/gdi/CodePage.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

namespace tavelo::gfx {

namespace gdi = platform::gdi;
namespace ck = checked;

namespace {
// Valid indices run from 0 to 7001. Random_Next in the header tests against a literal 7001, so the
// two numbers have to change together.
constexpr std::int32_t kRandomTableSize = 7002;

// Seconds since local midnight, as the runtime's timer gives them.
float SecondsSinceMidnight() {
    // Local hours, minutes and seconds come from the calendar time, the fraction from the clock.
    // 13:30:15.25 gives 46800 + 1800 + 15 + 0.25 = 48615.25. From 65536 (18:12:16) on,
    // neighbouring floats are 1/128 second apart.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(t);
    const double fraction = std::chrono::duration<double>(sinceSecond).count();
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction);
}

// Each of these depths is a whole number of bytes, so BitPerPixels / 8 in Surface_CreateDIB loses
// nothing.
bool SupportedDepth(std::int32_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
} // namespace

clsGFX_2D::clsGFX_2D() = default;

clsGFX_2D::~clsGFX_2D() {
    Surface_Release();
    m_RandomTable.clear();
}

// ---- lifecycle ----

bool clsGFX_2D::Create(std::int32_t lWidth, std::int32_t lHeight, std::int32_t BitPerPixels) {
    return Surface_Create(lWidth, lHeight, BitPerPixels, true);
}

bool clsGFX_2D::Surface_CreateForOverwrite(std::int32_t lWidth, std::int32_t lHeight,
                                           std::int32_t BitPerPixels) {
    return Surface_Create(lWidth, lHeight, BitPerPixels, false);
}

bool clsGFX_2D::Surface_Create(std::int32_t lWidth, std::int32_t lHeight, std::int32_t BitPerPixels,
                               bool cleared) {
    // The old surface goes first, so a refused size or depth still costs the caller the previous
    // picture.
    Surface_Release();
    m_hDC = gdi::CreateCompatibleDC(HDC{});
    if (m_hDC && Surface_CreateDIB(m_hDC, lWidth, lHeight, BitPerPixels, cleared)) {
        // Selecting hands back the bitmap the context was born with. Surface_Release needs it to
        // push the DIB out again before deleting it.
        m_hPrevBitmap = gdi::SelectObject(m_hDC, m_hDIB);
        Draw_SetViewport(0, 0, lWidth - 1, lHeight - 1);
        return true;
    }
    // The DIB never got selected on this path, and Surface_CreateDIB has deleted any bitmap it
    // made, so only the context is left to free.
    if (m_hDC) gdi::DeleteDC(m_hDC);
    m_hDC = HDC{};
    // Nothing was made: report no size, so no operation looks for pixels that do not exist.
    m_Header.biWidth = 0;
    m_Header.biHeight = 0;
    m_BytesPerPixel = 0;
    m_ColorTable.clear();
    return false;
}

bool clsGFX_2D::Surface_CreateDIB(HDC hDC, std::int32_t lWidth, std::int32_t lHeight,
                                  std::int32_t BitPerPixels, bool cleared) {
    // Depth and header are filled in before the size is checked, so they hold the refused values
    // when this returns false. Surface_Create zeroes them for that reason.
    m_BytesPerPixel = BitPerPixels / 8;
    m_Header = gdi::BITMAPINFOHEADER{};
    m_Header.biSize = 40;
    m_Header.biWidth = lWidth;
    m_Header.biHeight = lHeight;
    m_Header.biPlanes = 1;
    m_Header.biBitCount = static_cast<gdi::WORD>(BitPerPixels);
    m_Header.biCompression = gdi::BI_RGB;
    // Sizes are checked before anything is made: no bitmap whose byte count leaves 32 bits,
    // no top-down bitmap, no depth the rest of the class cannot address by bytes.
    if (lWidth < 1 || lHeight < 1 || !SupportedDepth(BitPerPixels)) return false;
    // Rounds the row up to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3)
    // & ~3 = 16. The product is formed in 64 bits because width times bytes per pixel can exceed
    // 32.
    const std::int64_t stride =
        (static_cast<std::int64_t>(m_BytesPerPixel) * lWidth + 3) & ~std::int64_t{3};
    const std::int64_t imageSize = stride * lHeight;
    if (stride > INT32_MAX || imageSize > INT32_MAX) return false;
    m_Header.biSizeImage = static_cast<gdi::DWORD>(imageSize);

    gdi::BITMAPINFO info{};
    info.bmiHeader = m_Header;
    m_ColorTable.clear();
    // An 8-bit surface starts with a grey ramp, so pixel value i shows as grey i. The class keeps
    // its own copy next to the one handed to the bitmap.
    if (BitPerPixels == 8) {
        m_ColorTable.resize(256);
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            m_ColorTable[i] = gdi::RGBQUAD{v, v, v, 0};
            info.bmiColors[i] = m_ColorTable[i];
        }
    }
    void* bits = nullptr;
    // Both calls return the pixel address through bits. That memory belongs to the bitmap and is
    // gone once m_hDIB is deleted.
    m_hDIB = cleared ? gdi::CreateDIBSection(hDC, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0)
                     : gdi::CreateDIBSectionForOverwrite(hDC, &info, &bits);
    m_ptrDIB = m_hDIB ? static_cast<std::uint8_t*>(bits) : nullptr;
    gdi::GetTextMetricsA(hDC, &m_TextMetrics);
    // A bitmap without a pixel address counts as a failure too. It is deleted here because the
    // caller only frees the context.
    if (!m_hDIB || !m_ptrDIB) {
        if (m_hDIB) gdi::DeleteObject(m_hDIB);
        m_hDIB = HBITMAP{};
        m_ptrDIB = nullptr;
        return false;
    }
    // This one record holds address, row size and row count for all views. Blanking it in
    // Surface_Release reaches every holder at once.
    m_Memory = std::make_shared<PixelMemory>(
        PixelMemory{m_ptrDIB, static_cast<std::int32_t>(stride), lHeight});
    return true;
}

void clsGFX_2D::Surface_Release() {
    // The session view is detached first, while the memory it looks at still exists.
    if (m_Session) Draw_EndSession();
    // Every view handed out goes dead before the memory does.
    if (m_Memory) {
        *m_Memory = PixelMemory{};
        // This drops only the surface's own share; a view may keep the record alive. It must
        // follow the blanking, or such a view would go on holding the old address.
        m_Memory.reset();
    }
    if (m_hDC) {
        if (m_hDIB) {
            // GDI does not delete a bitmap properly while it is selected into a context, so the
            // original one goes back in before the DIB is deleted.
            gdi::SelectObject(m_hDC, m_hPrevBitmap);
            gdi::DeleteObject(m_hDIB);
        }
        gdi::DeleteDC(m_hDC);
    }
    m_hDC = HDC{};
    m_hDIB = HBITMAP{};
    m_hPrevBitmap = HGDIOBJ{};
    // The header is left alone here, so Get_Width and Get_Height still give the old size until
    // Surface_Create or Surface_Adopt sets a new one.
    m_ptrDIB = nullptr;
    // The saved font belonged to the context that just went.
    m_hSavedFont = HGDIOBJ{};
    m_HasSavedFont = false;
}

// The source has to be a different surface: the release on the first line would otherwise destroy
// the very bitmap that is to be taken over.
void clsGFX_2D::Surface_Adopt(clsGFX_2D& source) {
    Surface_Release();
    if (source.m_Session) source.Draw_EndSession();
    // Each exchange leaves an empty handle behind, so the source's own release later finds nothing
    // to free and every handle keeps a single owner.
    m_hPrevBitmap = std::exchange(source.m_hPrevBitmap, HGDIOBJ{});
    m_hDIB = std::exchange(source.m_hDIB, HBITMAP{});
    m_hDC = std::exchange(source.m_hDC, HDC{});
    m_ptrDIB = std::exchange(source.m_ptrDIB, nullptr);
    m_Header = std::exchange(source.m_Header, gdi::BITMAPINFOHEADER{});
    m_ColorTable = std::exchange(source.m_ColorTable, {});
    m_BytesPerPixel = std::exchange(source.m_BytesPerPixel, 0);
    // The record moves over without being blanked, so views taken from the source are not killed
    // here; they go dead when this surface is released.
    m_Memory = std::move(source.m_Memory);
    source.m_Memory.reset();
    m_TextMetrics = source.m_TextMetrics;
    // The adopted context carries the source's font, if it chose one; keep it with the context.
    m_hSavedFont = std::exchange(source.m_hSavedFont, HGDIOBJ{});
    m_HasSavedFont = std::exchange(source.m_HasSavedFont, false);
    Draw_SetViewport(0, 0, Get_Width() - 1, Get_Height() - 1);
}

bool clsGFX_2D::Create_FromPicture(const Picture& picThis,
                                   std::int32_t lngBackColorForTransparentIcon) {
    if (!picThis || picThis->Handle() == 0) return false;
    const short type = picThis->Type();
    if (type == gdi::PICTYPE_BITMAP) {
        const HBITMAP source = picThis->Bitmap();
        gdi::BITMAP record{};
        gdi::GetObjectA(source, gdi::BITMAP_RECORD_SIZE_32, &record);
        // The picture's own depth is used, so a 1-bit or 4-bit bitmap is refused here. After this
        // line the previous surface is gone, whatever the later steps return.
        if (!Create(record.bmWidth, record.bmHeight, record.bmBitsPixel)) return false;
        const gdi::HWND desktop = gdi::GetDesktopWindow();
        const HDC screen = gdi::GetDC(desktop);
        if (!screen) return false;
        // The screen context serves only as the model for the memory context and is given back at
        // once.
        const HDC memory = gdi::CreateCompatibleDC(screen);
        gdi::ReleaseDC(desktop, screen);
        if (!memory) return false;
        // The picture's bitmap has to be selected into a context before its colour table or its
        // pixels can be read through one.
        const HGDIOBJ replaced = gdi::SelectObject(memory, source);
        // The table is copied before the pixels. With equal tables the transfer keeps the pixel
        // indices; against the grey ramp it would match colours instead. A count of 0 leaves the
        // ramp in place.
        if (m_BytesPerPixel == 1) {
            gdi::RGBQUAD colors[256];
            const gdi::UINT count = gdi::GetDIBColorTable(memory, 0, 256, colors);
            if (count > 0) {
                gdi::SetDIBColorTable(m_hDC, 0, count, colors);
                for (gdi::UINT i = 0; i < count && i < m_ColorTable.size(); ++i)
                    m_ColorTable[i] = colors[i];
            }
        }
        BitBlt_LoadPicture(memory, 0, 0, -1, -1, SRCCOPY);
        Draw_SetViewport();
        // The picture still owns its bitmap, so it is taken out of the temporary context before
        // that is deleted.
        gdi::SelectObject(memory, replaced);
        gdi::DeleteDC(memory);
        return true;
    }
    if (type == gdi::PICTYPE_ICON) {
        gdi::ICONINFO info{};
        if (!gdi::GetIconInfo(picThis->Icon(), &info)) return false;
        // GetIconInfo creates both bitmaps for the caller, who has to delete them. Only the
        // hotspot is used below.
        gdi::DeleteObject(info.hbmMask);
        gdi::DeleteObject(info.hbmColor);
        // An icon's hotspot lies at its centre, so doubling it gives the size: a hotspot of 16, 16
        // means 32 x 32 pixels.
        const std::int64_t width = 2 * static_cast<std::int64_t>(info.xHotspot);
        const std::int64_t height = 2 * static_cast<std::int64_t>(info.yHotspot);
        if (width > INT32_MAX || height > INT32_MAX) ck::Overflow();
        if (!Create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24))
            return false;
        if (lngBackColorForTransparentIcon >= 0) Color_Fill(lngBackColorForTransparentIcon);
        // Zero width and height without the default-size flag draw the icon at its own size.
        // DI_NORMAL applies the mask, so the fill shows through the transparent parts.
        return gdi::DrawIconEx(m_hDC, 0, 0, picThis->Icon(), 0, 0, 0, gdi::HBRUSH{},
                               gdi::DI_NORMAL) != 0;
    }
    return false;
}

// ---- copying in and out ----

void clsGFX_2D::BitBlt_LoadPicture(HDC lhDC, std::int32_t lSrcLeft, std::int32_t lSrcTop,
                                   std::int32_t lSrcWidth, std::int32_t lSrcHeight,
                                   std::int32_t eRop) {
    // A negative size stands for the whole surface, so it cannot be used to mirror; 0 is passed on
    // as it is. The copy lands at the surface's corner 0, 0.
    const std::int32_t width = lSrcWidth < 0 ? Get_Width() : lSrcWidth;
    const std::int32_t height = lSrcHeight < 0 ? Get_Height() : lSrcHeight;
    gdi::BitBlt(m_hDC, 0, 0, width, height, lhDC, lSrcLeft, lSrcTop, static_cast<gdi::DWORD>(eRop));
}

void clsGFX_2D::BitBlt_PaintPicture(HDC lhDC, std::int32_t lDestLeft, std::int32_t lDestTop,
                                    std::int32_t lDestWidth, std::int32_t lDestHeight,
                                    std::int32_t lSrcLeft, std::int32_t lSrcTop,
                                    std::int32_t eRop) {
    const std::int32_t width = lDestWidth < 0 ? Get_Width() : lDestWidth;
    const std::int32_t height = lDestHeight < 0 ? Get_Height() : lDestHeight;
    gdi::BitBlt(lhDC, lDestLeft, lDestTop, width, height, m_hDC, lSrcLeft, lSrcTop,
                static_cast<gdi::DWORD>(eRop));
}

std::int32_t clsGFX_2D::Get_BytesPerScanLine() const {
    // Same rounding as in Surface_CreateDIB, so it matches the real row distance. With no surface
    // it gives (0 + 3) & ~3 = 0.
    const std::int64_t stride =
        (static_cast<std::int64_t>(m_BytesPerPixel) * m_Header.biWidth + 3) & ~std::int64_t{3};
    if (stride > INT32_MAX || stride < INT32_MIN) ck::Overflow();
    return static_cast<std::int32_t>(stride);
}

clsGFX_2D::Picture clsGFX_2D::Get_Picture() {
    if (Get_Width() < 1) {
        Error_Set("Image has width=0");
        return nullptr;
    }
    if (m_BytesPerPixel != 3) {
        Error_Set("Picture property is only for 24bit depth images");
        return nullptr;
    }
    // Surface_Row reads the session view, so a session must be open. The bracket also closes its
    // own session on the early returns below.
    SessionBracket session(*this);
    // Rows run bottom-up, so row 0 is the start of the pixel memory, which is where
    // SetDIBitsToDevice expects its first scan line.
    const std::uint8_t* pixels = Surface_Row(0);
    const HDC memory = gdi::CreateCompatibleDC(HDC{});
    if (!memory) return nullptr;
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = Get_Width();
    info.bmiHeader.biHeight = Get_Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    info.bmiHeader.biSizeImage =
        static_cast<gdi::DWORD>(Get_Height()) * static_cast<gdi::DWORD>(Get_BytesPerScanLine());
    void* bits = nullptr;
    const HBITMAP copy =
        gdi::CreateDIBSection(memory, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    Picture picture;
    if (copy) {
        const HGDIOBJ replaced = gdi::SelectObject(memory, copy);
        gdi::SetDIBitsToDevice(memory, 0, 0, static_cast<gdi::DWORD>(Get_Width()),
                               static_cast<gdi::DWORD>(Get_Height()), 0, 0, 0,
                               static_cast<gdi::UINT>(Get_Height()), pixels, &info,
                               gdi::DIB_RGB_COLORS);
        // The copy must leave this context before the picture takes it over, as the context is
        // deleted at the end.
        gdi::SelectObject(memory, replaced);
        const gdi::PICTDESC desc{12, gdi::PICTYPE_BITMAP, copy};
        // Passing true gives the bitmap to the picture, which then deletes it. If the call fails,
        // ownership stays here and the copy is deleted by hand.
        if (gdi::OleCreatePictureIndirect(&desc, true, &picture) != gdi::S_OK) {
            gdi::DeleteObject(copy);
            picture.reset();
        }
    }
    gdi::DeleteDC(memory);
    return picture;
}

// ---- views and sessions ----

bool clsGFX_2D::Data_Get(PixelView& TempArray) {
    if (m_Session) return false;
    // True means only that no session was open; without a surface the view comes back detached.
    TempArray = PixelView(m_Memory);
    return true;
}

void clsGFX_2D::Data_Release(PixelView& TempArray) {
    TempArray.Detach();
}

// Sessions do not nest: a second start just renews the view, and the first end closes it.
// Whole-image operations use SessionBracket so that they leave a caller's session open.
void clsGFX_2D::Draw_StartSession() {
    m_Pixels = PixelView(m_Memory);
    // With no surface the height is 0 and this becomes -1, so loops up to m_LastRow do not run.
    m_LastRow = Get_Height() - 1;
    m_Session = true;
}

void clsGFX_2D::Draw_EndSession() {
    m_Pixels.Detach();
    m_Session = false;
}

// Both edges are inclusive and are pulled inside the surface. At W = 100, x edges 20, -1 give
// 20..99; 20, -5 give 20..20; 150, 300 give 99..99. With no surface all four fields end as -1.
void clsGFX_2D::Draw_SetViewport(std::int32_t lngXmin, std::int32_t lngYmin, std::int32_t lngXmax,
                                 std::int32_t lngYmax) {
    const std::int32_t W = Get_Width(), H = Get_Height();
    std::int32_t xmin = lngXmin, xmax = lngXmax, ymin = lngYmin, ymax = lngYmax;
    if (xmin < 0) xmin = 0;
    if (xmin >= W) xmin = W - 1;
    // The -1 default has to be replaced before the comparison with xmin, which would otherwise
    // shrink the viewport to a single column.
    if (xmax == -1) xmax = W - 1;
    if (xmax < xmin) xmax = xmin;
    if (xmax >= W) xmax = W - 1;
    if (ymin < 0) ymin = 0;
    if (ymin >= H) ymin = H - 1;
    if (ymax == -1) ymax = H - 1;
    if (ymax < ymin) ymax = ymin;
    if (ymax >= H) ymax = H - 1;
    m_Xmin = xmin, m_Ymin = ymin, m_Xmax = xmax, m_Ymax = ymax;
}

void clsGFX_2D::Draw_Clear() {
    // Clearing covers all rows whatever the viewport is, but it does need an open session and
    // throws 9 without one.
    Session_Require();
    for (std::int32_t r = 0; r <= m_LastRow; ++r) {
        std::uint8_t* row = m_Pixels.Row(r);
        std::fill(row, row + m_Pixels.Columns(), std::uint8_t{0});
    }
}

// ---- text ----

bool clsGFX_2D::Text_SetFont(const Font& fntThis) {
    gdi::LOGFONTA font{};
    gdi::SIZE extent{};
    gdi::GetWindowExtEx(m_hDC, &extent);
    // A window extent of 1440, either sign, is taken as a context measured in twips, 20 to the
    // point: 8.25 points give a height of -165. The 64-bit cast allows negating the smallest
    // 32-bit value.
    if ((extent.cy < 0 ? -static_cast<std::int64_t>(extent.cy) : extent.cy) == 1440) {
        font.lfHeight = -ck::RoundToInt32(fntThis.Size() * 20.0);
    } else {
        // Here the size is rounded to whole points before scaling: 8.25 becomes 8, and at 96 dots
        // per inch 8 * 96 / 72 = 10.67 rounds to 11. The minus sign asks for character height, not
        // cell height.
        const std::int32_t size = ck::RoundToInt32(fntThis.Size());
        font.lfHeight = -gdi::MulDiv(size, gdi::GetDeviceCaps(m_hDC, gdi::LOGPIXELSY), 72);
    }
    font.lfWeight = fntThis.Bold() ? 800 : 400;
    font.lfItalic = fntThis.Italic() ? 1 : 0;
    font.lfUnderline = fntThis.Underline() ? 1 : 0;
    font.lfStrikeOut = fntThis.Strikethrough() ? 1 : 0;
    font.lfCharSet = gdi::DEFAULT_CHARSET;
    const std::string face = gdi::Utf8ToSystemCodePage(fntThis.Name());
    // Copying stops one byte short of the field, so a long name is cut and the zero from the
    // initialiser still ends it.
    for (std::size_t i = 0; i < face.size() && i + 1 < sizeof font.lfFaceName; ++i)
        font.lfFaceName[i] = face[i];
    // The new font is made before the old one is touched, so a failure leaves the current font in
    // use.
    const HFONT created = gdi::CreateFontIndirectA(&font);
    if (!created) return false;
    // Going back to the original font first frees the one set earlier and keeps m_hSavedFont from
    // ever holding a font made here.
    Text_RestoreFont();
    m_hSavedFont = gdi::SelectObject(m_hDC, created);
    m_HasSavedFont = true;
    gdi::GetTextMetricsA(m_hDC, &m_TextMetrics);
    return true;
}

void clsGFX_2D::Text_RestoreFont() {
    if (m_HasSavedFont) {
        // Selecting the original font returns ours, which can be deleted now that no context uses
        // it. Without a saved font only the metrics are refreshed.
        const HGDIOBJ ours = gdi::SelectObject(m_hDC, m_hSavedFont);
        if (ours) gdi::DeleteObject(ours);
        m_hSavedFont = HGDIOBJ{};
        m_HasSavedFont = false;
    }
    gdi::GetTextMetricsA(m_hDC, &m_TextMetrics);
}

void clsGFX_2D::Text_SetColors(std::int32_t lngForeColor, std::int32_t lngBackColor,
                               std::int32_t lngMode) {
    const auto fore = static_cast<gdi::COLORREF>(lngForeColor);
    // Mode 1 ignores the back colour. Modes other than 1 and 2 leave the background settings as
    // they were and change only the text colour.
    if (lngMode == 1) {
        gdi::SetBkMode(m_hDC, gdi::TRANSPARENT);
    } else if (lngMode == 2) {
        gdi::SetBkMode(m_hDC, gdi::OPAQUE);
        gdi::SetBkColor(m_hDC, static_cast<gdi::COLORREF>(lngBackColor));
    }
    gdi::SetTextColor(m_hDC, fore);
}

void clsGFX_2D::Text_Out(std::int32_t X, std::int32_t Y, const std::string& strText) {
    const std::string text = gdi::Utf8ToSystemCodePage(strText);
    // Y counts from the bottom while the context counts from the top: at height 100, Y = 20
    // becomes 80. The length is that of the converted text, in bytes.
    gdi::TextOutA(m_hDC, X, ck::Sub(Get_Height(), Y), text.data(), static_cast<int>(text.size()));
}

// ---- shared helpers ----

double clsGFX_2D::GFX2D_NextRandom() {
    // An index of -1 means the table has not been filled. Filling happens once per seed, from the
    // pinned seed if there is one, else from the clock.
    if (m_RandomIndex < 0) {
        platform::automation::Random generator(m_RandomSeedPinned ? m_RandomSeed
                                                                  : SecondsSinceMidnight());
        m_RandomTable.resize(kRandomTableSize);
        for (double& entry : m_RandomTable)
            entry = generator.Next();
        m_RandomIndex = 0;
    }
    // After entry 7001 the index stands at 7002 and goes back to 0, so the same values repeat in
    // the same order without a new seed.
    if (m_RandomIndex > kRandomTableSize - 1) m_RandomIndex = 0;
    return m_RandomTable[static_cast<std::size_t>(m_RandomIndex++)];
}

void clsGFX_2D::GFX2D_SetRandomSeed(float secondsSinceMidnight) {
    m_RandomSeedPinned = true;
    m_RandomSeed = secondsSinceMidnight;
    // The index of -1 makes the next draw refill the table. Random_Next sees it as well and falls
    // through to GFX2D_NextRandom.
    m_RandomIndex = -1;
    m_RandomTable.clear();
}

void clsGFX_2D::GFX2D_SplitColor(std::int32_t lngColor, std::uint8_t& r, std::uint8_t& G,
                                 std::uint8_t& b) noexcept {
    // Red is the lowest byte: 0x332211 splits into 0x11, 0x22, 0x33. Division truncates toward
    // zero, unlike a shift, so -1 gives red 255 but green and blue 0.
    r = static_cast<std::uint8_t>(lngColor & 255);
    G = static_cast<std::uint8_t>((lngColor / 256) & 255);
    b = static_cast<std::uint8_t>((lngColor / 65536) & 255);
}

} // namespace tavelo::gfx
