/*
 * Draws small pictures by formula: each painter gives the colour of one pixel, and Bmp asks it for
 * every pixel and writes the answers out as a complete BMP in memory. Painters return Magenta
 * wherever the picture should be see-through. DemoPictureBmp ties the names to the painters.
 */
#include "host/DemoPictures.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace tavelo::host {

namespace {

constexpr int Size = 32;
using Rgb = std::array<std::uint8_t, 3>; // red, green, blue
constexpr Rgb Magenta{255, 0, 255};

// Which colour each pixel takes (y counts from the top).
using Painter = std::function<Rgb(int x, int y)>;

bool Near(double distance, double width) {
    return std::fabs(distance) <= width;
}

// Distance from (x, y) to the segment a-b.
double ToSegment(double x, double y, double ax, double ay, double bx, double by) {
    // Projects the point onto the line, with t running from 0 at a to 1 at b, and clamps t so that
    // points beyond an end measure to that end. This gives strokes round ends. The two ends must
    // differ, or the division is by zero.
    const double dx = bx - ax, dy = by - ay;
    double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

Rgb Calendar(int x, int y) {
    // The tests run from outside in, and the first match wins: ground, frame, red header, grid
    // lines, then paper.
    if (x < 3 || x > 28 || y < 4 || y > 28) return Magenta;
    if (x == 3 || x == 28 || y == 28) return {40, 40, 40};
    if (y < 10) return {200, 30, 30};
    // Lines fall at x = 9, 15, 21, 27 and y = 15, 21, 27.
    if ((x - 4) % 6 == 5 || (y - 10) % 6 == 5) return {160, 160, 160};
    return {250, 250, 250};
}

Rgb Check(int x, int y) {
    // The nearer of two strokes counts, so they join without a seam; 2.5 on either side makes them
    // about 5 pixels thick.
    const double d = std::min(ToSegment(x, y, 5, 17, 12, 25), ToSegment(x, y, 12, 25, 27, 7));
    return Near(d, 2.5) ? Rgb{20, 150, 40} : Magenta;
}

Rgb Cross(int x, int y) {
    const double d = std::min(ToSegment(x, y, 7, 7, 25, 25), ToSegment(x, y, 25, 7, 7, 25));
    return Near(d, 2.5) ? Rgb{200, 30, 30} : Magenta;
}

Rgb Arrow(int x, int y) {
    const bool shaft = y >= 13 && y <= 18 && x >= 5 && x <= 18;
    // The head narrows to the right: 11 rows either side of y = 16 at x = 17, a single pixel at x
    // = 28.
    const bool head = x >= 17 && x <= 28 && std::abs(y - 16) <= 28 - x;
    return shaft || head ? Rgb{30, 80, 200} : Magenta;
}

Rgb Star(int x, int y) {
    const double dx = x - 15.5, dy = y - 16.0;
    // y grows downwards, so the quarter turn makes angle 0 point up and puts a tip at the top. The
    // edge then swings between 13 at the five tips and 1 between them.
    const double r = std::hypot(dx, dy), a = std::atan2(dy, dx) + M_PI / 2;
    const double edge = 7 + 6 * std::cos(5 * a);
    return r <= edge ? Rgb{230, 180, 20} : Magenta;
}

std::vector<std::uint8_t> Bmp(const Painter& paint) {
    // 32 * 3 = 96 bytes a row, so no padding is written; another Size may need some. The pixels
    // take 96 * 32 = 3072 bytes.
    const int stride = Size * 3; // already a multiple of 4
    const std::uint32_t pixels = static_cast<std::uint32_t>(stride * Size);
    std::vector<std::uint8_t> out;
    // Writes the lowest byte first, as the format wants.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    // 54 is the length of both headers, 14 + 40, and so also the offset of the pixels.
    put(54 + pixels, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(Size, 4);
    put(Size, 4); // bottom-up rows
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixels, 4);
    put(3780, 4); // 96 dpi
    put(3780, 4);
    put(0, 4);
    put(0, 4);
    // A positive height means that the bottom row is stored first, hence the count down.
    for (int row = Size - 1; row >= 0; --row)
        for (int x = 0; x < Size; ++x) {
            const Rgb c = paint(x, row);
            // Stored as blue, green, red, the reverse of Rgb.
            out.push_back(c[2]);
            out.push_back(c[1]);
            out.push_back(c[0]);
        }
    return out;
}

} // namespace

std::vector<std::uint8_t> DemoPictureBmp(std::string_view name) {
    if (name == "calendar") return Bmp(Calendar);
    if (name == "check") return Bmp(Check);
    if (name == "cross") return Bmp(Cross);
    if (name == "arrow") return Bmp(Arrow);
    if (name == "star") return Bmp(Star);
    return {};
}

} // namespace tavelo::host
