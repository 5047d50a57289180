// GIF pictures through giflib: the first image of the file, placed on its logical screen,
// becomes a 32-bit bitmap whose fourth byte is the alpha (0 where the image is transparent
// or leaves the screen uncovered). Only the first image is read, line by line, so later
// frames cost nothing and a hostile file cannot make the reader keep more than one screen.
#include "platform/automation/RuntimeError.h"
#include "platform/gdi/DecodeLimits.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace tavelo::platform::gdi {

using namespace detail;

namespace {

struct Source {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* s = static_cast<Source*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(count < 0 ? 0 : static_cast<std::size_t>(count),
                                                s->data.size() - s->at);
    std::memcpy(out, s->data.data() + s->at, n);
    s->at += n;
    return static_cast<int>(n);
}

[[noreturn]] void Invalid(const std::string& why) {
    automation::Raise(automation::ErrorNumber::InvalidPicture, "GIF: " + why);
}

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : source_{bytes} {
        int error = 0;
        gif_ = DGifOpen(&source_, ReadFromMemory, &error);
        if (!gif_) Invalid(Message(error));
    }
    ~Reader() {
        int ignored = 0;
        DGifCloseFile(gif_, &ignored);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    GifFileType* operator->() const noexcept { return gif_; }
    void Check(int result) const {
        if (result == GIF_ERROR) Invalid(Message(gif_->Error));
    }

  private:
    static std::string Message(int error) {
        const char* text = GifErrorString(error);
        return text ? text : "unreadable data";
    }
    Source source_;
    GifFileType* gif_ = nullptr;
};

// The transparent colour index of a graphics control block, -1 for none.
int TransparentIndex(const GifByteType* block) {
    // block[0] is the length (4); the flags' low bit says a transparent index follows.
    if (block[0] < 4) return -1;
    return (block[1] & 1) ? block[4] : -1;
}

} // namespace

HBITMAP DecodeGif(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 6 || (std::memcmp(bytes.data(), "GIF87a", 6) != 0 &&
                             std::memcmp(bytes.data(), "GIF89a", 6) != 0))
        Invalid("not a GIF image");
    Reader gif(bytes);
    const std::int64_t screenW = gif->SWidth, screenH = gif->SHeight;
    if (screenW <= 0 || screenH <= 0 || screenW * screenH > kMaxDecodedPixels)
        Invalid("bad screen size");
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        gif.Check(DGifGetRecordType(gif.operator->(), &type));
        if (type == TERMINATE_RECORD_TYPE) Invalid("no image");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            gif.Check(DGifGetExtension(gif.operator->(), &code, &block));
            if (code == GRAPHICS_EXT_FUNC_CODE && block) transparent = TransparentIndex(block);
            while (block)
                gif.Check(DGifGetExtensionNext(gif.operator->(), &block));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        gif.Check(DGifGetImageDesc(gif.operator->()));
        break;
    }
    const GifImageDesc& desc = gif->Image;
    const std::int64_t left = desc.Left, top = desc.Top, w = desc.Width, h = desc.Height;
    if (w <= 0 || h <= 0 || w * h > kMaxDecodedPixels) Invalid("bad image size");
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) Invalid("no colour table");

    auto b = MakeBitmap(static_cast<int>(screenW), static_cast<int>(screenH), 32, false);
    if (!b) Invalid("image too large");
    // Uncovered screen: transparent (the bitmap starts zeroed).
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    // Interlaced images store rows in four passes: every 8th from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1.
    std::vector<std::int64_t> order;
    order.reserve(static_cast<std::size_t>(h));
    if (desc.Interlace) {
        constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::int64_t y = start[pass]; y < h; y += step[pass])
                order.push_back(y);
    } else {
        for (std::int64_t y = 0; y < h; ++y)
            order.push_back(y);
    }
    for (const std::int64_t y : order) {
        gif.Check(DGifGetLine(gif.operator->(), line.data(), static_cast<int>(w)));
        const std::int64_t sy = top + y;
        if (sy < 0 || sy >= screenH) continue;
        std::uint8_t* row = b->Row(static_cast<int>(sy));
        for (std::int64_t x = 0; x < w; ++x) {
            const std::int64_t sx = left + x;
            if (sx >= screenW) break;
            const int index = line[static_cast<std::size_t>(x)];
            if (index == transparent) continue;
            std::uint8_t* p = row + 4 * sx;
            if (index >= map->ColorCount) {
                p[3] = 255; // an index past the table shows black
                continue;
            }
            const GifColorType& c = map->Colors[index];
            p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red, p[3] = 255;
        }
    }
    return HBITMAP{Register(std::move(b))};
}

} // namespace tavelo::platform::gdi
