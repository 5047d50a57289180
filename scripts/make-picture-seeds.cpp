// Writes the seed files of the JPEG and GIF fuzz targets with the libraries' own encoders,
// so the corpus holds nothing downloaded. Build and run from the repository root:
//   g++ -std=c++20 -Itests/platform/gdi scripts/make-picture-seeds.cpp -ljpeg -lgif \
//       -o /tmp/make-picture-seeds && /tmp/make-picture-seeds fuzz/corpus
#include "SampleImages.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Write(const std::filesystem::path& path, const tavelo::samples::Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    using namespace tavelo::samples;
    const std::filesystem::path root = argc > 1 ? argv[1] : "fuzz/corpus";
    auto gradient = [](int x, int y) {
        return static_cast<std::uint32_t>((x * 16) << 16 | (y * 16) << 8 | ((x + y) * 8));
    };
    Write(root / "gdi_jpeg" / "baseline.jpg", EncodeJpeg(16, 12, gradient, {false, false, 75}));
    Write(root / "gdi_jpeg" / "progressive.jpg", EncodeJpeg(9, 7, gradient, {false, true, 60}));
    Write(root / "gdi_jpeg" / "gray.jpg", EncodeJpeg(8, 8, gradient, {true, false, 50}));
    const std::vector<std::uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
    auto checks = [](int x, int y) { return (x ^ y) & 3; };
    Write(root / "gdi_gif" / "plain.gif", EncodeGif(8, 6, palette, checks));
    Write(root / "gdi_gif" / "interlaced.gif",
          EncodeGif(5, 9, palette, checks, {0, 0, 0, 0, -1, true, 1}));
    Write(root / "gdi_gif" / "placed-transparent.gif",
          EncodeGif(4, 4, palette, checks, {2, 1, 8, 6, 0, false, 2}));
    return 0;
}
