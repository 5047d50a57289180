#pragma once
// The drawing services of the host platform: device-independent bitmaps, device contexts,
// block transfers with every ternary raster operation, solid brushes, lines and boxes, fonts
// and text, focus rectangles and icons, under the names the controls call them by.
//
// Guarantees: every object lives in one handle table with generation counters, so a stale,
// deleted or wrong-kind handle gives a failure result (0, FALSE, a null handle), never a
// crash. Device-context coordinates run from the top-left corner, y downwards; a bitmap with
// a positive height is stored bottom-up with rows padded to 4 bytes, 24-bit pixels as blue,
// green, red. Colours are 0x00BBGGRR; a colour with the high bit set names a system colour
// and is resolved wherever this layer draws. 96 pixels per inch.
//
// Refuses: bit depths other than 8, 16, 24 and 32 for new DIB sections, compressed formats,
// and sizes whose byte count does not fit in 32 bits (checked before anything is allocated).
// All calls belong to the one user-interface thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/gdi/SysColors.h"

namespace tavelo::platform::gdi {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR, or an OLE system colour (high bit set)

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- Handles -----------------------------------------------------------------------------
// A handle is a 32-bit value of our own: slot index and generation. 0 is "no object".
template <class Tag> struct Handle {
    std::uint32_t value = 0;
    constexpr Handle() = default;
    constexpr explicit Handle(std::uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
};

struct DcTag;
struct BitmapTag;
struct FontTag;
struct BrushTag;
struct IconTag;
struct WindowTag;

using HDC = Handle<DcTag>;
using HBITMAP = Handle<BitmapTag>;
using HFONT = Handle<FontTag>;
using HBRUSH = Handle<BrushTag>;
using HICON = Handle<IconTag>;
using HWND = Handle<WindowTag>; // window handles are handed out by the ui layer

// Any drawing object. Built implicitly from a typed handle; turn it back with handle_cast.
struct HGDIOBJ {
    std::uint32_t value = 0;
    constexpr HGDIOBJ() = default;
    constexpr explicit HGDIOBJ(std::uint32_t v) : value(v) {}
    template <class Tag> constexpr HGDIOBJ(Handle<Tag> h) : value(h.value) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(HGDIOBJ, HGDIOBJ) = default;
};
template <class H> constexpr H handle_cast(HGDIOBJ h) {
    return H{h.value};
}

// ---- Records -----------------------------------------------------------------------------
struct POINT {
    LONG x = 0, y = 0;
};
struct SIZE {
    LONG cx = 0, cy = 0;
};
// Right and bottom are exclusive.
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

struct RGBQUAD {
    BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0; // positive: bottom-up rows; negative: top-down
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0; // BI_RGB only
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0; // 0 with 8 bits = 256 entries
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The colour table is fixed at 256 entries here; biClrUsed says how many count.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

// The bitmap record GetObjectA fills. Passing 24 as the buffer size (the record's size with
// 32-bit addresses) fills every field but bmBits; sizeof(BITMAP) fills bmBits as well.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};
constexpr int BITMAP_RECORD_SIZE_32 = 24;

constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
    LONG lfHeight = 0; // < 0: character height in pixels; > 0: cell height; 0: default
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0; // 0 = 400
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0; // NONANTIALIASED_QUALITY / ANTIALIASED_QUALITY override the setting
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONTA) == 60);

struct TEXTMETRICA {
    LONG tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0,
         tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0, tmOverhang = 0,
         tmDigitizedAspectX = 0, tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0, tmLastChar = 0, tmDefaultChar = 0, tmBreakChar = 0, tmItalic = 0,
         tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = 0;
};

struct DRAWTEXTPARAMS {
    UINT cbSize = 20;
    int iTabLength = 0; // in average character widths; 0 = 8
    int iLeftMargin = 0;
    int iRightMargin = 0;
    UINT uiLengthDrawn = 0; // written: characters processed
};
static_assert(sizeof(DRAWTEXTPARAMS) == 20);

struct ICONINFO {
    BOOL fIcon = TRUE;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask;  // AND mask: 8 bits per pixel, 0 = opaque, 1 = transparent
    HBITMAP hbmColor; // XOR image (24 or 32 bits; with 32, the fourth byte is alpha)
};

// ---- Constants ---------------------------------------------------------------------------
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

// GetObjectType results
constexpr DWORD OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_MEMDC = 10,
                OBJ_ICON = 100; // our own kind for icons

// Stock objects
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17;

// GetDeviceCaps
constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88,
              LOGPIXELSY = 90;
constexpr int kPixelsPerInch = 96;
constexpr int kTwipsPerPixel = 15;

// Background modes
constexpr int TRANSPARENT = 1, OPAQUE = 2;

// Font weights and qualities
constexpr LONG FW_NORMAL = 400, FW_BOLD = 700;
constexpr BYTE DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, ANTIALIASED_QUALITY = 4;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2;

// Raster operations (the full set of 256 codes is accepted; these are the named ones)
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
                NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
                PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;

// DrawTextExA formats
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
               DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
               DT_TABSTOP = 0x80, DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200,
               DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800;

// DrawIconEx flags
constexpr UINT DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3;

// ---- Objects -----------------------------------------------------------------------------
// Deletes a bitmap, font or brush. Fails for a stale handle and for a bitmap that is still
// selected into a context (its pixel memory stays valid until it is deselected). A font or
// brush still selected somewhere is freed when it is deselected or its context goes.
// Stock objects are never freed (TRUE, nothing happens).
BOOL DeleteObject(HGDIOBJ object);
// Puts a bitmap, font or brush into a context; returns what it replaced, or a null handle
// on failure (stale handle, a bitmap already selected elsewhere, a bitmap into a window
// context).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fills a BITMAP (bitmaps), LOGFONTA (fonts) or a COLORREF (brushes); returns bytes written
// or 0. With a null buffer returns the size the full record needs.
int GetObjectA(HGDIOBJ object, int bufferSize, void* buffer);
DWORD GetObjectType(HGDIOBJ object); // 0 for a stale handle
HGDIOBJ GetStockObject(int which);
HGDIOBJ GetCurrentObject(HDC dc, DWORD objectType); // OBJ_BITMAP, OBJ_FONT or OBJ_BRUSH

// ---- Bitmaps -----------------------------------------------------------------------------
// A DIB section: 8, 16 (5-5-5), 24 or 32 bits per pixel, uncompressed. New memory is all
// zeros. An 8-bit section copies its colour table from info (biClrUsed entries, 0 = 256).
// *bits receives the pixel memory, valid until the bitmap is deleted. dc is only read for
// validity (null is fine); section must be null and offset 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
// The same DIB section (DIB_RGB_COLORS) with its pixel memory not cleared, for a caller that
// writes every byte of it, row padding included, before anything reads it: a large bitmap
// that is about to be filled is then touched once instead of twice.
HBITMAP CreateDIBSectionForOverwrite(HDC dc, const BITMAPINFO* info, void** bits);
// A bitmap of the depth of the bitmap selected into dc (32 bits for the screen and for a
// memory context still holding its stock bitmap) of that size, all black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Colour table of the 8-bit bitmap selected into dc; returns the entries copied.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
// Copies a width x height part of a packed DIB (bits laid out as info describes, rows padded
// to 4 bytes) onto dc at (xDest, yDest). (xSrc, ySrc) is the source part's lower-left corner
// for a bottom-up DIB (its upper-left for a top-down one). bits holds only the scan lines
// [startScan, startScan + lines), counted in storage order, and must hold `lines` rows;
// rows outside them are not drawn. Returns `lines`, or 0 on failure.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
// Reads rows of a bitmap into a packed DIB of the format info asks for: 24 or 32 bits from
// any bitmap, 8 bits (with its colour table) from an 8-bit one. Rows are counted in the
// layout info asks for (biHeight's sign). With bits null, or biBitCount 0 (then the
// bitmap's own format is filled in), only info's header is written. Returns the lines.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);

// ---- Device contexts ---------------------------------------------------------------------
// A memory context compatible with dc (null: the screen), holding a 1 x 1 stock bitmap.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc); // memory contexts only; window contexts go through ReleaseDC
// The context of a window's retained surface (found through the window surface provider),
// or of the screen for a null handle or the desktop window. Null when the window is unknown.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc); // 1 when released
HWND GetDesktopWindow();
int GetDeviceCaps(HDC dc, int index);
// The logical extent of the window in the context's mapping mode: always pixels here (1, 1).
BOOL GetWindowExtEx(HDC dc, SIZE* size);
// a * b / c with the product in 64 bits, rounded half away from zero; -1 when c is 0 or the
// result does not fit in 32 bits.
int MulDiv(int a, int b, int c);
// Drawing origin (added to every coordinate; kept within 2^27 pixels) and clip rectangle
// of a context.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom); // 0 error, 1 empty, 2 rect
BOOL SetClipRect(HDC dc, const RECT* clip); // null: clip to the bitmap only
int GetClipBox(HDC dc, RECT* box);          // logical coordinates; 0 error, 1 empty, 2 rect

// The seam to the window layer: a window's retained surface is a bitmap the ui layer owns.
// GetDC(window) asks the provider; origin is where the window's client (0, 0) lies in that
// bitmap, clip (in bitmap pixels) limits drawing to the window's area.
struct WindowSurface {
    HBITMAP bitmap;
    POINT origin;
    std::optional<RECT> clip;
};
using WindowSurfaceProvider = std::function<std::optional<WindowSurface>(HWND)>;
void SetWindowSurfaceProvider(WindowSurfaceProvider provider); // empty: no window surfaces
// The screen: a 1024 x 768, 32-bit bitmap made on first use unless the ui layer installs
// its own (the old one is not deleted by this call). The desktop window handle defaults to
// HWND{1}; the ui layer may name its own root window instead.
void SetScreenBitmap(HBITMAP bitmap);
HBITMAP GetScreenBitmap();
void SetDesktopWindow(HWND window);

// ---- Block transfers ---------------------------------------------------------------------
// Copies width x height pixels from (xSrc, ySrc) of src to (x, y) of dest, combining source,
// destination and the destination's brush by any of the 256 ternary raster operations (the
// high word's low byte is the operation's truth table). Clipped to both bitmaps and the
// destination's clip; the source is converted to the destination's depth first, through
// the colour table for 8 bits (nearest entry). src may be null for operations without a
// source.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop);

// ---- Brushes, pixels, fills, lines and boxes -----------------------------------------------
HBRUSH CreateSolidBrush(COLORREF color);              // system colours resolved at creation
HBRUSH GetSysColorBrush(int index);                   // a stock brush per system colour
int FillRect(HDC dc, const RECT* rect, HBRUSH brush); // right and bottom exclusive
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y); // CLR_INVALID outside the bitmap or clip
// The host surface's primitives, one pixel wide: a line leaves out its end point (the
// classic stepping rule); a box outlines or fills the rectangle with both corners included.
BOOL DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);
BOOL DrawBox(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);
BOOL FillBox(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);
// Fills the whole bitmap of dc (the clip still applies) with a colour.
BOOL ClearDC(HDC dc, COLORREF color);

// ---- Fonts and text ----------------------------------------------------------------------
// Text arguments are bytes in the system code page (Windows-1252). A context starts with the
// stock system font (a bold 16-pixel cell of the default sans face).
//
// Faces: the classic sans names ("MS Sans Serif", "System", "Arial", "Tahoma", ...) map to
// DejaVu Sans, the classic fixed-pitch names ("Courier New", "Courier", "Lucida Console",
// ...) to DejaVu Sans Mono, the classic serif names to DejaVu Serif, "Marlett" to built-in
// symbol glyphs ("u"/"6" down, "t"/"5" up, "3" left, "4" right triangles); another name is
// looked up through fontconfig and an unknown one falls back to the default sans face.
// Weight 600 and above is bold; bold and italic use the family's own faces where present,
// else a synthetic form. Escapement and orientation are stored but not used (no rotated
// text). Sizes are limited to 1024 pixels.
HFONT CreateFontIndirectA(const LOGFONTA* font);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// Width = the sum of the characters' advances; height = the font's cell height.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths);
// Draws with the top-left corner of the text cell at (x, y): opaque mode fills the cell
// with the background colour first.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
int SetBkMode(HDC dc, int mode); // returns the previous mode, 0 on failure
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color); // previous colour, CLR_INVALID on failure
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
// Formatted text in a rectangle: alignment, vertical centring (single line), word breaks,
// "&x" underlines x and "&&" shows "&" (unless DT_NOPREFIX), tabs (DT_EXPANDTABS) every
// iTabLength average widths, margins, clipping to the rectangle (unless DT_NOCLIP).
// DT_CALCRECT measures only: the rectangle's right and bottom are set, nothing is drawn.
// length -1 means a zero-terminated text. Returns the text height, 0 on failure. params
// may be null; when given its cbSize must be 20.
int DrawTextExA(HDC dc, const char* text, int length, RECT* rect, UINT format,
                DRAWTEXTPARAMS* params);
int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format);
// The dotted focus rectangle, every other pixel inverted (XOR); right and bottom exclusive,
// so drawing it twice restores the pixels.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// Text settings and the glyph cache.
void SetTextAntialiasing(bool on); // default on; a font's lfQuality 3 or 4 overrides it
bool GetTextAntialiasing();
struct GlyphCacheStats {
    std::uint64_t rasterised = 0; // glyph images made since start (or the last reset)
    std::uint64_t lookups = 0;
    std::size_t entries = 0;
};
GlyphCacheStats GetGlyphCacheStats();
void ResetGlyphCacheStats();

// ---- Icons -------------------------------------------------------------------------------
// An icon from a colour image (24 or 32 bits) and an 8-bit AND mask of the same size (0
// opaque, nonzero transparent; a null mask makes the icon opaque, or uses alpha at 32 bits).
// The bitmaps are copied: the caller keeps and deletes its own.
HICON CreateIconIndirect(const ICONINFO* info);
BOOL DestroyIcon(HICON icon);
// Hot spot at the icon's centre; the mask and colour bitmaps are new copies the caller
// must delete.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// Draws the icon at (x, y); width and height 0 mean its own size (other sizes stretch);
// DI_MASK, DI_IMAGE, DI_NORMAL. The step and brush are not used.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH flickerFreeBrush, UINT flags);

} // namespace tavelo::platform::gdi

template <class Tag> struct std::hash<tavelo::platform::gdi::Handle<Tag>> {
    std::size_t operator()(tavelo::platform::gdi::Handle<Tag> h) const noexcept {
        return std::hash<std::uint32_t>{}(h.value);
    }
};
