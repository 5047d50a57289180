#pragma once
// The standard picture object: a bitmap or an icon behind a Handle, with its Type (0 none,
// 1 bitmap, 3 icon) and its size in HIMETRIC (hundredths of a millimetre, at 96 pixels per
// inch). Pictures load from BMP, ICO, PNG, JPEG and GIF files or bytes (told apart by their
// first bytes) and save back (an icon as the icon data it was loaded from, a bitmap as a
// BMP). A picture owns its handle unless made with
// ownership kept by the caller. Malformed, truncated or hostile data gives RuntimeError 481
// (Invalid picture) and allocates nothing beyond what the header's checked sizes allow.
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace tavelo::platform::gdi {

constexpr short PICTYPE_NONE = 0, PICTYPE_BITMAP = 1, PICTYPE_ICON = 3;

// The picture description OleCreatePictureIndirect reads: 12 bytes, size, type, handle.
struct PICTDESC {
    UINT cbSizeofstruct = 12;
    UINT picType = PICTYPE_BITMAP;
    HGDIOBJ handle; // HBITMAP for type 1, HICON for type 3
};
static_assert(sizeof(PICTDESC) == 12);

class StdPicture {
  public:
    StdPicture(); // the empty picture: type 0, handle 0
    ~StdPicture();
    StdPicture(const StdPicture&) = delete;
    StdPicture& operator=(const StdPicture&) = delete;

    // Takes a bitmap or icon; with own, the picture deletes it at its end.
    static std::shared_ptr<StdPicture> FromBitmap(HBITMAP bitmap, bool own = true);
    static std::shared_ptr<StdPicture> FromIcon(HICON icon, bool own = true);

    std::uint32_t Handle() const { return handle_; }
    short Type() const { return type_; }
    std::int32_t Width() const { return widthHimetric_; }   // HIMETRIC
    std::int32_t Height() const { return heightHimetric_; } // HIMETRIC
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    HBITMAP Bitmap() const { return type_ == PICTYPE_BITMAP ? HBITMAP{handle_} : HBITMAP{}; }
    HICON Icon() const { return type_ == PICTYPE_ICON ? HICON{handle_} : HICON{}; }

    // Draws the picture with its top-left corner at (x, y) of dc, at natural size, over
    // `background` (an icon's transparent parts show it; a bitmap covers its whole area).
    BOOL Render(HDC dc, int x, int y, COLORREF background) const;

    // BMP for bitmaps, the original ICO data for icons; RuntimeError 481 for the empty
    // picture, 75 (path/file access error) when the file cannot be written.
    std::vector<std::uint8_t> SaveToBytes() const;
    void SaveToFile(const std::filesystem::path& path) const;

  private:
    friend std::shared_ptr<StdPicture> LoadPictureFromBytes(std::span<const std::uint8_t>);
    void Adopt(short type, std::uint32_t handle, bool own);

    short type_ = PICTYPE_NONE;
    std::uint32_t handle_ = 0;
    bool owns_ = false;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    std::int32_t widthHimetric_ = 0, heightHimetric_ = 0;
    std::vector<std::uint8_t> iconData_; // the ICO bytes an icon was loaded from
};

// An empty path gives the empty picture. Errors: 53 (file not found), 481 (invalid picture).
std::shared_ptr<StdPicture> LoadPicture(const std::filesystem::path& path);
std::shared_ptr<StdPicture> LoadPictureFromBytes(std::span<const std::uint8_t> bytes);
void SavePicture(const StdPicture& picture, const std::filesystem::path& path);

// Wraps a bitmap or icon in a picture object; returns 0 (success) or a failure code
// (0x80070057 invalid argument, 0x80004003 null pointer). With own the picture deletes the
// handle at its end.
constexpr std::uint32_t S_OK = 0, E_INVALIDARG = 0x80070057u, E_POINTER = 0x80004003u;
std::uint32_t OleCreatePictureIndirect(const PICTDESC* desc, bool own,
                                       std::shared_ptr<StdPicture>* picture);

// HIMETRIC and pixels: pixels = himetric * ppi / 2540 in single precision (the caller
// rounds); himetric = pixels * 2540 / ppi rounded to the nearest whole number.
float HimetricToPixels(std::int32_t himetric, int pixelsPerInch = kPixelsPerInch);
std::int32_t PixelsToHimetric(int pixels, int pixelsPerInch = kPixelsPerInch);

// The decoders behind LoadPicture, for callers that want the handle only. Both throw
// RuntimeError 481 on bad data. BMP: uncompressed, bit fields, or run-length coded (8 and 4
// bits); 1, 4 or 8 bits become an 8-bit bitmap with the file's colour table, 16, 24 and 32
// bits keep their depth (16 bits with other fields than 5-5-5 become 24). ICO (and CUR):
// the first image, as a DIB or PNG; a 32-bit image's alpha is used when it has any.
HBITMAP DecodeBmp(std::span<const std::uint8_t> bytes);
HICON DecodeIco(std::span<const std::uint8_t> bytes);
// JPEG: any image libjpeg reads (grey, colour, CMYK; baseline or progressive) as a 24-bit
// bitmap. GIF: the first image on its logical screen as a 32-bit bitmap, alpha 0 where it
// is transparent or leaves the screen uncovered. Both refuse images above 2^24 pixels, as
// the run-length BMP and PNG readers do; PNG itself is DecodePng (Png.h).
HBITMAP DecodeJpeg(std::span<const std::uint8_t> bytes);
HBITMAP DecodeGif(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeBmp(HBITMAP bitmap); // 481 for a stale handle

} // namespace tavelo::platform::gdi
