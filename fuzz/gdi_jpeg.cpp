// JPEG decoding of arbitrary bytes: either a picture or error 481, never a crash or an
// allocation beyond the pixel cap; a decoded picture must also render and save.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavelo::platform::gdi;
    return tavelo::fuzz::DecodeRenderAndSave(data, size, [](std::span<const std::uint8_t> bytes) {
        return StdPicture::FromBitmap(DecodeJpeg(bytes));
    });
}
