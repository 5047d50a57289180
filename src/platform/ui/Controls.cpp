// The constituent controls other than the text box: label, command button, check box, frame,
// picture box and timer.
#include "platform/automation/RuntimeError.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextPaint.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowSystemState.h"

#include <algorithm>
#include <cctype>

namespace tavelo::platform::ui {

using automation::SystemColor;

namespace {

WindowSystem& System() {
    return WindowSystem::Get();
}

// Both bounds are inclusive: CheckRange(2, 0, 2) passes and 3 raises InvalidPropertyValue. Setters
// call it before storing, so the check comes ahead of any change to the control.
void CheckRange(int v, int lo, int hi) {
    if (v < lo || v > hi) automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
}

// Captions use the control's own ForeColor while it is enabled for input and the system grey
// otherwise, so ForeColor itself need not change when a control is disabled.
std::uint32_t TextColour(const Control& c) {
    return c.IsEnabledForInput() ? c.ForeColor() : SystemColor(gdi::COLOR_GRAYTEXT);
}

gdi::UINT AlignmentFormat(int alignment) {
    return alignment == 1 ? gdi::DT_RIGHT : alignment == 2 ? gdi::DT_CENTER : gdi::DT_LEFT;
}

} // namespace

// rect is taken by value because DrawTextExA receives a pointer to it, so the caller's rectangle
// stays as it was. colour may be a system colour index, which ResolveColor turns into a real
// colour first.
void DrawCaption(gdi::HDC dc, const gdi::StdFont& font, const std::string& text, gdi::RECT rect,
                 gdi::UINT format, std::uint32_t colour) {
    if (!dc || text.empty()) return;
    FontScope scope(dc, font);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, gdi::ResolveColor(colour));
    gdi::DrawTextExA(dc, text.c_str(), static_cast<int>(text.size()), &rect, format, nullptr);
}

// Finds the letter after the first single '&' and returns it in upper case, or 0 if there is none.
// A doubled '&&' is a literal ampersand and is stepped over as a pair: "Save && E&xit" gives 'X'.
char AccessKeyOf(const std::string& caption) noexcept {
    // Writing the bound as i + 1 < size() keeps the look-ahead inside the string, makes a trailing
    // '&' count as no key, and avoids unsigned wrap-around for an empty caption.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

// ---- Label --------------------------------------------------------------------------------

Label::Label() : Control("Label") {
    setWindowless(true);
    setTabStop(false);
}

// The text is stored before the change notification runs, so a handler reads the new caption.
// Setting the same text again still raises the change.
void Label::setCaption(std::string caption) {
    caption_ = std::move(caption);
    Invalidate();
    RaiseChange();
}

void Label::setAlignment(int a) {
    CheckRange(a, 0, 2);
    alignment_ = a;
    Invalidate();
}

void Label::setBackStyle(int s) {
    CheckRange(s, 0, 1);
    backStyle_ = s;
    Invalidate();
    // With style 0, Paint fills no background, so repainting the label alone would leave the old
    // fill in place. Marking its screen area asks for what lies there to be redrawn too.
    if (IsCreated()) System().MarkDirty(ScreenRect());
}

void Label::setBorderStyle(int s) {
    CheckRange(s, 0, 1);
    borderStyle_ = s;
    Invalidate();
}

void Label::setWordWrap(bool w) {
    wordWrap_ = w;
    Invalidate();
}

void Label::setUseMnemonic(bool u) {
    useMnemonic_ = u;
    Invalidate();
}

void Label::RaiseChange() {
    Fire(OnChange);
}

// Without UseMnemonic the label has no access key, which matches Paint, where DT_NOPREFIX then
// shows '&' as an ordinary character.
char Label::AccessKey() const noexcept {
    return useMnemonic_ ? AccessKeyOf(caption_) : 0;
}

void Label::RaiseAccessKey() {
    // A label passes its access key on to the next control in the tab order that can take the
    // focus.
    if (!Parent()) return;
    std::vector<Control*> siblings;
    // Siblings with a greater TabIndex are gathered, and the search does not wrap round to lower
    // ones. For a label at 3 with siblings at 1, 5 and 4, the candidates are tried in the order 4,
    // 5.
    for (auto& s : Parent()->Children())
        if (auto* c = dynamic_cast<Control*>(s.get()); c && c->TabIndex() > TabIndex())
            siblings.push_back(c);
    // A stable sort keeps siblings that share a TabIndex in the order Children() lists them.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (Control* c : siblings)
        if (c->CanFocusNow()) {
            // The first control that can take the focus ends the search, whatever comes of the
            // move.
            System().MoveFocusValidated(*c);
            return;
        }
}

void Label::Paint(HDC dc) {
    const int w = PixelWidth(), h = PixelHeight();
    if (backStyle_ == 1) FillSurface(*this, RECT{0, 0, w, h}, BackColor());
    RECT r{0, 0, w, h};
    if (borderStyle_) {
        DrawEdge3D(*this, RECT{0, 0, w, h}, true);
        // The text moves in by the two pixels of the sunken edge: a 100 x 20 label leaves 2..98 by
        // 2..18 for its caption.
        r = RECT{2, 2, w - 2, h - 2};
    }
    gdi::UINT format = AlignmentFormat(alignment_);
    if (wordWrap_) format |= gdi::DT_WORDBREAK;
    if (!useMnemonic_) format |= gdi::DT_NOPREFIX;
    DrawCaption(dc, Font(), caption_, r, format, TextColour(*this));
}

// The cast lets a control of another type pass on just the base properties. Fields are assigned
// directly rather than through the setters, so copying a caption raises no change.
void Label::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const Label*>(&other)) {
        caption_ = o->caption_;
        alignment_ = o->alignment_;
        backStyle_ = o->backStyle_;
        borderStyle_ = o->borderStyle_;
        wordWrap_ = o->wordWrap_;
        useMnemonic_ = o->useMnemonic_;
        OnChange = o->OnChange;
    }
}

// ---- CommandButton ------------------------------------------------------------------------

CommandButton::CommandButton() : Control("CommandButton") {}

void CommandButton::setCaption(std::string caption) {
    caption_ = std::move(caption);
    Invalidate();
}

// Setting true acts as a click and setting false does nothing; no value is stored.
void CommandButton::setValue(bool v) {
    if (v) RaiseClick();
}

void CommandButton::SetPressed(bool p) {
    // Mouse moves and key repeats call this over and over, so an unchanged state returns before
    // asking for a repaint.
    if (pressed_ == p) return;
    pressed_ = p;
    Invalidate();
}

char CommandButton::AccessKey() const noexcept {
    return AccessKeyOf(caption_);
}

void CommandButton::RaiseAccessKey() {
    // The focus change and the click both run handlers that may drop the last outside reference to
    // the button, so this one keeps it alive until the method ends.
    auto keep = weak_from_this().lock();
    // Focus moves first, and the click is raised only if that succeeds.
    if (FocusForAccessKey()) RaiseClick();
}

void CommandButton::Paint(HDC dc) {
    const int w = PixelWidth(), h = PixelHeight();
    FillSurface(*this, RECT{0, 0, w, h}, BackColor());
    RECT r{0, 0, w, h};
    const OLE_COLOR black = SystemColor(gdi::COLOR_WINDOWFRAME);
    if (Style() & BS_DEFPUSHBUTTON) {
        // The thick border of the default button: one black line around the 3-D edge.
        FillSurface(*this, RECT{0, 0, w, 1}, black);
        FillSurface(*this, RECT{0, h - 1, w, h}, black);
        FillSurface(*this, RECT{0, 0, 1, h}, black);
        FillSurface(*this, RECT{w - 1, 0, w, h}, black);
        // The 3-D edge, caption and focus rectangle are laid out from r, so they move inside the
        // black line: an 80-pixel-wide default button has r running from 1 to 79.
        r = RECT{1, 1, w - 1, h - 1};
    }
    if (pressed_) {
        // A pressed button gets a flat one-pixel shadow line on all four sides instead of the
        // raised edge.
        FillSurface(*this, RECT{r.left, r.top, r.right, r.top + 1},
                    SystemColor(gdi::COLOR_BTNSHADOW));
        FillSurface(*this, RECT{r.left, r.bottom - 1, r.right, r.bottom},
                    SystemColor(gdi::COLOR_BTNSHADOW));
        FillSurface(*this, RECT{r.left, r.top, r.left + 1, r.bottom},
                    SystemColor(gdi::COLOR_BTNSHADOW));
        FillSurface(*this, RECT{r.right - 1, r.top, r.right, r.bottom},
                    SystemColor(gdi::COLOR_BTNSHADOW));
    } else {
        DrawEdge3D(*this, r, false);
    }
    const int shift = pressed_ ? 1 : 0;
    // Both sides shift by the same pixel, so the caption moves down and right without changing its
    // room. With r from 1 to 79, the text spans 3..77 at rest and 4..78 when pressed.
    RECT text{r.left + 2 + shift, r.top + 2 + shift, r.right - 2 + shift, r.bottom - 2 + shift};
    DrawCaption(dc, Font(), caption_, text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE,
                TextColour(*this));
    if (HasFocus() && dc) {
        RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        // On a very small button the three-pixel inset would turn the rectangle inside out, so
        // nothing is drawn unless it has a positive width and height.
        if (focus.right > focus.left && focus.bottom > focus.top) gdi::DrawFocusRect(dc, &focus);
    }
}

LRESULT CommandButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Gaining the focus gives the button the default style, which Paint reads to draw the thick
    // border; losing it takes the style away again.
    if (msg == WM_SETFOCUS) SetStyle(Style() | BS_DEFPUSHBUTTON); // before GotFocus runs
    if (msg == WM_KILLFOCUS) {
        SetStyle(Style() & ~BS_DEFPUSHBUTTON);
        // A space bar still held when the focus leaves must not click later, so its flag is
        // dropped. The button then stays down only if the mouse is holding it.
        spaceHeld_ = false;
        SetPressed(mouseHeld_);
    }
    return Control::WindowProc(msg, wParam, lParam);
}

// Space only arms the button here and DefaultKeyUp raises the click, while Enter clicks at once on
// the way down.
void CommandButton::DefaultKeyDown(int KeyCode, int) {
    if (KeyCode == VK_SPACE) {
        spaceHeld_ = true;
        SetPressed(true);
    } else if (KeyCode == VK_RETURN) {
        RaiseClick();
    }
}

void CommandButton::DefaultKeyUp(int KeyCode, int) {
    // A release counts only if this button saw the key go down and kept the focus since. Space
    // pressed in another control and released here does nothing.
    if (KeyCode != VK_SPACE || !spaceHeld_) return;
    spaceHeld_ = false;
    // The button is back at rest before the click runs, so a handler sees it released even if it
    // moves the focus or opens a form.
    SetPressed(false);
    RaiseClick();
}

void CommandButton::DefaultMouseDown(int Button, int, int, int) {
    if (Button != vbLeftButton) return;
    mouseHeld_ = true;
    SetPressed(true);
}

void CommandButton::DefaultMouseMove(int Button, int, int x, int y) {
    if (!mouseHeld_ || !(Button & vbLeftButton)) return;
    // Dragging off the button with the left button held lifts it, and coming back presses it
    // again. The right and bottom edges are exclusive: at 80 pixels wide, x runs from 0 to 79.
    SetPressed(x >= 0 && y >= 0 && x < PixelWidth() && y < PixelHeight());
}

// This just ends the pressed look; the click itself comes from ReleasedInside.
void CommandButton::DefaultMouseUp(int Button, int, int, int) {
    if (Button != vbLeftButton) return;
    mouseHeld_ = false;
    SetPressed(false);
}

void CommandButton::ReleasedInside(int Button) {
    if (Button == vbLeftButton) RaiseClick();
}

void CommandButton::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const CommandButton*>(&other)) caption_ = o->caption_;
}

// ---- CheckBox -----------------------------------------------------------------------------

CheckBox::CheckBox() : Control("CheckBox") {}

// An actual change raises Click even when it comes from code, and the new value is stored first so
// that a handler reads it. Setting the current value is silent, which also stops a handler that
// sets the same value from recursing.
void CheckBox::setValue(int v) {
    CheckRange(v, 0, 2);
    if (v == value_) return;
    value_ = v;
    Invalidate();
    RaiseClick();
}

void CheckBox::setCaption(std::string caption) {
    caption_ = std::move(caption);
    Invalidate();
}

void CheckBox::Toggle() {
    // 0 becomes 1, 1 becomes 0, and the third state, 2, becomes 1. A toggle never leads to 2,
    // which has to be set through setValue.
    setValue(value_ == 1 ? 0 : 1);
}

char CheckBox::AccessKey() const noexcept {
    return AccessKeyOf(caption_);
}

void CheckBox::RaiseAccessKey() {
    // Keeps the box alive while the focus and Click handlers run, since either may release it.
    auto keep = weak_from_this().lock();
    if (FocusForAccessKey()) Toggle();
}

void CheckBox::DefaultKeyUp(int KeyCode, int) {
    if (KeyCode == VK_SPACE) Toggle();
}

void CheckBox::ReleasedInside(int Button) {
    if (Button == vbLeftButton) Toggle();
}

void CheckBox::Paint(HDC dc) {
    const int w = PixelWidth(), h = PixelHeight();
    FillSurface(*this, RECT{0, 0, w, h}, BackColor());
    constexpr int box = 13;
    // The 13-pixel box is centred vertically: a height of 17 puts it at 2..15. In a control lower
    // than the box, the top is held at 0.
    const int top = std::max(0, (h - box) / 2);
    const RECT b{0, top, box, top + box};
    DrawEdge3D(*this, b, true);
    // The box gets the window background only when it is enabled and not in state 2; otherwise it
    // takes the button face colour.
    const bool plain = IsEnabledForInput() && value_ != 2;
    FillSurface(*this, RECT{2, top + 2, box - 2, top + box - 2},
                SystemColor(plain ? gdi::COLOR_WINDOW : gdi::COLOR_BTNFACE));
    if (value_ != 0) {
        // The tick: a 7 x 3 stroke down to the right, then up.
        const OLE_COLOR ink = SystemColor(
            value_ == 2 || !IsEnabledForInput() ? gdi::COLOR_GRAYTEXT : gdi::COLOR_WINDOWTEXT);
        static constexpr int dy[7] = {2, 3, 4, 3, 2, 1, 0};
        // Each step draws a column one pixel wide and three high. The first is at x 3, from top +
        // 5 to top + 8; the lowest, at x 5, ends at top + 10, and the last, at x 9, starts at top
        // + 3. So the tick stays inside the interior filled above.
        for (int i = 0; i < 7; ++i) {
            const int x = 3 + i, y = top + 3 + dy[i];
            FillSurface(*this, RECT{x, y, x + 1, y + 3}, ink);
        }
    }
    RECT text{box + 4, 0, w, h};
    DrawCaption(dc, Font(), caption_, text, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE,
                TextColour(*this));
    if (HasFocus() && dc && !caption_.empty()) {
        // DT_CALCRECT draws nothing and writes the size of the text into measure. The width is
        // kept at 1 or more for controls narrower than the box and its gap.
        RECT measure{0, 0, std::max(1, w - text.left), h};
        {
            FontScope scope(dc, Font());
            gdi::DrawTextExA(dc, caption_.c_str(), -1, &measure,
                             gdi::DT_LEFT | gdi::DT_SINGLELINE | gdi::DT_CALCRECT, nullptr);
        }
        const int th = measure.bottom - measure.top;
        // The rectangle leaves one pixel around the text and is cut to the control. For a height
        // of 17 and text 40 x 13, it runs from 16 to 58 across, if the control is that wide, and
        // from 1 to 16 down.
        RECT focus{text.left - 1, std::max(0, (h - th) / 2 - 1),
                   std::min(w, text.left + (measure.right - measure.left) + 1),
                   std::min(h, (h - th) / 2 + th + 1)};
        if (focus.right > focus.left && focus.bottom > focus.top) gdi::DrawFocusRect(dc, &focus);
    }
}

void CheckBox::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const CheckBox*>(&other)) {
        // Assigned directly, because setValue would raise Click for a mere copy.
        value_ = o->value_;
        caption_ = o->caption_;
    }
}

// ---- Frame --------------------------------------------------------------------------------

Frame::Frame() : Control("Frame") {}

void Frame::setCaption(std::string caption) {
    caption_ = std::move(caption);
    Invalidate();
}

void Frame::setBorderStyle(int s) {
    CheckRange(s, 0, 1);
    borderStyle_ = s;
    Invalidate();
}

// A frame has no scale of its own: it passes on its parent's, so controls inside it are measured
// in the same units as those beside it. Without a parent the scale is twips.
double Frame::UnitsPerPixel() const noexcept {
    return Parent() ? Parent()->UnitsPerPixel() : TwipsPerPixel;
}

char Frame::AccessKey() const noexcept {
    return AccessKeyOf(caption_);
}

// The key goes to the first control in the tab order inside the frame, and a frame with none
// leaves the focus where it is.
void Frame::RaiseAccessKey() {
    std::vector<Control*> inside;
    System().CollectTabOrder(*this, inside, true);
    if (!inside.empty()) System().MoveFocusValidated(*inside.front());
}

void Frame::Paint(HDC dc) {
    const int w = PixelWidth(), h = PixelHeight();
    FillSurface(*this, RECT{0, 0, w, h}, BackColor());
    // The height used when there is no caption to measure. It still sets where the top line goes:
    // 13 / 2 puts it at y 6.
    int textHeight = 13;
    int textWidth = 0;
    if (dc && !caption_.empty()) {
        FontScope scope(dc, Font());
        // The 16 pixels taken off match the margins of 8 on each side that the caption is drawn
        // with below.
        RECT measure{0, 0, std::max(1, w - 16), h};
        gdi::DrawTextExA(dc, caption_.c_str(), -1, &measure,
                         gdi::DT_LEFT | gdi::DT_SINGLELINE | gdi::DT_CALCRECT, nullptr);
        textHeight = measure.bottom - measure.top;
        textWidth = measure.right - measure.left;
    }
    if (borderStyle_) {
        // An etched line: shadow, with highlight one pixel inside-right-below.
        const int top = textHeight / 2;
        const OLE_COLOR shadow = SystemColor(gdi::COLOR_BTNSHADOW);
        const OLE_COLOR light = SystemColor(gdi::COLOR_BTNHIGHLIGHT);
        FillSurface(*this, RECT{0, top, w - 1, top + 1}, shadow);
        FillSurface(*this, RECT{1, top + 1, w - 2, top + 2}, light);
        FillSurface(*this, RECT{0, top, 1, h - 1}, shadow);
        FillSurface(*this, RECT{1, top + 1, 2, h - 2}, light);
        FillSurface(*this, RECT{0, h - 2, w - 1, h - 1}, shadow);
        FillSurface(*this, RECT{0, h - 1, w, h}, light);
        FillSurface(*this, RECT{w - 2, top, w - 1, h - 1}, shadow);
        FillSurface(*this, RECT{w - 1, top, w, h}, light);
    }
    if (!caption_.empty()) {
        // This comes after the border because it wipes a gap in the top line, which runs through
        // the middle of the text. A caption 40 pixels wide clears 6..50 and is drawn from 8; the
        // other way round, the line would cross the letters.
        FillSurface(*this, RECT{6, 0, 8 + textWidth + 2, textHeight}, BackColor());
        DrawCaption(dc, Font(), caption_, RECT{8, 0, w - 8, textHeight},
                    gdi::DT_LEFT | gdi::DT_SINGLELINE, TextColour(*this));
    }
}

void Frame::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const Frame*>(&other)) {
        caption_ = o->caption_;
        borderStyle_ = o->borderStyle_;
    }
}

// ---- PictureBox ---------------------------------------------------------------------------

PictureBox::PictureBox() : Control("PictureBox") {
    setContainerScale(ScaleMode::Twips);
}

// Width in pixels of the box's 3-D edge, shared by the autosize sum and ClientRect so that the two
// agree.
static constexpr int kPictureBorder = 2;

void PictureBox::setPicture(std::shared_ptr<gdi::StdPicture> picture) {
    picture_ = std::move(picture);
    if (autoSize_ && picture_) {
        const int b = borderStyle_ ? 2 * kPictureBorder : 0;
        // Move takes the units of the box's container, not the box's own scale. A 32 x 32 picture
        // with a border needs 36 pixels each way, which is 540 in a container using 15 twips per
        // pixel.
        const double upp = ContainerUnitsPerPixel();
        Move(Left(), Top(), (picture_->PixelWidth() + b) * upp,
             (picture_->PixelHeight() + b) * upp);
    }
    // Showing the new picture clears the box, so anything drawn on it before is lost.
    Cls();
}

void PictureBox::setAutoSize(bool a) {
    autoSize_ = a;
    // Turning autosize on applies the current picture again to get its resize, and so clears the
    // drawing too. The argument is a copy of the pointer, so the picture survives being moved back
    // into the same field.
    if (a && picture_) setPicture(picture_);
}

void PictureBox::setBorderStyle(int s) {
    CheckRange(s, 0, 1);
    borderStyle_ = s;
    Invalidate();
    // The border changes the client area, so the background and picture are drawn again to fit it.
    Cls();
}

void PictureBox::setScaleMode(ScaleMode mode) {
    if (mode == ContainerScale()) return;
    setContainerScale(mode);
    // Children keep their place in pixels and only their numbers change: one 100 pixels from the
    // left reads 1500 in twips and 100 in pixels.
    for (auto& child : Children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->RescaleFromPixels();
}

RECT PictureBox::ClientRect() const noexcept {
    const int w = PixelWidth(), h = PixelHeight();
    if (!borderStyle_) return RECT{0, 0, w, h};
    // The border shrinks in a tiny box so that the rectangle never turns inside out: a box 3 wide
    // and 10 high gets a border of 1 and a client area of 1..2 by 1..9.
    const int b = std::min({kPictureBorder, w / 2, h / 2});
    return RECT{b, b, w - b, h - b};
}

double PictureBox::ScaleWidth() const noexcept {
    const RECT c = ClientRect();
    return (c.right - c.left) * UnitsPerPixel();
}

double PictureBox::ScaleHeight() const noexcept {
    const RECT c = ClientRect();
    return (c.bottom - c.top) * UnitsPerPixel();
}

// Resets the drawing to the background with the picture on top. It does nothing before the window
// exists, so properties can be set early and the first Paint does the clearing.
void PictureBox::Cls() {
    if (!IsCreated()) return;
    FillSurface(*this, ClientRect(), BackColor());
    if (picture_ && picture_->Type() != gdi::PICTYPE_NONE)
        if (HDC dc = hDC()) picture_->Render(dc, 0, 0, gdi::ResolveColor(BackColor()));
}

void PictureBox::DrawBorder() {
    if (borderStyle_) DrawEdge3D(*this, RECT{0, 0, PixelWidth(), PixelHeight()}, true);
}

void PictureBox::Paint(HDC) {
    // Retained: the client area keeps its drawing. A box never drawn on starts cleared.
    if (!painted_) {
        painted_ = true;
        Cls();
    }
    // The border lies outside the client area that Cls fills, so it is drawn on each paint.
    DrawBorder();
}

// Event coordinates are given in the box's own scale: pixel 10 is reported as 150 in twips.
float PictureBox::PixelsToEventUnitsX(int x) const noexcept {
    return static_cast<float>(x * UnitsPerPixel());
}
float PictureBox::PixelsToEventUnitsY(int y) const noexcept {
    return static_cast<float>(y * UnitsPerPixel());
}

void PictureBox::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const PictureBox*>(&other)) {
        borderStyle_ = o->borderStyle_;
        autoSize_ = o->autoSize_;
        setContainerScale(o->ContainerScale());
        picture_ = o->picture_;
        // Makes the next Paint clear the box and draw the copied picture in place of whatever was
        // retained.
        painted_ = false;
    }
}

// ---- Timer --------------------------------------------------------------------------------

Timer::Timer() : Control("Timer") {
    setWindowless(true);
    setTabStop(false);
    SetStyle(0); // never shown
}

Timer::~Timer() = default;

// 0 is allowed and stops the ticks, and 65535 is the highest value accepted. Each call starts the
// wait afresh, even with the same interval.
void Timer::setInterval(long milliseconds) {
    if (milliseconds < 0 || milliseconds > 65535)
        automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    interval_ = milliseconds;
    Restart();
}

void Timer::setTimerEnabled(bool on) {
    // Unlike setInterval, setting the current state again leaves a running wait undisturbed.
    if (on == enabled_) return;
    enabled_ = on;
    Restart();
}

// Brings the window's timer into line with the two fields. The old timer is removed first, so
// switching off or an interval of 0 simply leaves none running. Before the window exists there is
// nothing to attach it to, and OnCreated calls this again.
void Timer::Restart() {
    if (!IsCreated()) return;
    KillTimer(hWnd(), 1);
    if (enabled_ && interval_ > 0) SetTimer(hWnd(), 1, static_cast<UINT>(interval_));
}

void Timer::OnCreated() {
    Restart();
}

void Timer::RaiseTimer() {
    Fire(OnTimer);
}

LRESULT Timer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        // A tick already queued when the timer was switched off is not delivered.
        if (enabled_ && interval_ > 0) RaiseTimer();
        return 0;
    }
    return Control::WindowProc(msg, wParam, lParam);
}

void Timer::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    // Set again after the base copy, so that the timer ends up without a visible style whatever
    // was copied.
    SetStyle(0);
    if (auto* o = dynamic_cast<const Timer*>(&other)) {
        interval_ = o->interval_;
        enabled_ = o->enabled_;
        OnTimer = o->OnTimer;
        // Runs after both fields are in place, so a timer that already has a window takes up the
        // new settings at once.
        Restart();
    }
}

} // namespace tavelo::platform::ui
