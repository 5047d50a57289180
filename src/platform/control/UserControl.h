#pragma once
// The host object of a control: what a control HAS (not is) to live on a container's form.
// It owns the control's surface window, delivers the container's notifications to the
// control's UserControlEvents in the documented order (Initialize; InitProperties or
// ReadProperties; Resize; Show; …; Terminate), and offers the services and the drawing
// surface the control calls: UserControl.PropertyChanged("Value"), UserControl.RaiseEvent(
// "KeyDown", KeyCode, Shift), UserControl.Ambient().Font(), UserControl.TextWidth("_").
//
// Units: the control's own scale mode (twips, the default, or pixels) for ScaleWidth,
// ScaleHeight, TextWidth, TextHeight, Line and Box; the container's units (twips or pixels)
// for the extender's Left/Top/Width/Height; twips for Width and Height. Colours are OLE
// colours, resolved when drawn. Drawing stays on the retained surface until cleared (Cls) or
// drawn over; with AutoRedraw off the surface is cleared and the control's Paint
// notification runs whenever the window needs repainting. A host without a site (no container)
// still works: PropertyChanged goes nowhere, Ambient gives the defaults, RaiseEvent reaches any
// sinks connected directly.
#include "platform/automation/OleColor.h"
#include "platform/automation/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/persist/PropertyBag.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::control {

using automation::OLE_COLOR;
using automation::Variant;
using persist::PropertyBag;

// Private interface id under which a control's object hands out its UserControl
// (Dispatchable::QueryInterface); the container uses it to drive the notifications.
inline constexpr com::IID IID_UserControlHost =
    com::Guid::FromString("{6B1E58A2-3C0D-4E7F-9A15-2D4C8B7E9F01}");

// Mouse buttons and shift masks as the notifications carry them.
inline constexpr std::int16_t vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4;
inline constexpr std::int16_t vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4;

// The notifications a control implements (all optional). Key and mouse notifications are
// those of the control's own surface (constituent controls notify their owner directly).
class UserControlEvents {
  public:
    virtual ~UserControlEvents() = default;
    virtual void Initialize() {}
    virtual void InitProperties() {}
    virtual void ReadProperties(PropertyBag& bag) { (void)bag; }
    virtual void WriteProperties(PropertyBag& bag) { (void)bag; }
    virtual void Resize() {}
    virtual void Show() {}
    virtual void Hide() {}
    virtual void Paint() {}
    virtual void Terminate() {}
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    virtual void EnterFocus() {}
    virtual void ExitFocus() {}
    virtual void AccessKeyPress(std::int16_t keyAscii) { (void)keyAscii; }
    virtual void AmbientChanged(std::string_view propertyName) { (void)propertyName; }
    virtual void Click() {}
    virtual void DblClick() {}
    virtual void KeyDown(std::int16_t& keyCode, std::int16_t shift) { (void)keyCode, (void)shift; }
    virtual void KeyPress(std::int16_t& keyAscii) { (void)keyAscii; }
    virtual void KeyUp(std::int16_t& keyCode, std::int16_t shift) { (void)keyCode, (void)shift; }
    virtual void MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void MouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
};

// The ambient properties a container offers its controls.
struct AmbientValues {
    std::shared_ptr<gdi::StdFont> font = std::make_shared<gdi::StdFont>();
    bool displayAsDefault = false;
    bool userMode = true; // false in design mode
    OLE_COLOR backColor = 0x8000000Fu;
    OLE_COLOR foreColor = 0x80000012u;
    std::string displayName;
    std::int32_t localeId = 0x409;
    std::string scaleUnits = "Twip";
};

// The extender: the container's own properties of a sited control (container units).
struct ExtenderValues {
    std::string name;
    std::optional<std::int32_t> index; // element of a control array (0 to 32767)
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    std::int32_t tabIndex = 0;
    bool tabStop = true;
};

// What a UserControl asks its container for (implemented by the container's site).
class ControlSite {
  public:
    virtual ~ControlSite() = default;
    virtual void OnPropertyChanged(std::string_view persistedName) = 0;
    virtual const AmbientValues& Ambient() const = 0;
    virtual ExtenderValues& Extender() = 0;
    virtual void OnExtenderChanged() = 0; // Left/Top/Width/Height/Visible set by the control
    // The control's surface gained or lost the keyboard focus (after the control heard it).
    virtual void OnFocusChanged() {}
};

// The ambient properties as the control reads them.
class Ambient {
  public:
    explicit Ambient(const AmbientValues& values) : v_(&values) {}
    // A copy of the container's font, so the control can keep and change it freely.
    std::shared_ptr<gdi::StdFont> Font() const { return std::make_shared<gdi::StdFont>(*v_->font); }
    bool DisplayAsDefault() const noexcept { return v_->displayAsDefault; }
    bool UserMode() const noexcept { return v_->userMode; }
    OLE_COLOR BackColor() const noexcept { return v_->backColor; }
    OLE_COLOR ForeColor() const noexcept { return v_->foreColor; }
    const std::string& DisplayName() const noexcept { return v_->displayName; }
    std::int32_t LocaleID() const noexcept { return v_->localeId; }
    // Any ambient property by name (Empty for an unknown name).
    Variant Get(std::string_view name) const;

  private:
    const AmbientValues* v_;
};

class UserControl;
class ControlWindow;

// The extender as the control reads and writes it (Width and Height in container units).
class Extender {
  public:
    explicit Extender(UserControl& host) : host_(&host) {}
    const std::string& Name() const;
    std::int32_t Left() const;
    std::int32_t Top() const;
    std::int32_t Width() const;
    std::int32_t Height() const;
    bool Visible() const;
    std::int32_t TabIndex() const;
    bool TabStop() const;
    void setWidth(std::int32_t width);
    void setHeight(std::int32_t height);
    void setVisible(bool visible);
    // Any extender property by name (Empty for an unknown name).
    Variant Get(std::string_view name) const;

  private:
    UserControl* host_;
};

enum class ScaleModeKind : std::int16_t { Twips = 1, Pixels = 3, Himetric = 8 };

class UserControl {
  public:
    // `events` is the control (outlives its host); `eventInterface` the control's event
    // interface, or nullptr for a control without events.
    UserControl(UserControlEvents& events, const com::InterfaceInfo* eventInterface);
    ~UserControl();
    UserControl(const UserControl&) = delete;
    UserControl& operator=(const UserControl&) = delete;

    // ---- the container's side -------------------------------------------------------------
    void SetSite(ControlSite* site) noexcept { site_ = site; }
    ControlSite* Site() const noexcept { return site_; }
    // The control's surface window (a child of the container's form once sited).
    ui::Control& Window() noexcept;
    std::shared_ptr<ui::Control> WindowPtr() const noexcept;
    com::ConnectionPointContainer& ConnectionPoints() noexcept { return points_; }
    com::ConnectionPoint* Events() noexcept { return events_; }

    // Lifecycle, in the order a container drives it. Initialize runs once, before any
    // other if it has not yet; Terminate runs once, and only after Initialize. A host never
    // calls Terminate from its destructor (the control is half gone by then): the container,
    // or whoever owns a control outside one, runs it before letting go.
    void RunInitialize();
    void RunInitProperties();
    void RunReadProperties(PropertyBag& bag);
    void RunWriteProperties(PropertyBag& bag);
    void RunShow();
    void RunHide();
    void RunTerminate();
    bool IsTerminated() const noexcept { return terminated_; }
    // The container moved or sized the control (container units): sets the window and, when
    // the size changed, delivers Resize.
    void Place(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    // The container's ambient property changed: AmbientChanged(name).
    void NotifyAmbientChanged(std::string_view name);
    void NotifyGotFocus();
    void NotifyLostFocus();
    // The container routes the access key of this control here: AccessKeyPress.
    void NotifyAccessKey(std::int16_t keyAscii);

    // ---- services ---------------------------------------------------------------------------
    void PropertyChanged(std::string_view persistedName);
    // Raises an event of the control's event interface to every connected sink. The
    // arguments go by reference: each is read back after the sinks ran.
    template <class... A> void RaiseEvent(std::string_view name, A&... args) {
        std::array<Variant, sizeof...(A)> values{com::detail::ToVariant(args)...};
        RaiseEventArgs(name, values);
        std::size_t i = 0;
        ((args = com::detail::FromVariant<std::remove_cvref_t<A>>(values[i++])), ...);
    }
    void RaiseEventArgs(std::string_view name, std::span<Variant> args);
    control::Ambient Ambient() const;
    control::Extender Extender() { return control::Extender(*this); }
    static void DoEvents();

    // ---- the surface --------------------------------------------------------------------------
    OLE_COLOR BackColor() const noexcept { return backColor_; }
    void setBackColor(OLE_COLOR color);
    OLE_COLOR ForeColor() const noexcept { return foreColor_; }
    void setForeColor(OLE_COLOR color);
    bool Enabled() const noexcept { return enabled_; }
    void setEnabled(bool enabled);
    // The surface's font object (shared: changes to it are seen by the surface).
    std::shared_ptr<gdi::StdFont> Font() const noexcept { return font_; }
    void setFont(std::shared_ptr<gdi::StdFont> font); // null is ignored
    std::int16_t Appearance() const noexcept { return appearance_; }
    // 0 flat, 1 3D; setting it resets BackColor to the appearance's default (flat: window
    // background 0x80000005, 3D: button face 0x8000000F) and redraws the border.
    void setAppearance(std::int16_t appearance);
    std::int16_t BorderStyle() const noexcept { return borderStyle_; }
    // 0 none, 1 fixed single; a change resizes the client area and delivers Resize.
    void setBorderStyle(std::int16_t style);
    // Text drawn through hDC leaves its background alone while this is set (the default).
    bool FontTransparent() const noexcept { return fontTransparent_; }
    void setFontTransparent(bool on);
    ui::HWND hWnd() const noexcept;
    // The surface's drawing context. It carries the surface's font, ForeColor as the text
    // colour, BackColor as the text background and FontTransparent as the background
    // mode, and keeps following them when they change.
    gdi::HDC hDC();
    // With AutoRedraw on, drawing stays on the surface and Paint runs only once, when the
    // window is made (its new surface is blank), so the control can draw its image there.
    bool AutoRedraw() const noexcept { return autoRedraw_; }
    void setAutoRedraw(bool on) noexcept { autoRedraw_ = on; }
    // The surface's colours as pixels (system colours resolved).
    gdi::COLORREF BackPixel() const noexcept { return Resolve(backColor_); }

    ScaleModeKind ScaleMode() const noexcept { return scaleMode_; }
    void setScaleMode(ScaleModeKind mode) noexcept { scaleMode_ = mode; }
    // The client area in the scale mode (twips: pixels * 15).
    double ScaleWidth() const noexcept;
    double ScaleHeight() const noexcept;
    // The control's size in twips, whatever units its container uses.
    std::int32_t Width() const noexcept;
    std::int32_t Height() const noexcept;

    // The size a new control of this class is given when placed without one (twips), or
    // none: the container's own default then applies.
    struct DesignSize {
        std::int32_t width = 0, height = 0;
    };
    std::optional<DesignSize> DefaultSize() const noexcept { return defaultSize_; }
    void setDefaultSize(std::int32_t width, std::int32_t height) noexcept {
        defaultSize_ = DesignSize{width, height};
    }
    // Whether the control can be its form's default or cancel button: it then answers
    // Enter itself while focused, is displayed as default while it has the focus, and
    // hears Enter (13) or Escape (27) through AccessKeyPress when the form hands it them.
    bool DefaultCancel() const noexcept { return defaultCancel_; }
    void setDefaultCancel(bool on) noexcept { defaultCancel_ = on; }
    // Text measured in the surface's font, in the scale mode; TextHeight of any text is
    // the font's line height.
    double TextWidth(std::string_view text);
    double TextHeight(std::string_view text = "");
    // Clears the surface to BackColor.
    void Cls();
    // A line from (x1, y1) to (x2, y2), the end point left out; colour -1 = ForeColor.
    void Line(double x1, double y1, double x2, double y2, std::int64_t color = -1);
    // A box outline (filled: the whole box) with both corners included.
    void Box(double x1, double y1, double x2, double y2, std::int64_t color = -1,
             bool filled = false);
    // Repaints now: Paint (AutoRedraw off) and recomposition.
    void Refresh();

    // Unit conversions between the scale mode, pixels and HIMETRIC.
    double ToPixelsX(double units) const noexcept;
    double ToPixelsY(double units) const noexcept;
    double FromPixels(double pixels) const noexcept;
    static float HimetricToPixels(std::int32_t himetric) noexcept;
    static std::int32_t PixelsToHimetric(int pixels) noexcept;

    // Access keys: the characters (any case) that, with Alt, reach AccessKeyPress.
    const std::string& AccessKeys() const noexcept { return accessKeys_; }
    void setAccessKeys(std::string keys);
    bool HasAccessKey(int character) const noexcept;

    // Stored only: the surface keeps them for the control to report.
    std::shared_ptr<gdi::StdPicture> MouseIcon() const noexcept { return mouseIcon_; }
    void setMouseIcon(std::shared_ptr<gdi::StdPicture> icon) { mouseIcon_ = std::move(icon); }
    std::int16_t MousePointer() const noexcept { return mousePointer_; }
    void setMousePointer(std::int16_t pointer) noexcept { mousePointer_ = pointer; }
    std::int16_t OLEDropMode() const noexcept { return oleDropMode_; }
    void setOLEDropMode(std::int16_t mode) noexcept { oleDropMode_ = mode; }
    bool RightToLeft() const noexcept { return rightToLeft_; }
    void setRightToLeft(bool on) noexcept { rightToLeft_ = on; }

    // The names of the control's property pages, in the order the container shows them
    // (a page class name, or "StandardColor", "StandardFont", "StandardPicture").
    const std::vector<std::string>& PropertyPages() const noexcept { return propertyPages_; }
    void setPropertyPages(std::vector<std::string> pages) { propertyPages_ = std::move(pages); }

    // Constituent controls: children of the surface, owned by it.
    template <class T, class... Args> T& Add(Args&&... args) {
        return Window().template Add<T>(std::forward<Args>(args)...);
    }

    // The notification target (the window routes input here).
    UserControlEvents& Notifications() noexcept { return *events_target_; }
    std::int16_t LastAccessKey() const noexcept { return lastAccessKey_; }

  private:
    friend class Extender;
    friend class ControlWindow;
    int BorderPixels() const noexcept;
    void FontChanged();
    void ApplyContextState(gdi::HDC dc) const;
    void RefreshContextState();
    void BorderChanged();
    void PaintBorder();
    gdi::HDC MeasuringDC() const;
    gdi::COLORREF Resolve(std::int64_t color) const noexcept;
    int ToPixel(double units) const noexcept;

    UserControlEvents* events_target_;
    ControlSite* site_ = nullptr;
    std::shared_ptr<ControlWindow> window_;
    com::ConnectionPointContainer points_;
    com::ConnectionPoint* events_ = nullptr;
    ExtenderValues ownExtender_; // used while not sited

    OLE_COLOR backColor_ = 0x8000000Fu;
    OLE_COLOR foreColor_ = 0x80000012u;
    bool enabled_ = true;
    std::shared_ptr<gdi::StdFont> font_;
    int fontToken_ = 0;
    std::int16_t appearance_ = 1;
    std::int16_t borderStyle_ = 0;
    bool autoRedraw_ = false;
    bool fontTransparent_ = true;
    gdi::HDC configuredDC_; // the window context last given the surface's state
    ScaleModeKind scaleMode_ = ScaleModeKind::Twips;
    std::string accessKeys_;
    std::shared_ptr<gdi::StdPicture> mouseIcon_;
    std::int16_t mousePointer_ = 0;
    std::int16_t oleDropMode_ = 0;
    bool rightToLeft_ = false;
    std::vector<std::string> propertyPages_;
    std::int16_t lastAccessKey_ = 0;
    std::optional<DesignSize> defaultSize_;
    bool defaultCancel_ = false;

    mutable gdi::HDC measureDC_;
    bool initialized_ = false, placed_ = false, terminated_ = false;
};

// The UserControl of a dispatchable control object, or nullptr when it has none.
UserControl* HostOf(com::Dispatchable& object);

} // namespace tavelo::platform::control
