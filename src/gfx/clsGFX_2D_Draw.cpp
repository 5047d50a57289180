// Drawing primitives: pixels, lines, Bezier curves, circles, random noise. They draw into the
// open session's view; coordinates come from callers, so every write goes through the view's
// index checks and every coordinate sum through checked 32-bit arithmetic.
#include "gfx/Checked.h"
#include "gfx/ReferenceMode.h"
#include "gfx/clsGFX_2D.h"

#include "platform/automation/RuntimeError.h"

#include <algorithm>
#include <cmath>

namespace tavelo::gfx {

namespace ck = checked;
using platform::automation::ErrorNumber;
using platform::automation::Raise;

namespace {
constexpr const char* kPixelRGBOnly24 = "Draw_PixelRGB is only for 24bit depth images";
constexpr const char* kReadPixelRGBOnly24 = "Draw_ReadPixelRGB is only for 24bit depth images";

// The colour bytes of one pixel as they lie in memory for each depth (see Pixel_Write).
struct PixelBytes {
    std::uint8_t b[3];
};
PixelBytes BytesFor(std::int32_t c, std::int32_t bytesPerPixel) {
    const auto red = static_cast<std::uint8_t>(c & 255);
    const auto green = static_cast<std::uint8_t>((c / 256) & 255);
    const auto blue = static_cast<std::uint8_t>((c / 65536) & 255);
    switch (bytesPerPixel) {
    case 3:
        return {{blue, green, red}};
    case 2:
        return {{green, red, 0}};
    default:
        return {{red, 0, 0}};
    }
}
bool WritesDepth(std::int32_t bytesPerPixel) {
    return bytesPerPixel >= 1 && bytesPerPixel <= 3;
}
} // namespace

void clsGFX_2D::Session_Require() const {
    if (!m_Pixels.Attached()) Raise(ErrorNumber::SubscriptOutOfRange);
}

void clsGFX_2D::Pixel_Write(std::int32_t X, std::int32_t Y, const std::uint8_t* bytes) {
    const std::int32_t bpp = m_BytesPerPixel;
    if (std::uint8_t* p = m_Pixels.Bytes(static_cast<std::int64_t>(X) * bpp, Y, bpp)) {
        for (std::int32_t k = 0; k < bpp; ++k)
            p[k] = bytes[k];
        return;
    }
    // At an edge: byte by byte, so a pixel that reaches past the row's padding writes what
    // lies inside and then raises, and an offset beyond 32 bits raises overflow first.
    const std::int32_t base = ck::Mul(X, bpp);
    for (std::int32_t k = 0; k < bpp; ++k)
        m_Pixels(ck::Add(base, k), Y) = bytes[k];
}

bool clsGFX_2D::Viewport_Contains(std::int32_t X, std::int32_t Y) const noexcept {
    return m_Ymin <= Y && Y <= m_Ymax && m_Xmin <= X && X <= m_Xmax;
}

void clsGFX_2D::Draw_Pixel(std::int32_t X, std::int32_t Y, std::int32_t c) {
    if (!WritesDepth(m_BytesPerPixel)) return;
    const PixelBytes bytes = BytesFor(c, m_BytesPerPixel);
    Pixel_Write(X, Y, bytes.b);
}

void clsGFX_2D::Draw_Pixel_C(std::int32_t X, std::int32_t Y, std::int32_t c) {
    if (Viewport_Contains(X, Y)) Draw_Pixel(X, Y, c);
}

void clsGFX_2D::Draw_PixelRGB(std::int32_t X, std::int32_t Y,
                              std::span<const std::uint8_t> RGBbyte) {
    if (m_BytesPerPixel == 1 || m_BytesPerPixel == 2) {
        Error_Set(kPixelRGBOnly24);
        return;
    }
    if (m_BytesPerPixel != 3) return;
    if (RGBbyte.size() < 3) Raise(ErrorNumber::SubscriptOutOfRange);
    // Red (byte 2) goes first: a pixel reaching past the row's padding writes nothing.
    const std::int32_t i = ck::Mul(X, 3);
    m_Pixels(ck::Add(i, 2), Y) = RGBbyte[0];
    m_Pixels(ck::Add(i, 1), Y) = RGBbyte[1];
    m_Pixels(i, Y) = RGBbyte[2];
}

void clsGFX_2D::Draw_PixelRGB_C(std::int32_t X, std::int32_t Y,
                                std::span<const std::uint8_t> RGBbyte) {
    if (Viewport_Contains(X, Y)) Draw_PixelRGB(X, Y, RGBbyte);
}

std::int32_t clsGFX_2D::Draw_ReadPixel(std::int32_t X, std::int32_t Y) {
    switch (m_BytesPerPixel) {
    case 1:
        return m_Pixels(X, Y);
    case 2: {
        const std::int32_t i = ck::Mul(X, 2);
        return m_Pixels(i, Y) * 256 + m_Pixels(ck::Add(i, 1), Y);
    }
    case 3: {
        const std::int32_t i = ck::Mul(X, 3);
        return m_Pixels(i, Y) * 65536 + m_Pixels(ck::Add(i, 1), Y) * 256 +
               m_Pixels(ck::Add(i, 2), Y);
    }
    default:
        return 0;
    }
}

bool clsGFX_2D::Draw_ReadPixelRGB(std::int32_t X, std::int32_t Y, std::span<std::uint8_t> RGBbyte) {
    if (m_BytesPerPixel == 1 || m_BytesPerPixel == 2) {
        Error_Set(kReadPixelRGBOnly24);
        return false;
    }
    if (m_BytesPerPixel != 3) return false;
    if (RGBbyte.size() < 3) Raise(ErrorNumber::SubscriptOutOfRange);
    const std::int32_t i = ck::Mul(X, 3);
    RGBbyte[2] = m_Pixels(i, Y);
    RGBbyte[1] = m_Pixels(ck::Add(i, 1), Y);
    RGBbyte[0] = m_Pixels(ck::Add(i, 2), Y);
    return true;
}

void clsGFX_2D::Draw_Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          std::int32_t c) {
    if (!WritesDepth(m_BytesPerPixel)) return;
    const PixelBytes bytes = BytesFor(c, m_BytesPerPixel); // once, before the loop
    const std::int32_t dx = ck::Abs(ck::Sub(x2, x1));
    const std::int32_t dy = ck::Abs(ck::Sub(y2, y1));
    const std::int32_t sx = x2 >= x1 ? 1 : -1;
    const std::int32_t sy = y2 >= y1 ? 1 : -1;
    // Per-pixel step (px, py) along the major axis, extra step (ex, ey) along the minor one.
    std::int32_t px, py, ex, ey, den, numadd;
    if (dx >= dy) {
        px = sx, py = 0, ex = 0, ey = sy, den = dx, numadd = dy;
    } else {
        px = 0, py = sy, ex = sx, ey = 0, den = dy, numadd = dx;
    }
    // den / 2 rounded half to even: an odd den gives k + 0.5, which goes to the even one of k, k
    // + 1.
    std::int32_t num = den / 2;
    if (den % 2 != 0 && num % 2 != 0) ++num;

    // When the box spanned by the two ends lies inside the surface, so does every pixel of
    // the line: one check up front, then pointer steps only.
    const std::int32_t bpp = m_BytesPerPixel;
    const std::int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    const std::int32_t bottom = std::min(y1, y2), top = std::max(y1, y2);
    const std::int32_t boxBytes =
        static_cast<std::int32_t>(std::min<std::int64_t>((right - left + 1) * bpp, INT32_MAX));
    if (!ReferenceLoops() && m_Pixels.Bytes(left * bpp, bottom, boxBytes) &&
        m_Pixels.Bytes(left * bpp, top, boxBytes)) {
        std::uint8_t* p = m_Pixels.Bytes(static_cast<std::int64_t>(x1) * bpp, y1, bpp);
        const std::ptrdiff_t stride = m_Pixels.Columns();
        const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(px) * bpp + py * stride;
        const std::ptrdiff_t extra = static_cast<std::ptrdiff_t>(ex) * bpp + ey * stride;
        const auto run = [&]<int N>() {
            // The colour bytes in locals: stores through p could alias them otherwise, and
            // every pixel would read them again.
            const std::uint8_t b0 = bytes.b[0], b1 = bytes.b[1], b2 = bytes.b[2];
            std::int64_t n = num;
            for (std::int32_t count = den;; --count) {
                p[0] = b0;
                if constexpr (N > 1) p[1] = b1;
                if constexpr (N > 2) p[2] = b2;
                if (count == 0) break;
                n += numadd;
                if (n >= den) {
                    n -= den;
                    p += extra;
                }
                p += step;
            }
        };
        if (bpp == 3)
            run.operator()<3>();
        else if (bpp == 2)
            run.operator()<2>();
        else
            run.operator()<1>();
        return;
    }

    // Otherwise pixel by pixel through the checks: what lies inside is drawn up to the first
    // pixel outside, which raises.
    std::int32_t x = x1, y = y1;
    for (std::int32_t count = den;; --count) {
        Pixel_Write(x, y, bytes.b);
        if (count == 0) break;
        num = ck::Add(num, numadd);
        if (num >= den) {
            num -= den;
            x = ck::Add(x, ex);
            y = ck::Add(y, ey);
        }
        x = ck::Add(x, px);
        y = ck::Add(y, py);
    }
}

bool clsGFX_2D::Viewport_ClipLine(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                                  std::int32_t& y2) const {
    if (x1 == x2 && y1 == y2) return Viewport_Contains(x1, y1);
    const double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    double t0 = 0.0, t1 = 1.0;
    struct Edge {
        double p, q;
        bool outside; // when parallel (p = 0)
    };
    const Edge edges[4] = {
        {fx2 - fx1, m_Xmin - fx1, x1 < m_Xmin},
        {fx1 - fx2, fx1 - m_Xmax, x1 > m_Xmax},
        {fy2 - fy1, m_Ymin - fy1, y1 < m_Ymin},
        {fy1 - fy2, fy1 - m_Ymax, y1 > m_Ymax},
    };
    for (const Edge& e : edges) {
        if (e.p > 0) {
            const double r = e.q / e.p;
            if (r > t0) t0 = r;
        } else if (e.p < 0) {
            const double r = e.q / e.p;
            if (r < t1) t1 = r;
        } else if (e.outside) {
            return false;
        }
    }
    if (t0 > t1) return false;
    const double dx = fx2 - fx1, dy = fy2 - fy1;
    x1 = ck::RoundToInt32(fx1 + dx * t0);
    y1 = ck::RoundToInt32(fy1 + dy * t0);
    x2 = ck::RoundToInt32(fx1 + dx * t1);
    y2 = ck::RoundToInt32(fy1 + dy * t1);
    return true;
}

void clsGFX_2D::Draw_Line_C(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                            std::int32_t c) {
    if (Viewport_ClipLine(x1, y1, x2, y2)) Draw_Line(x1, y1, x2, y2, c);
}

namespace {
// m(a, b) of the subdivision: round(a + b), then integer division by 2 toward zero.
double Mid(double a, double b) {
    return static_cast<double>(ck::RoundToInt32(a + b) / 2);
}

// The recursion halves the control polygon with whole coordinates, so it settles after a few
// dozen levels whatever depth the caller passes; this bound only keeps the stack safe.
constexpr std::int32_t kMaxBezierLevels = 64;
} // namespace

void clsGFX_2D::Bezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, std::int32_t c, std::int32_t depth, bool clipped) {
    if (depth < 1) {
        const std::int32_t ax = ck::RoundToInt32(x1), ay = ck::RoundToInt32(y1);
        const std::int32_t bx = ck::RoundToInt32(x4), by = ck::RoundToInt32(y4);
        if (clipped)
            Draw_Line_C(ax, ay, bx, by, c);
        else
            Draw_Line(ax, ay, bx, by, c);
        return;
    }
    const double hx = Mid(x3, x2), hy = Mid(y3, y2);
    const double l1x = x1, l1y = y1;
    const double l2x = Mid(x2, x1), l2y = Mid(y2, y1);
    const double l3x = Mid(l2x, hx), l3y = Mid(l2y, hy);
    const double r3x = Mid(x4, x3), r3y = Mid(y4, y3);
    const double r2x = Mid(r3x, hx), r2y = Mid(r3y, hy);
    const double r1x = Mid(r2x, l3x), r1y = Mid(r2y, l3y);
    const double l4x = r1x, l4y = r1y, r4x = x4, r4y = y4;

    // Depth for a half: go on while its first inner control point lies a pixel or more off
    // its chord; a half whose chord has no length is a straight line.
    const auto nextDepth = [depth](double ax, double ay, double bx, double by, double ex,
                                   double ey) {
        const double d = (ex - ax) * (ex - ax) + (ey - ay) * (ey - ay);
        if (d == 0) return 0;
        const double cross = (bx - ax) * (ey - ay) + (ay - by) * (ex - ax);
        const double e = cross * cross / d;
        return std::fabs(e) >= 1 ? depth - 1 : 0;
    };
    const std::int32_t leftDepth = nextDepth(l1x, l1y, l2x, l2y, l4x, l4y);
    Bezier(l1x, l1y, l2x, l2y, l3x, l3y, l4x, l4y, c, leftDepth, clipped);
    const std::int32_t rightDepth = nextDepth(r1x, r1y, r2x, r2y, r4x, r4y);
    Bezier(r1x, r1y, r2x, r2y, r3x, r3y, r4x, r4y, c, rightDepth, clipped);
}

void clsGFX_2D::Draw_Bezier(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4, std::int32_t c, std::int32_t depth) {
    Bezier(x1, y1, x2, y2, x3, y3, x4, y4, c, depth < kMaxBezierLevels ? depth : kMaxBezierLevels,
           false);
}

void clsGFX_2D::Draw_Bezier_C(double x1, double y1, double x2, double y2, double x3, double y3,
                              double x4, double y4, std::int32_t c, std::int32_t depth) {
    Bezier(x1, y1, x2, y2, x3, y3, x4, y4, c, depth < kMaxBezierLevels ? depth : kMaxBezierLevels,
           true);
}

void clsGFX_2D::Circle(std::int32_t x1, std::int32_t y1, std::int32_t r, std::int32_t c,
                       bool clipped) {
    std::uint8_t rgb[3];
    GFX2D_SplitColor(c, rgb[0], rgb[1], rgb[2]);
    const std::span<const std::uint8_t> colour(rgb, 3);
    std::int32_t x = 0, y = r;
    std::int32_t d = ck::Sub(1, r), dE = 3, dSE = ck::Sub(5, ck::Mul(2, r));
    while (y >= x) {
        // The eight points in their order; each sum is formed just before its point is drawn.
        const auto plot = [&](std::int32_t px, std::int32_t py) {
            if (clipped)
                Draw_PixelRGB_C(px, py, colour);
            else
                Draw_PixelRGB(px, py, colour);
        };
        plot(ck::Add(x1, x), ck::Add(y1, y));
        plot(ck::Add(x1, x), ck::Sub(y1, y));
        plot(ck::Sub(x1, x), ck::Add(y1, y));
        plot(ck::Sub(x1, x), ck::Sub(y1, y));
        plot(ck::Add(x1, y), ck::Add(y1, x));
        plot(ck::Add(x1, y), ck::Sub(y1, x));
        plot(ck::Sub(x1, y), ck::Add(y1, x));
        plot(ck::Sub(x1, y), ck::Sub(y1, x));
        if (d < 0) {
            d = ck::Add(d, dE);
            dSE = ck::Add(dSE, 2);
        } else {
            d = ck::Add(d, dSE);
            dSE = ck::Add(dSE, 4);
            --y;
        }
        dE = ck::Add(dE, 2);
        ++x;
    }
}

void clsGFX_2D::Draw_Circle(std::int32_t x1, std::int32_t y1, std::int32_t r, std::int32_t c) {
    Circle(x1, y1, r, c, false);
}

void clsGFX_2D::Draw_Circle_C(std::int32_t x1, std::int32_t y1, std::int32_t r, std::int32_t c) {
    Circle(x1, y1, r, c, true);
}

void clsGFX_2D::Draw_RandomBits(bool bGray) {
    if (m_BytesPerPixel != 3) return;
    if (!m_Pixels.Attached()) {
        GFX2D_NextRandom(); // the first pixel's value is drawn before its write fails
        Session_Require();
    }
    const std::int32_t width = Get_Width(), height = Get_Height();
    if (bGray) {
        for (std::int32_t y = 0; y < height; ++y) {
            std::uint8_t* row = Surface_Row(y);
            for (std::int32_t x = 0; x < width; ++x) {
                const auto v =
                    static_cast<std::uint8_t>(std::nearbyint(GFX2D_NextRandom() * 255.0));
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
    } else {
        for (std::int32_t x = 0; x < width; ++x) {
            for (std::int32_t y = 0; y < height; ++y) {
                std::uint8_t* p = Surface_Row(y) + 3 * static_cast<std::size_t>(x);
                double k = std::nearbyint(GFX2D_NextRandom() * 16777216.0);
                if (k > 16777215.0) k = 16777215.0;
                const auto bits = static_cast<std::int32_t>(k);
                p[0] = static_cast<std::uint8_t>(bits & 255);
                p[1] = static_cast<std::uint8_t>((bits / 256) & 255);
                p[2] = static_cast<std::uint8_t>((bits / 65536) & 255);
            }
        }
    }
}

} // namespace tavelo::gfx
