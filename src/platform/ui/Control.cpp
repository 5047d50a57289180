// Designer properties and the translation of window messages into notifications.
#include "platform/ui/Control.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/Form.h"
#include "platform/ui/WindowSystemState.h"

#include <algorithm>
#include <cmath>

namespace tavelo::platform::ui {

namespace {

WindowSystem& System() {
    return WindowSystem::Get();
}

// Meant for button messages only: whatever is neither left nor right falls to the default and
// counts as the middle button.
int ButtonOf(UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return vbLeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return vbRightButton;
    default:
        return vbMiddleButton;
    }
}

int ButtonsOf(WPARAM w) {
    int b = 0;
    if (w & MK_LBUTTON) b |= vbLeftButton;
    if (w & MK_RBUTTON) b |= vbRightButton;
    if (w & MK_MBUTTON) b |= vbMiddleButton;
    return b;
}

// The wParam of a mouse message has bits for Shift and Ctrl but none for Alt, so Alt is taken from
// the shift state the window system tracks.
int ShiftOf(WPARAM w) {
    int s = 0;
    if (w & MK_SHIFT) s |= vbShiftMask;
    if (w & MK_CONTROL) s |= vbCtrlMask;
    if (System().shiftState & vbAltMask) s |= vbAltMask;
    return s;
}

// Rounds to the nearest pixel, halves to even in the default rounding mode: 37.5 twips at 15 per
// pixel is 2.5 and gives 2. The clamp comes before the cast because converting a double beyond
// int's range is undefined.
int ToPixels(double units, double unitsPerPixel) {
    const double p = std::nearbyint(units / unitsPerPixel);
    return static_cast<int>(std::clamp(p, -1.0e6, 1.0e6));
}

} // namespace

Control::Control(std::string className) : Window(std::move(className)) {
    SetStyle(WS_VISIBLE);
    // The listener captures this, so the token is kept for the destructor to end the subscription.
    fontToken_ = font_.Subscribe([this](const char*) { FontChanged(); });
}

Control::~Control() {
    font_.Unsubscribe(fontToken_);
}

// A control without a parent, such as a top-level form, is measured in twips.
double Control::ContainerUnitsPerPixel() const noexcept {
    return Parent() ? Parent()->UnitsPerPixel() : TwipsPerPixel;
}

void Control::Move(double left, std::optional<double> top, std::optional<double> width,
                   std::optional<double> height) {
    const double t = top.value_or(top_), w = width.value_or(width_), h = height.value_or(height_);
    // All four values are checked before any is stored, so a refused move leaves the old position
    // whole. NaN needs the isfinite test, since it would pass the comparisons with 0.
    if (!std::isfinite(left) || !std::isfinite(t) || !std::isfinite(w) || !std::isfinite(h) ||
        w < 0 || h < 0)
        automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    left_ = left;
    top_ = t;
    width_ = w;
    height_ = h;
    UpdatePixelRect();
}

// Rounds the edges and takes the size as their difference, so controls that touch in scale units
// also touch in pixels. At 15 units per pixel, left 20 and width 20 give edges 1 and 3, a width of
// 2, and a neighbour with left 40 starts at 3. Rounding the width alone would give 1 and leave a
// gap.
void Control::UpdatePixelRect() {
    const double upp = ContainerUnitsPerPixel();
    const int x = ToPixels(left_, upp), y = ToPixels(top_, upp);
    SetWindowPixels(x, y, ToPixels(left_ + width_, upp) - x, ToPixels(top_ + height_, upp) - y);
}

// The result is a whole number of pixels in the current units, so fractions lost in rounding do
// not come back: a left of 20 twips shown at pixel 1 becomes 15.
void Control::RescaleFromPixels() {
    const double upp = ContainerUnitsPerPixel();
    left_ = X() * upp;
    top_ = Y() * upp;
    width_ = PixelWidth() * upp;
    height_ = PixelHeight() * upp;
}

void Control::setVisible(bool v) {
    SetVisibleFlag(v);
}

void Control::setEnabled(bool v) {
    SetEnabledFlag(v);
}

void Control::setTabIndex(int index) {
    if (index < 0) automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    // With no siblings to renumber, the index is kept as given.
    if (!Parent()) {
        tabIndex_ = index;
        return;
    }
    std::vector<Control*> order;
    // This control is left out of the list, so the index counts places among the others. With A,
    // B, C at 0, 1, 2, setting A to 1 lists B, C, inserts A between them and renumbers B, A, C as
    // 0, 1, 2.
    for (auto& s : Parent()->Children())
        if (auto* c = dynamic_cast<Control*>(s.get()); c && c != this) order.push_back(c);
    // A stable sort keeps siblings that share an index in child order.
    std::stable_sort(order.begin(), order.end(),
                     [](Control* a, Control* b) { return a->tabIndex_ < b->tabIndex_; });
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(index), order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), this);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->tabIndex_ = static_cast<int>(i);
}

void Control::setFont(const gdi::StdFont& font) {
    font_ = font; // listeners hear what changed
    // Called directly as well, so OnFontChanged runs whatever the assignment notified.
    FontChanged();
}

void Control::FontChanged() {
    OnFontChanged();
}

void Control::setForeColor(OLE_COLOR c) {
    foreColor_ = c;
    Invalidate();
}

void Control::setBackColor(OLE_COLOR c) {
    backColor_ = c;
    OnBackColorChanged();
}

std::uint32_t Control::BackgroundPixel() const noexcept {
    return ToPixel(backColor_);
}

void Control::Refresh() {
    Invalidate();
    System().UpdateWindows();
}

// Being shown and enabled is not enough: the window system must also find a focus target for this
// control. The cast is there only because that lookup takes a non-const reference.
bool Control::CanFocusNow() const noexcept {
    if (!IsShownOnScreen() || !IsEnabledForInput()) return false;
    auto* self = const_cast<Control*>(this);
    return System().FocusTargetFor(*self) != nullptr;
}

bool Control::HasFocus() const noexcept {
    return IsCreated() && System().focus == hWnd();
}

bool Control::SetFocus() {
    if (!CanFocusNow()) automation::Raise(automation::ErrorNumber::InvalidProcedureCall);
    return System().MoveFocusValidated(*this);
}

// A control that cannot take the focus now, or already has it, moves nothing and still returns
// true, so the access key's action can go on.
bool Control::FocusForAccessKey() {
    const unsigned life = lifetime_;
    if (CanFocusNow() && !HasFocus() && !System().MoveFocusValidated(*this)) return false;
    return lifetime_ == life;
}

Form* Control::ParentForm() noexcept {
    return dynamic_cast<Form*>(TopLevel());
}

// ---- Notifications ------------------------------------------------------------------------

void Control::RaiseClick() {
    Fire(OnClick);
}
void Control::RaiseDblClick() {
    Fire(OnDblClick);
}
void Control::RaiseGotFocus() {
    Fire(OnGotFocus);
}
void Control::RaiseLostFocus() {
    Fire(OnLostFocus);
}
void Control::RaiseValidate(bool& Cancel) {
    // Cancel goes through Fire by reference, so what the callback writes reaches the caller.
    Fire(OnValidate, Cancel);
}
void Control::RaiseKeyDown(int& KeyCode, int Shift) {
    Fire(OnKeyDown, KeyCode, Shift);
}
void Control::RaiseKeyPress(int& KeyAscii) {
    Fire(OnKeyPress, KeyAscii);
}
void Control::RaiseKeyUp(int& KeyCode, int Shift) {
    Fire(OnKeyUp, KeyCode, Shift);
}
void Control::RaiseMouseDown(int Button, int Shift, float X, float Y) {
    Fire(OnMouseDown, Button, Shift, X, Y);
}
void Control::RaiseMouseMove(int Button, int Shift, float X, float Y) {
    Fire(OnMouseMove, Button, Shift, X, Y);
}
void Control::RaiseMouseUp(int Button, int Shift, float X, float Y) {
    Fire(OnMouseUp, Button, Shift, X, Y);
}
void Control::RaiseMouseWheel(int Delta, int Shift, float X, float Y) {
    Fire(OnMouseWheel, Delta, Shift, X, Y);
}

void Control::DefaultKeyDown(int, int) {}
void Control::DefaultKeyPress(int) {}
void Control::DefaultKeyUp(int, int) {}
void Control::DefaultMouseDown(int, int, int, int) {}
void Control::DefaultMouseMove(int, int, int, int) {}
void Control::DefaultMouseUp(int, int, int, int) {}
bool Control::DefaultMouseWheel(int, int, int, int) {
    return false;
}

// In this base version a release of any button raises Click; derived classes narrow that.
void Control::ReleasedInside(int) {
    RaiseClick();
}

float Control::PixelsToEventUnitsX(int x) const noexcept {
    return static_cast<float>(x * ContainerUnitsPerPixel());
}
float Control::PixelsToEventUnitsY(int y) const noexcept {
    return static_cast<float>(y * ContainerUnitsPerPixel());
}

// Position and size are copied in scale units, and Move works out the pixels from this control's
// own container. Visible is not copied, so the caller decides whether the copy shows.
void Control::CopyPropertiesFrom(const Control& o) {
    Move(o.left_, o.top_, o.width_, o.height_);
    setEnabled(o.Enabled());
    tabStop_ = o.tabStop_;
    tag_ = o.tag_;
    causesValidation_ = o.causesValidation_;
    font_ = o.font_;
    foreColor_ = o.foreColor_;
    backColor_ = o.backColor_;
    OnClick = o.OnClick;
    OnDblClick = o.OnDblClick;
    OnGotFocus = o.OnGotFocus;
    OnLostFocus = o.OnLostFocus;
    OnValidate = o.OnValidate;
    OnKeyDown = o.OnKeyDown;
    OnKeyPress = o.OnKeyPress;
    OnKeyUp = o.OnKeyUp;
    OnMouseDown = o.OnMouseDown;
    OnMouseMove = o.OnMouseMove;
    OnMouseUp = o.OnMouseUp;
    OnMouseWheel = o.OnMouseWheel;
    Invalidate();
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT Control::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Any callback below may unload this control. The shared pointer keeps its memory until the
    // message is done, while alive() tells whether the window itself survived; test it after each
    // callback before touching the control again.
    auto keep = weak_from_this().lock();
    const unsigned life = lifetime_;
    auto alive = [&] { return lifetime_ == life && IsCreated(); };
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
        int code = static_cast<int>(wParam);
        const int shift = System().shiftState;
        Form* form = ParentForm();
        // With KeyPreview the form hears the key first, and a code it sets to 0 never reaches the
        // control. The test against this keeps a form from hearing its own key twice.
        if (form && form != this && form->KeyPreview()) {
            auto keepForm = form->weak_from_this().lock();
            down ? form->RaiseKeyDown(code, shift) : form->RaiseKeyUp(code, shift);
            if (!alive() || code == 0) return 0;
        }
        // The code is passed by reference, so the default handling gets the key as the callbacks
        // left it.
        down ? RaiseKeyDown(code, shift) : RaiseKeyUp(code, shift);
        if (alive() && code != 0) down ? DefaultKeyDown(code, shift) : DefaultKeyUp(code, shift);
        return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        int ascii = static_cast<int>(wParam);
        Form* form = ParentForm();
        if (form && form != this && form->KeyPreview()) {
            auto keepForm = form->weak_from_this().lock();
            // A changed character carries on: if the form turns 97 into 65, the control's KeyPress
            // and its default handling both see 65.
            form->RaiseKeyPress(ascii);
            if (!alive() || ascii == 0) return 0;
        }
        RaiseKeyPress(ascii);
        if (alive() && ascii != 0) DefaultKeyPress(ascii);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        if (WantsDoubleClicks()) {
            // State is set before the callback, which may unload the control. The flag makes the
            // coming release raise MouseUp without a second Click.
            pressedButtons_ |= vbLeftButton;
            doubleClicked_ = true;
            RaiseDblClick();
            return 0;
        }
        // Controls that want no double clicks take the second press as an ordinary one, so two
        // quick clicks count as two.
        [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        const int button = ButtonOf(msg);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const int shift = ShiftOf(wParam);
        // A press moves the focus here first (validating the control that had it).
        if (!HasFocus() && CanTakeFocus() && CanFocusNow() && !dynamic_cast<Form*>(this)) {
            const bool moved = System().MoveFocusValidated(*this);
            if (!alive()) return 0;
            // The refused button is remembered so that its release, and moves while it is held,
            // are swallowed too.
            if (!moved) {
                // Validate kept the focus elsewhere: the press is not this control's.
                refusedButtons_ |= button;
                return 0;
            }
        }
        pressedButtons_ |= button;
        doubleClicked_ = false;
        RaiseMouseDown(button, shift, PixelsToEventUnitsX(x), PixelsToEventUnitsY(y));
        if (alive()) DefaultMouseDown(button, shift, x, y);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const int button = ButtonOf(msg);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const int shift = ShiftOf(wParam);
        if (refusedButtons_ & button) {
            refusedButtons_ &= ~button;
            return 0;
        }
        // Both facts are read and the flags cleared before MouseUp is raised, so the press is
        // already over when the callback runs.
        const bool wasPressed = (pressedButtons_ & button) != 0;
        const bool afterDouble = doubleClicked_ && button == vbLeftButton;
        pressedButtons_ &= ~button;
        if (button == vbLeftButton) doubleClicked_ = false;
        RaiseMouseUp(button, shift, PixelsToEventUnitsX(x), PixelsToEventUnitsY(y));
        if (!alive()) return 0;
        DefaultMouseUp(button, shift, x, y);
        if (!alive()) return 0;
        // The rectangle is read after the callbacks, so a resize made in them counts. Right and
        // bottom are exclusive: a client width of 100 accepts x from 0 to 99. Click needs a press
        // that began here, and comes after MouseUp.
        const RECT c = ClientRect();
        const bool inside = x >= 0 && y >= 0 && x < c.right - c.left && y < c.bottom - c.top;
        if (wasPressed && inside && !afterDouble) ReleasedInside(button);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const int buttons = ButtonsOf(wParam), shift = ShiftOf(wParam);
        if (refusedButtons_ & buttons) return 0;
        RaiseMouseMove(buttons, shift, PixelsToEventUnitsX(x), PixelsToEventUnitsY(y));
        if (alive()) DefaultMouseMove(buttons, shift, x, y);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Wheel messages carry screen coordinates, unlike the other mouse messages, so the client
        // origin is subtracted: screen x 250 with the origin at 200 gives 50.
        const POINT origin = ClientOriginOnScreen();
        const int x = GET_X_LPARAM(lParam) - origin.x, y = GET_Y_LPARAM(lParam) - origin.y;
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam), shift = ShiftOf(wParam);
        RaiseMouseWheel(delta, shift, PixelsToEventUnitsX(x), PixelsToEventUnitsY(y));
        if (!alive()) return 1;
        // Returning 1 ends the message here, either because the wheel was used or because the
        // control is gone; otherwise the base class gets it.
        if (DefaultMouseWheel(delta, shift, x, y) || !alive()) return 1;
        return Window::WindowProc(msg, wParam, lParam);
    }
    case WM_CAPTURECHANGED:
        return 0;
    case WM_SETFOCUS:
        // Invalidated before the callback, since afterwards the control may no longer exist.
        Invalidate();
        RaiseGotFocus();
        return 0;
    case WM_KILLFOCUS:
        Invalidate();
        RaiseLostFocus();
        return 0;
    default:
        return Window::WindowProc(msg, wParam, lParam);
    }
}

} // namespace tavelo::platform::ui
