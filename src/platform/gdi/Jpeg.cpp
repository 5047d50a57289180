// JPEG pictures through libjpeg: baseline, progressive and arithmetic-coded images in
// grey, YCbCr, RGB, CMYK or YCCK become a 24-bit bitmap. The library reports errors by
// jumping out of its own calls, so every call into it sits in a small function that owns
// nothing needing a destructor; the error then becomes error 481 with the library's message.
#include "platform/automation/RuntimeError.h"
#include "platform/gdi/DecodeLimits.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace tavelo::platform::gdi {

using namespace detail;

namespace {

// Progressive images may hold any number of scans; a hostile one repeats tiny scans to make
// decoding take minutes. Real encoders write a dozen or so.
constexpr long kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    auto* e = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

void QuietWarning(j_common_ptr, int) {} // corrupt but decodable data still decodes

void CountScans(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) {
        auto* e = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(e->message, sizeof e->message, "too many scans");
        std::longjmp(e->jump, 1);
    }
}

// The calls into the library. Each returns false after the library reported an error.
bool ReadHeader(jpeg_decompress_struct* d, ErrorManager* e, const std::uint8_t* data,
                std::size_t size) {
    if (setjmp(e->jump)) return false;
    jpeg_create_decompress(d);
    jpeg_mem_src(d, data, static_cast<unsigned long>(size));
    jpeg_read_header(d, TRUE);
    if (d->jpeg_color_space == JCS_CMYK || d->jpeg_color_space == JCS_YCCK) {
        d->out_color_space = JCS_CMYK;
    } else {
        d->out_color_space = JCS_EXT_BGR;
    }
    return true;
}

bool Start(jpeg_decompress_struct* d, ErrorManager* e) {
    if (setjmp(e->jump)) return false;
    jpeg_start_decompress(d);
    return true;
}

bool ReadScanline(jpeg_decompress_struct* d, ErrorManager* e, std::uint8_t* row) {
    if (setjmp(e->jump)) return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(d, rows, 1) == 1;
}

bool Finish(jpeg_decompress_struct* d, ErrorManager* e) {
    if (setjmp(e->jump)) return false;
    jpeg_finish_decompress(d);
    return true;
}

// Owns the decompressor; destroying it is always safe once it was created.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    jpeg_progress_mgr progress{};
    Decompressor() {
        info.err = jpeg_std_error(&error.base);
        error.base.error_exit = ErrorExit;
        error.base.emit_message = QuietWarning;
        error.message[0] = '\0';
        progress.progress_monitor = CountScans;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    [[noreturn]] void Fail(const char* what) const {
        automation::Raise(automation::ErrorNumber::InvalidPicture,
                          std::string("JPEG: ") + (error.message[0] ? error.message : what));
    }
};

// CMYK to blue, green, red. Files with the Adobe marker (most of them) store the inks
// inverted, 255 meaning none.
void CmykToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width, bool inverted) {
    auto ink = [inverted](std::uint8_t v) -> unsigned { return inverted ? v : 255u - v; };
    for (int x = 0; x < width; ++x) {
        const unsigned c = ink(cmyk[4 * x]), m = ink(cmyk[4 * x + 1]), y = ink(cmyk[4 * x + 2]),
                       k = ink(cmyk[4 * x + 3]);
        bgr[3 * x] = static_cast<std::uint8_t>(y * k / 255);
        bgr[3 * x + 1] = static_cast<std::uint8_t>(m * k / 255);
        bgr[3 * x + 2] = static_cast<std::uint8_t>(c * k / 255);
    }
}

} // namespace

HBITMAP DecodeJpeg(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        automation::Raise(automation::ErrorNumber::InvalidPicture, "not a JPEG image");
    Decompressor j;
    if (!ReadHeader(&j.info, &j.error, bytes.data(), bytes.size())) j.Fail("bad header");
    j.info.progress = &j.progress;
    const std::int64_t w = j.info.image_width, h = j.info.image_height;
    if (w <= 0 || h <= 0 || w * h > kMaxDecodedPixels) j.Fail("image too large");
    if (!Start(&j.info, &j.error)) j.Fail("cannot decode");
    auto b = MakeBitmap(static_cast<int>(w), static_cast<int>(h), 24, false);
    if (!b || static_cast<std::int64_t>(j.info.output_width) != w ||
        static_cast<std::int64_t>(j.info.output_height) != h)
        j.Fail("image too large");
    const bool cmyk = j.info.out_color_space == JCS_CMYK;
    std::vector<std::uint8_t> cmykRow(cmyk ? static_cast<std::size_t>(w) * 4 : 0);
    for (int y = 0; y < static_cast<int>(h); ++y) {
        std::uint8_t* row = b->Row(y);
        if (!ReadScanline(&j.info, &j.error, cmyk ? cmykRow.data() : row))
            j.Fail("truncated image");
        if (cmyk) CmykToBgr(cmykRow.data(), row, static_cast<int>(w), j.info.saw_Adobe_marker);
    }
    if (!Finish(&j.info, &j.error)) j.Fail("corrupt image end");
    return HBITMAP{Register(std::move(b))};
}

} // namespace tavelo::platform::gdi
