// Layout and painting of a CommandBox: where picture and caption go for each picture
// alignment, and the repaint from scratch — picture, frame in either style, default
// outline, focus rectangle and caption (plain, highlighted or embossed when disabled).
#include "commandbox/CommandBox.h"

#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"

#include <algorithm>
#include <limits>

namespace tavelo::commandbox {

namespace automation = platform::automation;
namespace gdi = platform::gdi;
using automation::ErrorNumber;

namespace {

// The high bit marks a system colour and the low byte is its index, so the bevel follows the
// user's colour scheme. Black below is a plain RGB value instead.
constexpr OLE_COLOR Highlight = 0x80000014u;  // button highlight
constexpr OLE_COLOR Light3D = 0x80000016u;    // 3-D light
constexpr OLE_COLOR Shadow = 0x80000010u;     // button shadow
constexpr OLE_COLOR DarkShadow = 0x80000015u; // 3-D dark shadow
constexpr std::int64_t Black = 0;

// Layout arithmetic runs in 64 bits; a result beyond 32 bits is the runtime's overflow.
std::int32_t Checked(std::int64_t v) {
    // Layout uses this before it stores coordinates: an oversized control raises the overflow
    // error instead of wrapping round to a position on the other side.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        throw automation::RuntimeError(ErrorNumber::Overflow);
    return static_cast<std::int32_t>(v);
}
std::int64_t Half(std::int64_t v) {
    // Centring something larger than the control gives a negative offset: a height of 20 with a 23
    // pixel picture is -3 / 2 = -1, one pixel cut off at the top.
    return v / 2; // truncates toward zero
}
std::int32_t Clamped(std::int64_t v) {
    // Painting saturates where Layout throws: adding the one pixel shift to a coordinate already
    // at the 32-bit limit must not end a repaint.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
int RoundToInt(double v) {
    return automation::CLng(v);
}

gdi::DRAWTEXTPARAMS TextParams() {
    gdi::DRAWTEXTPARAMS params;
    // The structure size in bytes, five members of four bytes; DrawTextEx uses it to recognise the
    // layout. Measuring and drawing share these zero margins, so the lines break at the same
    // places in both.
    params.cbSize = 20;
    params.iTabLength = 0;
    params.iLeftMargin = 0;
    params.iRightMargin = 0;
    return params;
}

} // namespace

void CommandBox::ComputeInset() {
    // The focus costs one extra pixel: style 0 gives 2 or 3, style 1 gives 4 or 5. Another style
    // leaves m_Inset as it was. Layout reads the result, so it has to run afterwards.
    const std::int32_t k = m_HasFocus ? 1 : 0;
    if (m_Style == 0)
        m_Inset = k + 2;
    else if (m_Style == 1)
        m_Inset = k + 4;
}

void CommandBox::SetAccessKeyFromText() {
    std::string copy;
    copy.reserve(m_Text.size());
    for (std::size_t i = 0; i < m_Text.size(); ++i) {
        // Pairs are dropped from the copy before the search, so "R&&D &Open" is searched as "RD
        // &Open" and yields O.
        if (m_Text[i] == '&' && i + 1 < m_Text.size() && m_Text[i + 1] == '&') {
            ++i; // a doubled ampersand is a literal one, never a marker
            continue;
        }
        copy += m_Text[i];
    }
    // The last marker wins when a caption holds several. One at the very end has nothing after it
    // and sets an empty key.
    const std::size_t amp = copy.rfind('&');
    if (amp == std::string::npos) return; // no marker: the previous key stays
    std::size_t end = amp + 1;
    if (end < copy.size()) {
        // The whole character after the marker, however many bytes it takes.
        ++end;
        while (end < copy.size() && (static_cast<unsigned char>(copy[end]) & 0xC0) == 0x80)
            ++end;
    }
    UserControl.setAccessKeys(copy.substr(amp + 1, end - amp - 1));
}

std::int32_t CommandBox::MeasureCaption(const gdi::RECT& r) {
    // DT_CALCRECT draws nothing; it only moves the bottom of this copy to fit the wrapped text.
    // The caller's rectangle keeps its left and right, which Layout still needs.
    gdi::RECT calc = r;
    gdi::DRAWTEXTPARAMS params = TextParams();
    gdi::DrawTextExA(UserControl.hDC(), m_TextAnsi.c_str(), static_cast<int>(m_TextAnsi.size()),
                     &calc, gdi::DT_CALCRECT | gdi::DT_WORDBREAK, &params);
    return Checked(std::int64_t{calc.bottom} - calc.top);
}

void CommandBox::Layout() {
    SetAccessKeyFromText();
    const std::int64_t W = RoundToInt(UserControl.ScaleWidth());
    const std::int64_t H = RoundToInt(UserControl.ScaleHeight());
    const bool picture = m_State != StateNoPicture;
    std::int64_t PW = 0, PH = 0;
    // The size comes from the first picture alone, because PreparePictures creates all three with
    // the same width and height. Without a picture both sizes stay 0.
    if (picture && m_Pictures[0]) {
        PH = m_Pictures[0]->Get_Height();
        PW = m_Pictures[0]->Get_Width();
    }
    const std::int64_t B = m_Inset, I = m_Interleave;

    // Each alignment fixes the caption's left and right first; the caption is measured at
    // that width, and the rest of the row uses the measured height.
    std::int64_t left = 0, right = 0, topBefore = 0;
    // With W = 100, B = 2, I = 4 and a picture 16 wide, alignment 0 puts the caption between 2 + 4
    // + 16 + 4 = 26 and 100 - 2 - 4 = 94.
    switch (m_AlignPicture) {
    case 0:
        left = picture ? B + I + PW + I : B + I;
        right = W - B - I;
        break;
    case 1:
        left = B + I;
        right = picture ? W - B - I - PW - I : W - B - I;
        break;
    case 2:
    case 4:
        left = B + I;
        right = W - B - I;
        break;
    case 3:
        left = B + I;
        right = W - B - I;
        topBefore = picture ? B + I + PH + I : B + I;
        break;
    default:
        Redraw(); // an unknown alignment keeps the previous positions
        return;
    }
    gdi::RECT caption{Checked(left), Checked(topBefore), Checked(right), Checked(topBefore)};
    const std::int64_t TH = MeasureCaption(caption);

    std::int64_t picX = 0, picY = 0, top = 0;
    // Second pass, now that the wrapped height is known. With H = 30, PH = 16 and TH = 13,
    // alignment 0 gives picY = 14 / 2 = 7 and top = 17 / 2 = 8, each centred on its own.
    switch (m_AlignPicture) {
    case 0:
        picX = B + I;
        picY = Half(H - PH);
        top = Half(H - TH);
        break;
    case 1:
        picX = W - B - I - PW;
        picY = Half(H - PH);
        top = Half(H - TH);
        break;
    case 2:
        picX = Half(W - PW);
        picY = m_Text.empty() ? Half(H - PH) : Half(H - PH - TH - I);
        top = picture ? Half(H - TH - PH) + PH + I : Half(H - TH);
        break;
    case 3:
        picX = Half(W - PW);
        picY = B + I;
        top = topBefore;
        break;
    default: // 4
        // Built up from the bottom edge: with H = 60, B = 2, I = 4, PH = 16 and TH = 13 the
        // picture starts at 38 and the caption at 21, leaving 4 between them.
        picX = Half(W - PW);
        picY = H - B - I - PH;
        top = picture ? H - B - I - PH - I - TH : H - B - I - TH;
        break;
    }
    const gdi::RECT text{caption.left, Checked(top), caption.right, Checked(top + TH)};
    m_PicX = Checked(picX);
    m_PicY = Checked(picY);
    m_TextRect = text;
    Redraw();
}

void CommandBox::Redraw() {
    ++m_RedrawCount;
    UserControl.Cls();
    // With the focus an error in painting goes on to the caller of Redraw.
    if (m_HasFocus) {
        PaintContent();
        return;
    }
    // Without the focus a failing step ends the repaint quietly; what was drawn stays.
    try {
        PaintContent();
    } catch (...) {
    }
}

void CommandBox::PaintContent() {
    // A pressed button moves picture and caption one pixel right and down. The shift is applied to
    // copies, so m_TextRect and m_PicX need no undoing on release.
    const int p = m_Pressed ? 1 : 0;
    const gdi::RECT tr{
        Clamped(std::int64_t{m_TextRect.left} + p), Clamped(std::int64_t{m_TextRect.top} + p),
        Clamped(std::int64_t{m_TextRect.right} + p), Clamped(std::int64_t{m_TextRect.bottom} + p)};
    // A focused button always counts as the default one; otherwise the container decides, and a
    // disabled button never gets the outline.
    bool focus = false, isDefault = true;
    if (m_HasFocus)
        focus = m_ShowFocusRect;
    else
        isDefault = UserControl.Ambient().DisplayAsDefault() && UserControl.Enabled();

    // States outside this range have no picture to copy. A normal state shows the grey picture at
    // its own index only when m_HighLighted is set, and the full-colour picture 0 otherwise, so
    // colour then appears on hover.
    if (m_State >= StateHot && m_State <= StateDisabled) {
        const int index = (m_State == StateNormal && !m_HighLighted) ? 0 : m_State;
        if (const auto& surface = m_Pictures[static_cast<std::size_t>(index)])
            surface->BitBlt_PaintPicture(UserControl.hDC(), Clamped(std::int64_t{m_PicX} + p),
                                         Clamped(std::int64_t{m_PicY} + p), -1, -1, 0, 0,
                                         gfx::clsGFX_2D::SRCCOPY);
    }
    // The frame goes over the picture and the caption over both, so a picture too large for the
    // button cannot hide its border. Another style draws no frame.
    if (m_Style == 0)
        DrawFrameStandard(!m_Pressed, focus, isDefault);
    else if (m_Style == 1)
        DrawFrameDoubleBorder(!m_Pressed, focus, isDefault);
    DrawCaption(tr, m_Alignment);
    UserControl.Refresh();
}

// The raised three-dimensional button whose outer corner is (e, e) and whose right and
// bottom limits are w and h.
void CommandBox::DrawRaisedButton(int e, int w, int h) {
    // Light lines first, dark ones last, so that the dark edges win in the corners where they
    // meet. Each pair makes a bevel two pixels deep.
    auto& uc = UserControl;
    uc.Line(e, e, w - 1, e, Highlight);
    uc.Line(e, e, e, h - 1, Highlight);
    uc.Line(e + 1, e + 1, w - 3, e + 1, Light3D);
    uc.Line(e + 1, e + 1, e + 1, h - 2, Light3D);
    uc.Line(e + 1, h - 2, w - 2, h - 2, Shadow);
    uc.Line(w - 2, e + 1, w - 2, h - 1, Shadow);
    uc.Line(e, h - 1, w, h - 1, DarkShadow);
    uc.Line(w - 1, e, w - 1, h, DarkShadow);
}

void CommandBox::DrawFocusRectangle(int left, int top, int right, int bottom) {
    const gdi::RECT r{left, top, right, bottom};
    gdi::DrawFocusRect(UserControl.hDC(), &r);
}

void CommandBox::DrawFrameStandard(bool raised, bool focus, bool isDefault) {
    const double Ws = UserControl.ScaleWidth(), Hs = UserControl.ScaleHeight();
    // The default outline takes the outermost pixel and pushes the button in by one. At 100 by 30
    // the outline box runs to (99, 29) and the button from (1, 1) with limits 99 and 29.
    const int d = isDefault ? 1 : 0;
    const int W1 = RoundToInt(Ws - d), H1 = RoundToInt(Hs - d);
    if (raised)
        DrawRaisedButton(d, W1, H1);
    else
        UserControl.Box(d, d, W1 - 1, H1 - 1, Shadow);
    if (isDefault) UserControl.Box(0, 0, Ws - 1, Hs - 1, Black);
    if (focus && isDefault) {
        // The focus rectangle is drawn with the text colour set to black. The old colour is put
        // back because DrawCaption reads ForeColor next.
        const OLE_COLOR text = UserControl.ForeColor();
        UserControl.setForeColor(0);
        DrawFocusRectangle(d + 2, d + 2, RoundToInt(Ws - d - 2), RoundToInt(Hs - d - 2));
        UserControl.setForeColor(text);
    }
}

void CommandBox::DrawFrameDoubleBorder(bool raised, bool focus, bool isDefault) {
    const double Ws = UserControl.ScaleWidth(), Hs = UserControl.ScaleHeight();
    const int d = isDefault ? 1 : 0;
    // Two pixels are kept for the sunken border and one more for the default outline. At a width
    // of 100 with the outline, the border covers columns 0 and 1, the outline sits at 2 and the
    // button starts at 3.
    const int e = d + 2;
    const int W2 = RoundToInt(Ws - d - 2), H2 = RoundToInt(Hs - d - 2);
    const int W0 = RoundToInt(Ws), H0 = RoundToInt(Hs);
    auto& uc = UserControl;
    if (raised)
        DrawRaisedButton(e, W2, H2);
    else
        uc.Box(e, e, W2 - 1, H2 - 1, Shadow);
    // The sunken outer border, always.
    uc.Line(0, 0, W0 - 1, 0, Shadow);
    uc.Line(0, 0, 0, H0 - 1, Shadow);
    uc.Line(1, 1, W0 - 2, 1, DarkShadow);
    uc.Line(1, 1, 1, H0 - 2, DarkShadow);
    uc.Line(1, H0 - 2, W0 - 2, H0 - 2, Light3D);
    uc.Line(W0 - 2, 1, W0 - 2, H0 - 1, Light3D);
    uc.Line(0, H0 - 1, W0, H0 - 1, Highlight);
    uc.Line(W0 - 1, 0, W0 - 1, H0, Highlight);
    if (isDefault) uc.Box(2, 2, Ws - 3, Hs - 3, Black);
    if (focus && isDefault)
        DrawFocusRectangle(d + 4, d + 4, RoundToInt(Ws - d - 4), RoundToInt(Hs - d - 4));
}

void CommandBox::DrawCaption(const gdi::RECT& r, std::int32_t alignment) {
    const OLE_COLOR text = UserControl.ForeColor();
    // The alignment is passed straight in as DrawText flag bits, so it has to be one of the DT_
    // alignment values. Word breaking matches MeasureCaption, or the text would not fit the
    // measured height.
    const gdi::UINT format = static_cast<gdi::UINT>(alignment) | gdi::DT_WORDBREAK;
    // Takes the rectangle by value, since DrawTextEx wants a writable one and the embossed caption
    // is drawn from the same r twice.
    auto draw = [&](gdi::RECT at) {
        gdi::DRAWTEXTPARAMS params = TextParams();
        gdi::DrawTextExA(UserControl.hDC(), m_TextAnsi.c_str(), static_cast<int>(m_TextAnsi.size()),
                         &at, format, &params);
    };
    if (UserControl.Enabled()) {
        if (m_HighLighted && m_State == StateHot) UserControl.setForeColor(m_ForeColorHighLighted);
        draw(r);
    } else {
        // Embossed: a light copy one pixel right and down under a shadow copy.
        UserControl.setForeColor(Highlight);
        draw(gdi::RECT{Clamped(std::int64_t{r.left} + 1), Clamped(std::int64_t{r.top} + 1),
                       Clamped(std::int64_t{r.right} + 1), Clamped(std::int64_t{r.bottom} + 1)});
        UserControl.setForeColor(Shadow);
        draw(r);
    }
    // The colours set above are only for this caption; ForeColor is also the property value that
    // the next repaint starts from.
    UserControl.setForeColor(text);
}

} // namespace tavelo::commandbox
