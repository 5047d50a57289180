/*
 * Gives a control its surface window on a container's form, carries notifications between the two,
 * and does the drawing, text measuring and unit conversion. Input and focus changes arrive at
 * ControlWindow, which hands them to the control through UserControlEvents, while the container
 * drives lifecycle and placement through the Run, Place and Notify methods. Ambient and Extender
 * read the site's values, or fallbacks when no site is set. The window is shared and may outlive
 * the host, so the host's destructor detaches it and the window tests host_ before use. The
 * setters keep a context already handed out by hDC() in step.
 */
#include "platform/control/UserControl.h"

#include "platform/gdi/SysColors.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace tavelo::platform::control {

namespace {
// Both factors assume 96 pixels to the inch: 1440 twips / 96 = 15, and 2540 HIMETRIC / 96 is about
// 26.46.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kHimetricPerPixel = 2540.0 / 96.0;

// Ambient keeps a pointer to the values it is given, so the defaults must live in a static and not
// in a temporary.
const AmbientValues& DefaultAmbient() {
    static const AmbientValues values;
    return values;
}
} // namespace

// The surface window: a control of the window system whose notifications go to the host.
class ControlWindow final : public ui::Control {
  public:
    explicit ControlWindow(UserControl& host) : ui::Control("UserControl"), host_(&host) {}
    // Called from the host's destructor. From then on the overrides fall back to the ui::Control
    // behaviour or do nothing.
    void Detach() noexcept { host_ = nullptr; }

    bool CanTakeFocus() const noexcept override { return true; }
    bool WantsCharacters() const noexcept override { return true; }

    // The inner min and max keep the rectangle from turning inside out on a tiny window: with a
    // border of 2 and a width of 1, left and right both become 1, which is an empty area and not a
    // negative one.
    gdi::RECT ClientRect() const noexcept override {
        int b = host_ ? host_->BorderPixels() : 0;
        int w = PixelWidth(), h = PixelHeight();
        return gdi::RECT{std::min(b, w), std::min(b, h), std::max(w - b, std::min(b, w)),
                         std::max(h - b, std::min(b, h))};
    }
    std::uint32_t BackgroundPixel() const noexcept override {
        if (!host_) return ui::Control::BackgroundPixel();
        // Surface pixels are 0x00RRGGBB; colour values keep red in the low byte.
        std::uint32_t c = host_->BackPixel();
        // Swaps the red and blue bytes and leaves green in place: 0x000000FF (red as a colour
        // value) becomes 0x00FF0000.
        return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
    void Paint(gdi::HDC dc) override {
        if (!host_) return ui::Control::Paint(dc);
        if (!host_->AutoRedraw()) {
            ui::Control::Paint(dc); // clears the client area to the background
            Guard([&](UserControl& h) { h.Notifications().Paint(); });
        }
        // Tested again because the Paint notification may have destroyed the host, whose
        // destructor clears host_. The border comes last so that it lies over whatever was
        // painted.
        if (host_) host_->PaintBorder();
    }

    void RaiseClick() override {
        Guard([](UserControl& h) { h.Notifications().Click(); });
        ui::Control::RaiseClick();
    }
    void RaiseDblClick() override {
        Guard([](UserControl& h) { h.Notifications().DblClick(); });
        ui::Control::RaiseDblClick();
    }
    // The control hears of the focus first, then the base class, then the site. Each Guard tests
    // host_ anew, so a handler that destroys the host ends the chain for the later steps.
    void RaiseGotFocus() override {
        Guard([](UserControl& h) { h.Notifications().GotFocus(); });
        ui::Control::RaiseGotFocus();
        Guard([](UserControl& h) {
            if (h.Site()) h.Site()->OnFocusChanged();
        });
    }
    void RaiseLostFocus() override {
        Guard([](UserControl& h) { h.Notifications().LostFocus(); });
        ui::Control::RaiseLostFocus();
        Guard([](UserControl& h) {
            if (h.Site()) h.Site()->OnFocusChanged();
        });
    }
    bool ActsAsButton() const noexcept override { return host_ && host_->DefaultCancel(); }
    void RaiseDefaultKey(int key) override {
        Guard([key](UserControl& h) { h.NotifyAccessKey(static_cast<std::int16_t>(key)); });
    }
    // The size in twips, from the size in the container's units.
    double TwipsWidth() const noexcept {
        // Dividing by the container's units per pixel gives pixels, and 15 twips per pixel does
        // the rest: a width of 20 at 1 unit per pixel gives 300.
        return Width() * kTwipsPerPixel / ContainerUnitsPerPixel();
    }
    double TwipsHeight() const noexcept {
        return Height() * kTwipsPerPixel / ContainerUnitsPerPixel();
    }
    void RaiseEnterFocus() override {
        Guard([](UserControl& h) { h.Notifications().EnterFocus(); });
    }
    void RaiseExitFocus() override {
        Guard([](UserControl& h) { h.Notifications().ExitFocus(); });
    }
    void RaiseKeyDown(int& keyCode, int shift) override {
        Key(keyCode, [&](UserControl& h, std::int16_t& k) {
            h.Notifications().KeyDown(k, static_cast<std::int16_t>(shift));
        });
        // The control may change the code or set it to 0. Zero swallows the key, so the base class
        // never sees it; the same holds for RaiseKeyPress and RaiseKeyUp.
        if (keyCode) ui::Control::RaiseKeyDown(keyCode, shift);
    }
    void RaiseKeyPress(int& keyAscii) override {
        Key(keyAscii, [&](UserControl& h, std::int16_t& k) { h.Notifications().KeyPress(k); });
        if (keyAscii) ui::Control::RaiseKeyPress(keyAscii);
    }
    void RaiseKeyUp(int& keyCode, int shift) override {
        Key(keyCode, [&](UserControl& h, std::int16_t& k) {
            h.Notifications().KeyUp(k, static_cast<std::int16_t>(shift));
        });
        if (keyCode) ui::Control::RaiseKeyUp(keyCode, shift);
    }
    void RaiseMouseDown(int button, int shift, float x, float y) override {
        Guard([&](UserControl& h) {
            h.Notifications().MouseDown(Short(button), Short(shift), x, y);
        });
        ui::Control::RaiseMouseDown(button, shift, x, y);
    }
    void RaiseMouseMove(int button, int shift, float x, float y) override {
        Guard([&](UserControl& h) {
            h.Notifications().MouseMove(Short(button), Short(shift), x, y);
        });
        ui::Control::RaiseMouseMove(button, shift, x, y);
    }
    void RaiseMouseUp(int button, int shift, float x, float y) override {
        Guard(
            [&](UserControl& h) { h.Notifications().MouseUp(Short(button), Short(shift), x, y); });
        ui::Control::RaiseMouseUp(button, shift, x, y);
    }

    // The window system asks which control an access key belongs to, then raises it; the
    // host keeps the key that matched so AccessKeyPress hears the character.
    bool MatchesAccessKey(char key) const noexcept override {
        // The character is stored only on a match, because RaiseAccessKey receives no argument and
        // has to read it back from the host.
        if (!host_ || !host_->HasAccessKey(key)) return false;
        host_->lastAccessKey_ = static_cast<std::int16_t>(key);
        return true;
    }
    void RaiseAccessKey() override {
        Guard([](UserControl& h) { h.NotifyAccessKey(h.lastAccessKey_); });
    }

    // Mouse coordinates in the control's own scale mode, relative to its client area.
    float PixelsToEventUnitsX(int x) const noexcept override {
        return host_ ? static_cast<float>(host_->FromPixels(x))
                     : ui::Control::PixelsToEventUnitsX(x);
    }
    float PixelsToEventUnitsY(int y) const noexcept override {
        return host_ ? static_cast<float>(host_->FromPixels(y))
                     : ui::Control::PixelsToEventUnitsY(y);
    }

  protected:
    // A retained surface starts blank when its window is made, also for a control that drew
    // its image before (loaded but not yet shown): the control lays itself out and draws on
    // it again as for a new size.
    void OnCreated() override {
        ui::Control::OnCreated();
        Guard([](UserControl& h) {
            // A control that has not been placed is skipped, since its first Place delivers Resize
            // anyway.
            if (h.AutoRedraw() && h.placed_) h.Notifications().Resize();
        });
    }

  private:
    static std::int16_t Short(int v) noexcept { return static_cast<std::int16_t>(v); }
    // Runs a notification with this window kept alive; the host may be gone afterwards.
    template <class F> void Guard(F&& f) {
        // The local shared pointer stops the window from being destroyed while its own method is
        // still running, even if the handler drops the last other reference. The host gets no such
        // protection, so nothing may touch it after f returns.
        if (!host_) return;
        auto keep = weak_from_this().lock();
        f(*host_);
    }
    template <class F> void Key(int& code, F&& f) {
        if (!host_) return;
        auto keep = weak_from_this().lock();
        // The control works on a 16-bit local copy, which stays valid if the host dies during the
        // call. Without a host the code is left unchanged, and the base class then handles the key
        // as usual.
        std::int16_t k = static_cast<std::int16_t>(code);
        f(*host_, k);
        code = k;
    }

    UserControl* host_;
};

// ---- Ambient / Extender ----

Variant Ambient::Get(std::string_view name) const {
    auto is = [&](std::string_view n) { return com::EqualsNoCase(name, n); };
    // Goes through Font(), so a read by name also yields a copy and not the container's own font
    // object.
    if (is("Font")) return com::FontVariant(Font());
    if (is("DisplayAsDefault")) return Variant(v_->displayAsDefault);
    if (is("UserMode")) return Variant(v_->userMode);
    if (is("BackColor")) return Variant(static_cast<std::int32_t>(v_->backColor));
    if (is("ForeColor")) return Variant(static_cast<std::int32_t>(v_->foreColor));
    if (is("DisplayName")) return Variant(v_->displayName);
    if (is("LocaleID")) return Variant(v_->localeId);
    if (is("ScaleUnits")) return Variant(v_->scaleUnits);
    return Variant();
}

namespace {
// Looked up on each access and not cached, so an Extender obtained before SetSite follows the host
// to its new site's record.
ExtenderValues& ExtenderOf(UserControl& host, ExtenderValues& own) {
    return host.Site() ? host.Site()->Extender() : own;
}
} // namespace

const std::string& Extender::Name() const {
    return ExtenderOf(*host_, host_->ownExtender_).name;
}
std::int32_t Extender::Left() const {
    return ExtenderOf(*host_, host_->ownExtender_).left;
}
std::int32_t Extender::Top() const {
    return ExtenderOf(*host_, host_->ownExtender_).top;
}
std::int32_t Extender::Width() const {
    return ExtenderOf(*host_, host_->ownExtender_).width;
}
std::int32_t Extender::Height() const {
    return ExtenderOf(*host_, host_->ownExtender_).height;
}
bool Extender::Visible() const {
    return ExtenderOf(*host_, host_->ownExtender_).visible;
}
std::int32_t Extender::TabIndex() const {
    return ExtenderOf(*host_, host_->ownExtender_).tabIndex;
}
bool Extender::TabStop() const {
    return ExtenderOf(*host_, host_->ownExtender_).tabStop;
}

// A negative width is stored as 0. With a site only the record changes here and the site is told
// to act on it; without one the host places its own window, passing the other three values
// unchanged.
void Extender::setWidth(std::int32_t width) {
    auto& e = ExtenderOf(*host_, host_->ownExtender_);
    e.width = std::max(0, width);
    if (host_->Site())
        host_->Site()->OnExtenderChanged();
    else
        host_->Place(e.left, e.top, e.width, e.height);
}
void Extender::setHeight(std::int32_t height) {
    auto& e = ExtenderOf(*host_, host_->ownExtender_);
    e.height = std::max(0, height);
    if (host_->Site())
        host_->Site()->OnExtenderChanged();
    else
        host_->Place(e.left, e.top, e.width, e.height);
}
// Without a site this switches the window directly and does not itself call RunShow or RunHide.
void Extender::setVisible(bool visible) {
    auto& e = ExtenderOf(*host_, host_->ownExtender_);
    e.visible = visible;
    if (host_->Site())
        host_->Site()->OnExtenderChanged();
    else
        host_->Window().setVisible(visible);
}

Variant Extender::Get(std::string_view name) const {
    auto is = [&](std::string_view n) { return com::EqualsNoCase(name, n); };
    if (is("Name")) return Variant(Name());
    if (is("Left")) return Variant(Left());
    if (is("Top")) return Variant(Top());
    if (is("Width")) return Variant(Width());
    if (is("Height")) return Variant(Height());
    if (is("Visible")) return Variant(Visible());
    if (is("TabIndex")) return Variant(TabIndex());
    if (is("TabStop")) return Variant(TabStop());
    return Variant();
}

// ---- UserControl ----

UserControl::UserControl(UserControlEvents& events, const com::InterfaceInfo* eventInterface)
    : events_target_(&events), window_(std::make_shared<ControlWindow>(*this)),
      font_(std::make_shared<gdi::StdFont>()) {
    // Stays null for a control without an event interface, which is what RaiseEventArgs tests.
    if (eventInterface) events_ = &points_.Add(*eventInterface);
    window_->setBackColor(backColor_);
    window_->setForeColor(foreColor_);
    window_->setFont(*font_);
    // The font object is shared and can be changed in place by others, so the host listens for
    // that. The callback captures this, so the token must be used to unsubscribe before the host
    // goes away or takes another font.
    fontToken_ = font_->Subscribe([this](const char*) { FontChanged(); });
}

UserControl::~UserControl() {
    // The font may be held elsewhere and outlive the host, so the subscription goes first.
    // Detaching before RemoveChild keeps anything the window raises during removal from reaching a
    // host that is being destroyed.
    if (font_) font_->Unsubscribe(fontToken_);
    window_->Detach();
    if (auto* parent = window_->Parent()) parent->RemoveChild(*window_);
    if (measureDC_) gdi::DeleteDC(measureDC_);
}

ui::Control& UserControl::Window() noexcept {
    return *window_;
}
std::shared_ptr<ui::Control> UserControl::WindowPtr() const noexcept {
    return window_;
}

void UserControl::RunInitialize() {
    if (initialized_) return;
    // Set before the call, so an Initialize handler that leads back here does not start a second
    // one.
    initialized_ = true;
    events_target_->Initialize();
}
// Like RunReadProperties, this runs Initialize first if the container has not done so.
void UserControl::RunInitProperties() {
    RunInitialize();
    events_target_->InitProperties();
}
void UserControl::RunReadProperties(PropertyBag& bag) {
    RunInitialize();
    events_target_->ReadProperties(bag);
}
void UserControl::RunWriteProperties(PropertyBag& bag) {
    events_target_->WriteProperties(bag);
}
void UserControl::RunShow() {
    events_target_->Show();
}
void UserControl::RunHide() {
    events_target_->Hide();
}
void UserControl::RunTerminate() {
    // A control that was never initialized gets no Terminate. The flag is set before the call, so
    // a nested or repeated call returns here.
    if (!initialized_ || terminated_) return;
    terminated_ = true;
    events_target_->Terminate();
}

void UserControl::Place(std::int32_t left, std::int32_t top, std::int32_t width,
                        std::int32_t height) {
    // The old sizes must be read before Move overwrites them.
    const int oldW = window_->PixelWidth(), oldH = window_->PixelHeight();
    const double oldUnitsW = window_->Width(), oldUnitsH = window_->Height();
    window_->Move(left, top, std::max(0, width), std::max(0, height));
    // Units are compared as well as pixels, because a small change can leave the pixel size as it
    // was: at 15 units per pixel, 300 and 301 may both come to 20 pixels, yet Width() differs. The
    // first placement always counts as a change, and a pure move afterwards does not.
    const bool changed = !placed_ || oldW != window_->PixelWidth() ||
                         oldH != window_->PixelHeight() || oldUnitsW != window_->Width() ||
                         oldUnitsH != window_->Height();
    // Set before Resize, so a handler that changes the border gets its own nested Resize from
    // BorderChanged.
    placed_ = true;
    if (changed) {
        window_->Invalidate();
        events_target_->Resize();
    }
}

void UserControl::NotifyAmbientChanged(std::string_view name) {
    events_target_->AmbientChanged(name);
}
// Goes straight to the control, without the base class and site steps that RaiseGotFocus adds.
void UserControl::NotifyGotFocus() {
    events_target_->GotFocus();
}
void UserControl::NotifyLostFocus() {
    events_target_->LostFocus();
}
void UserControl::NotifyAccessKey(std::int16_t keyAscii) {
    // Stored before the call, so LastAccessKey() already gives this key inside the handler.
    lastAccessKey_ = keyAscii;
    events_target_->AccessKeyPress(keyAscii);
}

void UserControl::PropertyChanged(std::string_view persistedName) {
    if (site_) site_->OnPropertyChanged(persistedName);
}

void UserControl::RaiseEventArgs(std::string_view name, std::span<Variant> args) {
    // Firing without an event interface is a programming error and throws. RaiseEvent then copies
    // nothing back into the caller's arguments.
    if (!events_) throw std::logic_error("this control raises no events");
    events_->Fire(name, args);
}

control::Ambient UserControl::Ambient() const {
    // The result is a view of the site's values and not a snapshot, so it must not outlive them.
    // The control:: prefix is needed because the member function hides the class name.
    return control::Ambient(site_ ? site_->Ambient() : DefaultAmbient());
}

void UserControl::DoEvents() {
    ui::DoEvents();
}

// ---- surface ----

void UserControl::setBackColor(OLE_COLOR color) {
    backColor_ = color;
    window_->setBackColor(color);
    RefreshContextState();
    // With AutoRedraw on, painting neither clears the surface nor asks the control to draw, so the
    // new background has to be filled in here. This erases the retained image, border aside.
    if (autoRedraw_) Cls();
    window_->Invalidate();
}
void UserControl::setForeColor(OLE_COLOR color) {
    foreColor_ = color;
    window_->setForeColor(color);
    RefreshContextState();
}
void UserControl::setFontTransparent(bool on) {
    fontTransparent_ = on;
    RefreshContextState();
}
void UserControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    window_->setEnabled(enabled);
}
void UserControl::setFont(std::shared_ptr<gdi::StdFont> font) {
    if (!font) return;
    // The old font must be unsubscribed while font_ still points at it. FontChanged is called by
    // hand at the end, because swapping the object is not a change within the font that would
    // trigger the callback.
    font_->Unsubscribe(fontToken_);
    font_ = std::move(font);
    fontToken_ = font_->Subscribe([this](const char*) { FontChanged(); });
    FontChanged();
}
void UserControl::FontChanged() {
    window_->setFont(*font_);
    RefreshContextState();
}

void UserControl::ApplyContextState(gdi::HDC dc) const {
    gdi::SelectObject(dc, font_->Handle());
    gdi::SetTextColor(dc, Resolve(foreColor_));
    gdi::SetBkColor(dc, Resolve(backColor_));
    gdi::SetBkMode(dc, fontTransparent_ ? gdi::TRANSPARENT : gdi::OPAQUE);
}

// Only a context already handed out needs updating; a new one is set up when asked for.
// Asking for the context does not reset it, so what a control selects itself stays.
void UserControl::RefreshContextState() {
    // The comparison guards against a context the window has since replaced; configuredDC_ would
    // then be stale and must not be written to.
    if (configuredDC_ && configuredDC_ == window_->CurrentDC()) ApplyContextState(configuredDC_);
}

void UserControl::setAppearance(std::int16_t appearance) {
    appearance_ = appearance;
    // Any appearance other than 0 is treated as 3D. A BackColor chosen by the control has to be
    // set after Appearance, or it is overwritten here.
    setBackColor(appearance == 0 ? 0x80000005u : 0x8000000Fu);
    BorderChanged();
}
void UserControl::setBorderStyle(std::int16_t style) {
    // Without this test, setting the same style again would deliver a needless Resize.
    if (style == borderStyle_) return;
    borderStyle_ = style;
    BorderChanged();
}
int UserControl::BorderPixels() const noexcept {
    if (borderStyle_ == 0) return 0;
    return appearance_ == 0 ? 1 : 2;
}
void UserControl::BorderChanged() {
    // The client area is updated first, so a Resize handler that reads ScaleWidth sees the size
    // inside the new border. Before the first placement no Resize is sent, as Place will deliver
    // one.
    window_->ClientAreaChanged();
    if (placed_) events_target_->Resize();
}

void UserControl::PaintBorder() {
    std::uint32_t* pixels = window_->SurfacePixels();
    const int b = BorderPixels();
    // The frame lies outside the client area, so it is written straight into the surface's pixels;
    // before there is a surface there is nothing to do.
    if (!pixels || b == 0) return;
    const int w = window_->SurfaceWidth(), h = window_->SurfaceHeight();
    auto pixel = [](std::uint32_t rgb) {
        return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
    };
    // The bounds test matters on tiny surfaces: with a width of 1, the inner frame at inset 1 asks
    // for columns 1 and -1, and both are dropped.
    auto put = [&](int x, int y, std::uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            pixels[static_cast<std::size_t>(y) * w + x] = pixel(rgb);
    };
    auto frame = [&](int inset, std::uint32_t topLeft, std::uint32_t bottomRight) {
        for (int x = inset; x < w - inset; ++x) {
            put(x, inset, topLeft);
            put(x, h - 1 - inset, bottomRight);
        }
        // The sides are drawn after the top and bottom and so decide the shared corners: bottom
        // left takes the topLeft colour, top right the bottomRight one.
        for (int y = inset; y < h - inset; ++y) {
            put(inset, y, topLeft);
            put(w - 1 - inset, y, bottomRight);
        }
    };
    if (b == 1) {
        frame(0, gdi::GetSysColor(6), gdi::GetSysColor(6)); // window frame
    } else {
        // Sunken: shadow and dark shadow above and left, highlight and face below and right.
        frame(0, gdi::GetSysColor(16), gdi::GetSysColor(20));
        frame(1, gdi::GetSysColor(21), gdi::GetSysColor(15));
    }
}

ui::HWND UserControl::hWnd() const noexcept {
    return window_->hWnd();
}
gdi::HDC UserControl::hDC() {
    gdi::HDC dc = window_->hDC();
    // State is applied only to a context not seen last time, so repeated calls keep whatever the
    // control has selected. A null context is returned as it is, and the drawing methods test for
    // that.
    if (dc && dc != configuredDC_) {
        ApplyContextState(dc);
        configuredDC_ = dc;
    }
    return dc;
}

// In twips 20 pixels give 300, in HIMETRIC 96 pixels give 2540. ToPixelsX is the inverse, and
// ToPixelsY shares it because both axes use the same factors.
double UserControl::FromPixels(double pixels) const noexcept {
    switch (scaleMode_) {
    case ScaleModeKind::Twips:
        return pixels * kTwipsPerPixel;
    case ScaleModeKind::Himetric:
        return pixels * kHimetricPerPixel;
    case ScaleModeKind::Pixels:
        break;
    }
    return pixels;
}
double UserControl::ToPixelsX(double units) const noexcept {
    switch (scaleMode_) {
    case ScaleModeKind::Twips:
        return units / kTwipsPerPixel;
    case ScaleModeKind::Himetric:
        return units / kHimetricPerPixel;
    case ScaleModeKind::Pixels:
        break;
    }
    return units;
}
double UserControl::ToPixelsY(double units) const noexcept {
    return ToPixelsX(units);
}
int UserControl::ToPixel(double units) const noexcept {
    // Under the default rounding mode halves go to the even pixel: 37.5 twips are 2.5 pixels and
    // give 2.
    double p = std::nearbyint(ToPixelsX(units));
    // Written as a negated comparison because every comparison with NaN is false. Converting NaN
    // or an out-of-range double to int would be undefined behaviour.
    if (!(p > -1e9)) return -1000000000; // NaN and huge values stay far off the surface
    if (p > 1e9) return 1000000000;
    return static_cast<int>(p);
}

// Measures inside the border: a window 100 pixels wide with a 2-pixel border has 96 left, or 1440
// twips, while Width() reports the whole 1500.
double UserControl::ScaleWidth() const noexcept {
    gdi::RECT r = window_->ClientRect();
    return FromPixels(r.right - r.left);
}
double UserControl::ScaleHeight() const noexcept {
    gdi::RECT r = window_->ClientRect();
    return FromPixels(r.bottom - r.top);
}
std::int32_t UserControl::Width() const noexcept {
    return static_cast<std::int32_t>(std::lround(window_->TwipsWidth()));
}
std::int32_t UserControl::Height() const noexcept {
    return static_cast<std::int32_t>(std::lround(window_->TwipsHeight()));
}

gdi::HDC UserControl::MeasuringDC() const {
    // Created on first use and kept until the destructor. A context of its own lets text be
    // measured before the surface has one, and leaves the surface's selections alone. The font is
    // selected on each call because it may have changed in between.
    if (!measureDC_) measureDC_ = gdi::CreateCompatibleDC(gdi::HDC{});
    gdi::SelectObject(measureDC_, font_->Handle());
    return measureDC_;
}

double UserControl::TextWidth(std::string_view text) {
    gdi::HDC dc = MeasuringDC();
    int widest = 0;
    std::size_t start = 0;
    // The test is <= so that empty text and a trailing line break still yield a final empty line.
    // After the last line, start becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Drops the carriage return of a CR LF pair, so "ab\r\ncd" is measured as "ab" and "cd"
        // and the wider one counts.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        gdi::SIZE size{};
        gdi::GetTextExtentPoint32A(dc, line.data(), static_cast<int>(line.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
        start = end + 1;
    }
    return FromPixels(widest);
}

double UserControl::TextHeight(std::string_view text) {
    gdi::TEXTMETRICA tm{};
    gdi::GetTextMetricsA(MeasuringDC(), &tm);
    // Each line feed adds a line, and empty text counts as one: at a font height of 13 pixels,
    // "a\nb" gives 26 pixels, or 390 twips.
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    return FromPixels(static_cast<double>(tm.tmHeight) * static_cast<double>(lines));
}

gdi::COLORREF UserControl::Resolve(std::int64_t color) const noexcept {
    // The parameter is 64 bits wide so that system colours such as 0x80000005 stay positive and
    // cannot be mistaken for -1, the mark for ForeColor.
    std::uint32_t c = color < 0 ? foreColor_ : static_cast<std::uint32_t>(color);
    return gdi::ResolveColor(c);
}

void UserControl::Cls() {
    gdi::HDC dc = hDC();
    if (!dc) return;
    gdi::RECT r = window_->ClientRect();
    // FillBox includes both corners, hence the -1: a client area 100 pixels wide is filled from 0
    // to 99.
    gdi::FillBox(dc, 0, 0, r.right - r.left - 1, r.bottom - r.top - 1, Resolve(backColor_));
    PaintBorder();
}

void UserControl::Line(double x1, double y1, double x2, double y2, std::int64_t color) {
    gdi::HDC dc = hDC();
    if (!dc) return;
    gdi::DrawLine(dc, ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2), Resolve(color));
}

// Each corner is rounded to a pixel on its own and both are included, so in twips a box from 0 to
// 300 covers pixels 0 to 20, which is 21 and not 20.
void UserControl::Box(double x1, double y1, double x2, double y2, std::int64_t color, bool filled) {
    gdi::HDC dc = hDC();
    if (!dc) return;
    if (filled)
        gdi::FillBox(dc, ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2), Resolve(color));
    else
        gdi::DrawBox(dc, ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2), Resolve(color));
}

void UserControl::Refresh() {
    window_->Invalidate();
    // A window not yet created is only marked invalid; there is nothing to update at once.
    if (window_->IsCreated()) ui::UpdateWindows();
}

float UserControl::HimetricToPixels(std::int32_t himetric) noexcept {
    return gdi::HimetricToPixels(himetric);
}
std::int32_t UserControl::PixelsToHimetric(int pixels) noexcept {
    return gdi::PixelsToHimetric(pixels);
}

void UserControl::setAccessKeys(std::string keys) {
    accessKeys_ = std::move(keys);
}
bool UserControl::HasAccessKey(int character) const noexcept {
    // Only a to z are folded, so 'q' matches 'Q' while other characters must be equal.
    auto upper = [](int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
    for (char k : accessKeys_)
        if (upper(static_cast<unsigned char>(k)) == upper(character)) return true;
    return false;
}

UserControl* HostOf(com::Dispatchable& object) {
    // The cast is unchecked: an object that answers this id must hand out a pointer to its
    // UserControl itself, not to some other type.
    return static_cast<UserControl*>(object.QueryInterface(IID_UserControlHost));
}

} // namespace tavelo::platform::control
