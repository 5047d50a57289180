// The standard picture object and the picture-loading entry points.
#include "platform/gdi/Picture.h"

#include "platform/automation/RuntimeError.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Png.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace tavelo::platform::gdi {

using namespace detail;
using automation::ErrorNumber;
using automation::Raise;

namespace detail {
std::vector<std::uint8_t> EncodeIco(HICON icon); // Codecs.cpp
}

StdPicture::StdPicture() = default;

StdPicture::~StdPicture() {
    // The handle is released only when owned, and the type picks the call, because bitmap and icon
    // handles share one integer field.
    if (!owns_ || handle_ == 0) return;
    if (type_ == PICTYPE_BITMAP) DeleteObject(HBITMAP{handle_});
    if (type_ == PICTYPE_ICON) DestroyIcon(HICON{handle_});
}

// Stores the handle without releasing an earlier one, so it fits only a freshly made picture. Both
// factories check the handle first, which is what lets the sizes be read here.
void StdPicture::Adopt(short type, std::uint32_t handle, bool own) {
    type_ = type;
    handle_ = handle;
    owns_ = own;
    if (type == PICTYPE_BITMAP) {
        if (BitmapObj* b = FindBitmap(handle)) pixelWidth_ = b->width, pixelHeight_ = b->height;
    } else if (type == PICTYPE_ICON) {
        if (IconObj* i = FindIcon(handle))
            pixelWidth_ = i->color->width, pixelHeight_ = i->color->height;
    }
    // At 96 pixels per inch a 32-pixel icon measures 32 * 2540 / 96 = 846.67, stored as 847.
    widthHimetric_ = PixelsToHimetric(pixelWidth_);
    heightHimetric_ = PixelsToHimetric(pixelHeight_);
}

std::shared_ptr<StdPicture> StdPicture::FromBitmap(HBITMAP bitmap, bool own) {
    // A stale handle gives a null pointer before anything is adopted, so ownership has not moved
    // even when own is true.
    if (!FindBitmap(bitmap.value)) return nullptr;
    auto p = std::make_shared<StdPicture>();
    p->Adopt(PICTYPE_BITMAP, bitmap.value, own);
    return p;
}

std::shared_ptr<StdPicture> StdPicture::FromIcon(HICON icon, bool own) {
    if (!FindIcon(icon.value)) return nullptr;
    auto p = std::make_shared<StdPicture>();
    p->Adopt(PICTYPE_ICON, icon.value, own);
    return p;
}

BOOL StdPicture::Render(HDC dc, int x, int y, COLORREF background) const {
    Target t;
    if (!ResolveTarget(dc, t)) return FALSE;
    if (type_ == PICTYPE_ICON) {
        // Checked before the background is filled, so an icon that has since been destroyed leaves
        // the target untouched.
        if (!FindIcon(handle_)) return FALSE;
        // FillBox includes both corners, hence the - 1: a 32-pixel icon at x = 10 fills columns 10
        // to 41.
        FillBox(dc, x, y, x + pixelWidth_ - 1, y + pixelHeight_ - 1, background);
        return DrawIconEx(dc, x, y, HICON{handle_}, 0, 0, 0, HBRUSH{}, DI_NORMAL);
    }
    BitmapObj* b = type_ == PICTYPE_BITMAP ? FindBitmap(handle_) : nullptr;
    if (!b) return FALSE;
    // Copied directly rather than through a memory context: the bitmap may be selected
    // into some other context at this moment.
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{x} + t.dx, t.clip.left);
    // Both edges are device columns, right exclusive, cut to the clip. The sums are made in 64
    // bits so that a large x cannot overflow.
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{x} + t.dx + b->width, t.clip.right);
    // A bitmap wholly beside the clip counts as drawn. The test also keeps the row length below
    // positive.
    if (left >= right) return TRUE;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(right - left));
    for (int sy = 0; sy < b->height; ++sy) {
        const std::int64_t dy = std::int64_t{y} + t.dy + sy;
        if (dy < t.clip.top || dy >= t.clip.bottom) continue;
        // The source column is the distance from the bitmap's own left edge: with that edge at
        // device column -5 and the clip starting at 0, reading starts at column 5.
        ReadRow(*b, sy, static_cast<int>(left - (std::int64_t{x} + t.dx)),
                static_cast<int>(right - left), row.data());
        WriteRow(*t.bitmap, static_cast<int>(dy), static_cast<int>(left),
                 static_cast<int>(right - left), row.data());
    }
    return TRUE;
}

std::vector<std::uint8_t> StdPicture::SaveToBytes() const {
    if (type_ == PICTYPE_BITMAP) return EncodeBmp(HBITMAP{handle_});
    // An icon loaded from bytes is returned byte for byte; one wrapped from a handle has no such
    // bytes and is encoded afresh.
    if (type_ == PICTYPE_ICON) return iconData_.empty() ? EncodeIco(HICON{handle_}) : iconData_;
    Raise(ErrorNumber::InvalidPicture, "empty picture");
}

void StdPicture::SaveToFile(const std::filesystem::path& path) const {
    // Encoding comes first, so an empty picture raises its error before any file is created.
    const std::vector<std::uint8_t> data = SaveToBytes();
    // Written beside the target and renamed, so a failed save leaves the old file whole.
    std::filesystem::path temporary = path;
    // The suffix is added to the whole name, "a.bmp" becoming "a.bmp.tmp", which keeps the
    // temporary in the target's directory for the rename.
    temporary += ".tmp";
    {
        // The enclosing block closes the stream before the rename below.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw automation::RuntimeError(75, "Path/File access error: " + path.string());
        }
    }
    std::error_code error;
    // The form with an error code does not throw on a failed rename, which leaves room to remove
    // the temporary and report error 75.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw automation::RuntimeError(75, "Path/File access error: " + path.string());
    }
}

// Picks the decoder from the leading bytes. Each length test stands before the indexing it guards,
// and the signatures differ in their first byte, so the order of the tests does not matter.
std::shared_ptr<StdPicture> LoadPictureFromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return StdPicture::FromBitmap(DecodeBmp(bytes), true);
    }
    // An ICO header opens with a zero word and then a little-endian type: 1 for an icon, 2 for a
    // cursor.
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) &&
        bytes[3] == 0) {
        auto picture = StdPicture::FromIcon(DecodeIco(bytes), true);
        // The whole input is kept because decoding takes only the first image; SaveToBytes can
        // then give back the others too.
        picture->iconData_.assign(bytes.begin(), bytes.end());
        return picture;
    }
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin())) {
        return StdPicture::FromBitmap(DecodePng(bytes), true);
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        return StdPicture::FromBitmap(DecodeJpeg(bytes), true);
    }
    // The version that follows the letters is not looked at here, so 87a and 89a both go to the
    // decoder.
    if (bytes.size() >= 3 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F') {
        return StdPicture::FromBitmap(DecodeGif(bytes), true);
    }
    Raise(ErrorNumber::InvalidPicture, "not a picture of a known kind");
}

std::shared_ptr<StdPicture> LoadPicture(const std::filesystem::path& path) {
    if (path.empty()) return std::make_shared<StdPicture>();
    std::ifstream file(path, std::ios::binary);
    if (!file) throw automation::RuntimeError(53, "File not found: " + path.string());
    // Stream buffer iterators copy raw bytes without skipping white space. An empty file gives an
    // empty vector, which ends as an invalid picture.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    return LoadPictureFromBytes(bytes);
}

void SavePicture(const StdPicture& picture, const std::filesystem::path& path) {
    picture.SaveToFile(path);
}

std::uint32_t OleCreatePictureIndirect(const PICTDESC* desc, bool own,
                                       std::shared_ptr<StdPicture>* picture) {
    if (!picture) return E_POINTER;
    *picture = nullptr;
    // The output is already null here, so a caller sees no old picture after a failure.
    if (!desc || desc->cbSizeofstruct != sizeof(PICTDESC)) return E_INVALIDARG;
    if (desc->picType == PICTYPE_NONE) {
        *picture = std::make_shared<StdPicture>();
        return S_OK;
    }
    if (desc->picType == PICTYPE_BITMAP)
        *picture = StdPicture::FromBitmap(handle_cast<HBITMAP>(desc->handle), own);
    if (desc->picType == PICTYPE_ICON)
        *picture = StdPicture::FromIcon(handle_cast<HICON>(desc->handle), own);
    // Null here means an unlisted type or a stale handle; in both cases the caller still owns the
    // handle.
    return *picture ? S_OK : E_INVALIDARG;
}

float HimetricToPixels(std::int32_t himetric, int pixelsPerInch) {
    // An inch is 2540 HIMETRIC units: 847 at 96 pixels per inch gives 32.01, which the caller
    // rounds to 32.
    return static_cast<float>(himetric) * static_cast<float>(pixelsPerInch) / 2540.0f;
}

std::int32_t PixelsToHimetric(int pixels, int pixelsPerInch) {
    // Guards the division below; a resolution of zero or less gives size 0.
    if (pixelsPerInch <= 0) return 0;
    // The product is made in double because in int it would overflow above about 845,000 pixels.
    // Halves round away from zero.
    return static_cast<std::int32_t>(
        std::lround(static_cast<double>(pixels) * 2540.0 / pixelsPerInch));
}

} // namespace tavelo::platform::gdi
