// Forms: load, show (modeless and modal), hide, unload, activation and the frame.
#include "platform/ui/Form.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/WindowSystemState.h"

#include <algorithm>

namespace tavelo::platform::ui {

namespace {
WindowSystem& System() {
    return WindowSystem::Get();
}
// Frame sizes in pixels. The caption bar covers rows 3 to 20, one filler row follows at 21, and
// the client area starts at 22.
constexpr int kBorder = 3;
constexpr int kCaption = 18;
} // namespace

Form::Form() : Control("Form") {
    SetStyle(0); // forms load hidden
    setContainerScale(ScaleMode::Twips);
    setBackColor(automation::SystemColor(gdi::COLOR_BTNFACE));
    setForeColor(automation::SystemColor(gdi::COLOR_BTNTEXT));
    // In twips, at 15 to the pixel, this makes the form 320 x 240 pixels.
    Move(0, 0, 4800, 3600);
}

Form::~Form() = default;

void Form::Load() {
    if (IsLoaded()) return;
    auto keep = weak_from_this().lock();
    Create();
    // Checked again after Create, so OnLoad runs only for a form that really has its window. A
    // second Load on a loaded form returns above without raising it.
    if (IsLoaded()) RaiseLoad();
}

void Form::Unload() {
    // The unloading_ flag makes an Unload called from the OnUnload handler return at once instead
    // of raising the notification again.
    if (!IsLoaded() || unloading_) return;
    // Handlers may release the form while it closes, and unloading_ is still written after
    // Destroy, so the object has to outlive this method.
    auto keep = weak_from_this().lock();
    unloading_ = true;
    int cancel = 0;
    RaiseUnload(cancel);
    // Any nonzero value the handler leaves in cancel keeps the form loaded.
    if (cancel == 0) Destroy();
    unloading_ = false;
}

void Form::Show(int modal) {
    auto keep = weak_from_this().lock();
    // Checked before anything is loaded or shown, so a refused call leaves the form as it was.
    if (modal != vbModeless && IsLoaded() && IsVisibleFlag())
        throw automation::RuntimeError(400, "Form already displayed; can't show modally");
    Load();
    if (!IsLoaded()) return; // its Load handler unloaded it
    setVisible(true);
    // Becoming visible can run handlers too, and one of them may unload the form, so its handle is
    // not used until this has been checked.
    if (!IsLoaded()) return;
    System().Activate(hWnd());
    if (modal == vbModeless) return;
    auto& s = System();
    // Registers the form as modal for as long as the loop runs. The destructor undoes this however
    // the loop is left, including by an exception.
    struct ModalScope {
        Form& f;
        explicit ModalScope(Form& form) : f(form) {
            ++f.modalDepth_;
            System().modalForms.push_back(&f);
        }
        ~ModalScope() {
            --f.modalDepth_;
            // Searching from the back removes this form's latest entry. base() of a reverse
            // iterator points one past its element, hence the std::next: in A, B, A the search
            // stops at index 2 and next(it).base() is index 2 as well.
            auto& m = System().modalForms;
            if (auto it = std::find(m.rbegin(), m.rend(), &f); it != m.rend())
                m.erase(std::next(it).base());
        }
    } scope(*this);
    // Hiding ends the loop just as unloading does; a hidden form stays loaded and keeps its
    // controls' state.
    s.RunModal([this] { return !IsLoaded() || !IsVisibleFlag(); });
}

void Form::Hide() {
    setVisible(false);
}

// Painting and layout only tell 0 from the rest, so 1 to 5 give the same frame. Changing between
// them and 0 moves the client origin between (0, 0) and (3, 22), hence the repaint of the children
// and the screen area.
void Form::setBorderStyle(int style) {
    if (style < 0 || style > 5) automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    borderStyle_ = style;
    Invalidate();
    for (auto& c : Children())
        c->Invalidate();
    if (IsCreated()) System().MarkDirty(ScreenRect());
}

void Form::setCaption(std::string caption) {
    caption_ = std::move(caption);
    Invalidate();
}

std::shared_ptr<Control> Form::ButtonForKey(const Window* focused, int key) const {
    std::shared_ptr<Control> button;
    if (key == VK_RETURN) {
        auto* control = dynamic_cast<const Control*>(focused);
        // A focused button handles Enter itself, so the default button stands aside. Escape has no
        // such exception.
        if (control && control->ActsAsButton()) return nullptr;
        button = defaultButton_.lock();
    } else if (key == VK_ESCAPE) {
        button = cancelButton_.lock();
    }
    // The form holds its buttons weakly, so one may be gone; it may also be hidden, disabled or
    // now on another form. In each case the key goes to the focused control.
    if (!button || !button->IsCreated() || !button->IsShownOnScreen() ||
        !button->IsEnabledForInput() || button->TopLevel() != this)
        return nullptr;
    return button;
}

void Form::setScaleMode(ScaleMode mode) {
    if (mode == ContainerScale()) return;
    setContainerScale(mode);
    // The controls stay where they are; their positions now read in the new units.
    for (auto& child : Children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->RescaleFromPixels();
}

// A framed form 320 x 240 pixels in size has a client area of 314 x 215, which is 4710 x 3225 in
// twips.
double Form::ScaleWidth() const noexcept {
    const RECT c = ClientRect();
    return std::max<LONG>(0, c.right - c.left) * UnitsPerPixel();
}

double Form::ScaleHeight() const noexcept {
    const RECT c = ClientRect();
    return std::max<LONG>(0, c.bottom - c.top) * UnitsPerPixel();
}

void Form::Cls() {
    if (!IsCreated()) return;
    FillSurface(*this, ClientRect(), BackColor());
}

RECT Form::ClientRect() const noexcept {
    const int w = PixelWidth(), h = PixelHeight();
    if (borderStyle_ == 0) return RECT{0, 0, w, h};
    const int left = std::min(kBorder, w), top = std::min(kBorder + kCaption + 1, h);
    // The limits keep a form smaller than its frame from getting an inverted rectangle: at a width
    // of 2, left and right are both 2 and the client area is empty.
    return RECT{left, top, std::max(left, w - kBorder), std::max(top, h - kBorder)};
}

RECT Form::CaptionBarRect() const noexcept {
    const int w = PixelWidth(), h = PixelHeight();
    if (borderStyle_ == 0 || w <= 2 * kBorder || h <= kBorder) return RECT{};
    return RECT{kBorder, kBorder, w - kBorder, std::min(h, kBorder + kCaption)};
}

// The form takes the focus itself only when the tab order holds no control. The const_cast is
// there because CollectTabOrder takes a non-const window; the list is only read here.
bool Form::CanTakeFocus() const noexcept {
    std::vector<Control*> inside;
    System().CollectTabOrder(*const_cast<Form*>(this), inside, false);
    return inside.empty();
}

float Form::PixelsToEventUnitsX(int x) const noexcept {
    return static_cast<float>(x * UnitsPerPixel());
}
float Form::PixelsToEventUnitsY(int y) const noexcept {
    return static_cast<float>(y * UnitsPerPixel());
}

void Form::Paint(HDC) {
    // The client area is retained drawing; only the frame is painted here.
    if (borderStyle_ == 0) return;
    const int w = PixelWidth(), h = PixelHeight();
    DrawEdge3D(*this, RECT{0, 0, w, h}, false);
    // The 3-D edge is two pixels wide and kBorder is three, so these four strips fill the
    // remaining pixel on each side.
    FillSurface(*this, RECT{2, 2, w - 2, kBorder}, automation::SystemColor(gdi::COLOR_BTNFACE));
    FillSurface(*this, RECT{2, 2, kBorder, h - 2}, automation::SystemColor(gdi::COLOR_BTNFACE));
    FillSurface(*this, RECT{w - kBorder, 2, w - 2, h - 2},
                automation::SystemColor(gdi::COLOR_BTNFACE));
    FillSurface(*this, RECT{2, h - kBorder, w - 2, h - 2},
                automation::SystemColor(gdi::COLOR_BTNFACE));
    const bool active = IsCreated() && System().active == hWnd();
    const RECT bar = CaptionBarRect();
    FillSurface(
        *this, bar,
        automation::SystemColor(active ? gdi::COLOR_ACTIVECAPTION : gdi::COLOR_INACTIVECAPTION));
    // Fills the single row between the caption bar and the client area, which neither of them
    // covers.
    FillSurface(*this, RECT{kBorder, kBorder + kCaption, w - kBorder, kBorder + kCaption + 1},
                automation::SystemColor(gdi::COLOR_BTNFACE));
    if (caption_.empty()) return;
    // The caption lies outside the client area, so it is drawn through a context over the whole
    // surface rather than the window's client context.
    WholeSurfaceDC whole(*this);
    const HDC sdc = whole.get();
    if (!sdc) return;
    // Works on a copy, so making the caption bold leaves the form's own font alone.
    gdi::StdFont bold = Font();
    bold.setBold(true);
    const auto previousFont = gdi::SelectObject(sdc, bold.Handle());
    gdi::SetBkMode(sdc, gdi::TRANSPARENT);
    gdi::SetTextColor(
        sdc, gdi::GetSysColor(active ? gdi::COLOR_CAPTIONTEXT : gdi::COLOR_INACTIVECAPTIONTEXT));
    RECT text{bar.left + 3, bar.top, bar.right - 3, bar.bottom};
    gdi::DrawTextExA(sdc, caption_.c_str(), -1, &text,
                     gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX,
                     nullptr);
    // The earlier font goes back before bold is destroyed, so the context is not left holding the
    // handle of a font that is gone.
    gdi::SelectObject(sdc, previousFont);
}

LRESULT Form::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Most of these messages run handlers that may release the form, so it is kept alive until the
    // message is done.
    auto keep = weak_from_this().lock();
    switch (msg) {
    case WM_NCACTIVATE:
        Invalidate(); // the caption bar shows the activation
        return TRUE;
    case WM_ACTIVATE: {
        if (wParam == WA_INACTIVE) {
            RaiseDeactivate();
            return 0;
        }
        auto& s = System();
        Window* focused = s.Lookup(s.focus);
        // If the focus is already on this form it stays put. Otherwise it returns to the control
        // that last had it, provided that is still here and can take it, or else goes to the
        // target the window system picks.
        if (!focused || focused->TopLevel() != this) {
            auto* last = dynamic_cast<Control*>(s.Lookup(lastFocus_));
            Control* target = last && last->TopLevel() == this && last->CanFocusNow()
                                  ? last
                                  : s.FocusTargetFor(*this);
            if (target && target->CanFocusNow()) s.SetFocusTo(target->hWnd());
        }
        // The focus handlers above may have unloaded the form or activated another, and OnActivate
        // is then not raised.
        if (IsCreated() && s.active == hWnd()) RaiseActivate();
        return 0;
    }
    case WM_CLOSE:
        // Closing goes through Unload, so OnUnload can still cancel it.
        Unload();
        return 0;
    case WM_SIZE:
        RaiseResize();
        return 0;
    default:
        return Control::WindowProc(msg, wParam, lParam);
    }
}

void Form::RaiseLoad() {
    Fire(OnLoad);
}
// Cancel is passed by reference so that the handler's answer gets back to Unload.
void Form::RaiseUnload(int& Cancel) {
    Fire(OnUnload, Cancel);
}
void Form::RaiseActivate() {
    Fire(OnActivate);
}
void Form::RaiseDeactivate() {
    Fire(OnDeactivate);
}
void Form::RaiseResize() {
    Fire(OnResize);
}

} // namespace tavelo::platform::ui
