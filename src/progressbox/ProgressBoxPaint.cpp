// Drawing the ProgressBox: the gradient painted column by column into a raster surface one
// pixel larger than the client area, copied onto the control, and the caption drawn over it.
#include "progressbox/ProgressBox.h"

#include "frame/modControls.h"
#include "gfx/clsGFX_2D.h"
#include "platform/gdi/CodePage.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavelo::progressbox {

namespace gdi = platform::gdi;
using gfx::clsGFX_2D;

namespace {

// Rounding to the nearest whole number, halves to even (the default rounding mode).
double Round(double x) noexcept {
    return std::nearbyint(x);
}

// The same rounding for a channel value or a squared column distance, both well inside
// 2^51: adding and taking
// away 1.5 x 2^52 leaves the integer that round-to-nearest-even picks, without the library
// call of nearbyint on every channel of every column.
double RoundChannel(double c) noexcept {
    constexpr double Shift = 6755399441055744.0;
    return (c + Shift) - Shift;
}

// A column's colour from its three channel values; each lies between the two colours it
// interpolates, so within 0..255.
std::int32_t ColumnColor(double red, double green, double blue) noexcept {
    auto channel = [](double c) {
        return static_cast<std::int32_t>(std::clamp(RoundChannel(c), 0.0, 255.0));
    };
    return channel(red) + 256 * channel(green) + 65536 * channel(blue);
}

struct Ramp {
    double red, green, blue;
};
Ramp Slope(const RGBParts& from, const RGBParts& to, double divisor) noexcept {
    return {(to.red - from.red) / divisor, (to.green - from.green) / divisor,
            (to.blue - from.blue) / divisor};
}

bool IsAscii(const std::string& s) noexcept {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

} // namespace

void SplitRGB(std::int32_t colour, RGBParts& parts) noexcept {
    const auto c = static_cast<std::uint32_t>(colour);
    parts.red = static_cast<std::int32_t>(c & 255u);
    parts.green = static_cast<std::int32_t>((c >> 8) & 255u);
    parts.blue = static_cast<std::int32_t>((c >> 16) & 255u);
}

std::int32_t ProgressBox::ColumnOf(double position, std::int32_t columns) const noexcept {
    // A stored range whose maximum does not exceed its minimum places every value at the
    // start; a stored value outside the range stays on the surface.
    const double range = m_MaxValue - m_MinValue;
    if (!(range > 0) || !std::isfinite(range)) return 0;
    const double column = (position - m_MinValue) * columns / range;
    if (!(column > 0)) return 0;
    if (column >= columns) return columns;
    return static_cast<std::int32_t>(Round(column));
}

void ProgressBox::RedrawBar() {
    PaintBar();
    userControl_->Refresh();
}

void ProgressBox::Paint() {
    // The window was made after the bar was drawn (a stored form loaded, then shown).
    PaintBar();
}

void ProgressBox::PaintBar() {
    if (!m_PropertiesLoaded) return;
    platform::control::UserControl& uc = *userControl_;
    const double SW = uc.ScaleWidth(), SH = uc.ScaleHeight();
    const auto W = static_cast<std::int32_t>(Round(SW + 1));
    const auto H = static_cast<std::int32_t>(Round(SH + 1));

    // The same surface serves every redraw of the same size; each starts black, as a new
    // surface does.
    if (!surfaceStore_) surfaceStore_ = std::make_unique<clsGFX_2D>();
    clsGFX_2D& surface = *surfaceStore_;
    bool black = false;
    if (surface.Get_Width() != W || surface.Get_Height() != H || surface.Get_BytesPerPixel() != 3) {
        if (!surface.Create(W, H, 24)) return; // a size beyond what a surface can hold
        black = true;
    }
    m_Surface = &surface;
    struct Release {
        gfx::clsGFX_2D*& slot;
        ~Release() { slot = nullptr; }
    } release{m_Surface};
    m_Surface->Draw_StartSession();
    // Linear fills the surface and both Gaussian styles paint every column: only a style
    // that paints nothing needs the black of a new surface.
    if (!black && (m_GradientStyle < 0 || m_GradientStyle > 2)) m_Surface->Draw_Clear();
    double from = m_MinValue, to = m_Value;
    DrawGradient(from, to);
    m_Surface->Draw_EndSession();
    m_Surface->BitBlt_PaintPicture(uc.hDC(), 0, 0, -1, -1, 0, 0, clsGFX_2D::SRCCOPY);
    DrawBarCaption();
}

void ProgressBox::DrawGradient(double& from, double& to) {
    clsGFX_2D& s = *m_Surface;
    const std::int32_t W = s.Get_Width(), H = s.Get_Height();
    RGBParts S, F;
    SplitRGB(m_StartRGB, S);
    SplitRGB(m_FinishRGB, F);
    auto column = [&](std::int32_t x, double red, double green, double blue) {
        s.Draw_Line(x, 0, x, H - 1, ColumnColor(red, green, blue));
    };

    switch (m_GradientStyle) {
    case 0: {
        s.Color_Fill(frame::modControls::TranslateOleColor(userControl_->BackColor()));
        // A control 0 pixels wide has no visible column to paint.
        if (W < 2) return;
        const Ramp k = Slope(S, F, W - 1);
        const std::int32_t xFrom = ColumnOf(from, W - 1);
        const std::int32_t xTo = ColumnOf(to, W - 1) - 1;
        for (std::int32_t x = xFrom; x <= xTo; ++x)
            column(x, S.red + x * k.red, S.green + x * k.green, S.blue + x * k.blue);
        return;
    }
    case 1:
    case 2: {
        RGBParts P;
        SplitRGB(frame::modControls::TranslateOleColor(m_PivotColor), P);
        // A control 0 pixels wide: its one (hidden) column is the current position.
        if (W < 2) {
            column(0, P.red, P.green, P.blue);
            return;
        }
        const std::int32_t p = ColumnOf(to, W - 2);
        const bool squared = m_GradientStyle == 2;
        auto weight = [squared](double distance) {
            return squared ? RoundChannel(distance * distance) : distance;
        };
        if (p != 0) {
            const Ramp k = Slope(S, P, weight(p));
            for (std::int32_t x = 0; x <= p; ++x) {
                const double w = weight(x);
                column(x, S.red + w * k.red, S.green + w * k.green, S.blue + w * k.blue);
            }
        }
        // p is at most W - 2, so the right-hand ramp always spans at least one column.
        const Ramp k2 = Slope(P, F, weight((W - 1) - p));
        for (std::int32_t x = W - 1; x >= p; --x) {
            const double w = weight((W - 1) - x);
            column(x, F.red - w * k2.red, F.green - w * k2.green, F.blue - w * k2.blue);
        }
        return;
    }
    default:
        return; // no gradient: the bar stays black
    }
}

void ProgressBox::DrawBarCaption() {
    platform::control::UserControl& uc = *userControl_;
    caption_ = m_Text;
    if (m_ShowPercentual) {
        caption_ += ' ';
        // Room for the longest whole double in fixed notation.
        char digits[320];
        const double shown = Round(m_Percentual) + 0.0; // no "-0"
        const auto r =
            std::to_chars(digits, digits + sizeof digits, shown, std::chars_format::fixed, 0);
        caption_.append(digits, r.ptr);
        caption_ += '%';
    }
    if (caption_.empty()) return;
    gdi::RECT r{0, 0, static_cast<gdi::LONG>(Round(uc.ScaleWidth() - 1)),
                static_cast<gdi::LONG>(Round(uc.ScaleHeight() - 1))};
    gdi::DRAWTEXTPARAMS params{};
    params.cbSize = sizeof(gdi::DRAWTEXTPARAMS);
    const auto format = static_cast<gdi::UINT>(m_Alignment) | gdi::DT_SINGLELINE | gdi::DT_VCENTER;
    if (IsAscii(caption_)) {
        gdi::DrawTextExA(uc.hDC(), caption_.data(), static_cast<int>(caption_.size()), &r, format,
                         &params);
    } else {
        const std::string ansi = gdi::Utf8ToSystemCodePage(caption_);
        gdi::DrawTextExA(uc.hDC(), ansi.data(), static_cast<int>(ansi.size()), &r, format, &params);
    }
}

} // namespace tavelo::progressbox
