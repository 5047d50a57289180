// The ProgressBox as a control of the library: creation on its host object with its timer,
// the binding of its members to the type library, the container properties that live on the
// host object, the events it passes on, and persistence.
#include "progressbox/ProgressBox.h"

#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"
#include "frame/modControls.h"
#include "gfx/clsGFX_2D.h"
#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"
#include "platform/control/PropertyPage.h"
#include "platform/ui/Timer.h"

#include <array>

namespace tavelo::progressbox {

namespace com = platform::com;
namespace control = platform::control;
namespace gdi = platform::gdi;
namespace persist = platform::persist;
using platform::automation::RuntimeError;
using platform::automation::Variant;

namespace {

// These two values serve a fresh control in Create, the fallback in ReadProperties and the default
// in WriteProperties. The three places have to agree, so that a bag without the entry gives back
// what saving treated as the default.
constexpr std::int16_t DefaultAppearance = 1;
constexpr std::int16_t DefaultBorderStyle = 0;

// The initialiser is run for its side effect, handing the library a factory for this class during
// static initialisation; the bool only gives that call a place to happen.
const bool registered = frame::RegisterClassFactory(frame::CLSID_ProgressBox, [] {
    return std::static_pointer_cast<com::Dispatchable>(ProgressBox::Create());
});

// The library's own pages first, named by their registrations, then the standard ones.
std::vector<std::string> PropertyPageNames() {
    std::vector<std::string> pages;
    // The control and each page it lists must already be registered when this runs, because the
    // results of both lookups are used directly.
    for (const com::CLSID& page :
         frame::FindClassRegistration(frame::CLSID_ProgressBox)->propertyPages)
        pages.emplace_back(frame::FindClassRegistration(page)->className);
    for (std::string_view standard :
         {control::StandardColorPage, control::StandardFontPage, control::StandardPicturePage})
        pages.emplace_back(standard);
    return pages;
}

// A stored value converted to the type of its property; a value of the wrong kind is an
// error that names the property.
class StoredProperties {
  public:
    explicit StoredProperties(const persist::PropertyBag& bag) : bag_(bag) {}

    // The result type follows from convert, so the same code serves numbers, fonts and pictures.
    // Fetching and converting both sit inside the try, so a RuntimeError from either one gains the
    // property's name; other exceptions pass through unchanged.
    template <class F> auto Read(const char* name, const Variant& def, F convert) const {
        try {
            return convert(bag_.ReadProperty(name, def));
        } catch (const RuntimeError& e) {
            throw Named(name, e);
        }
    }
    // Keeps the error number, so code that tests it sees the same error, and only extends the
    // text: "Type mismatch" on Value becomes: ProgressBox property "Value": Type mismatch. It is
    // static because ReadProperties also needs it for a failure that arises outside Read.
    static RuntimeError Named(const char* name, const RuntimeError& e) {
        return RuntimeError(e.number(),
                            std::string("ProgressBox property \"") + name + "\": " + e.what());
    }
    double Double(const char* name, double def) const {
        return Read(name, Variant(def), [](const Variant& v) { return v.ToDouble(); });
    }
    std::int32_t Long(const char* name, std::int32_t def) const {
        return Read(name, Variant(def), [](const Variant& v) { return v.ToLong(); });
    }
    std::int16_t Integer(const char* name, std::int16_t def) const {
        return Read(name, Variant(def), [](const Variant& v) { return v.ToInteger(); });
    }
    bool Boolean(const char* name, bool def) const {
        return Read(name, Variant(def), [](const Variant& v) { return v.ToBoolean(); });
    }
    std::string String(const char* name) const {
        return Read(name, Variant(""), [](const Variant& v) { return v.ToString(); });
    }
    // Colours are stored as signed 32-bit numbers. The button face colour 0x8000000F is stored as
    // -2147483633, and the cast back to OLE_COLOR restores the same bits.
    OLE_COLOR Color(const char* name, OLE_COLOR def) const {
        return Read(name, Variant(static_cast<std::int32_t>(def)), [](const Variant& v) {
            return static_cast<OLE_COLOR>(com::CoerceTo(v, com::TypeRef::OleColor()).ToLong());
        });
    }

  private:
    // Only a reference, so the bag must outlive this object; ReadProperties keeps it as a local
    // for the length of one load.
    const persist::PropertyBag& bag_;
};

// The counterpart of StoredProperties::Color: value and default take the same signed form when
// saved.
Variant ColorVariant(OLE_COLOR c) {
    return Variant(static_cast<std::int32_t>(c));
}

} // namespace

// Leaves userControl_ and tmrTimes_ null until Create fills them in, while most members use
// userControl_ without a test. The constructor is public because make_shared has to reach it; the
// private tag type steers callers to Create.
ProgressBox::ProgressBox(PrivateTag) {}

ProgressBox::~ProgressBox() {
    // The timer lies on the surface the host object owns; its tick must not outlive us.
    if (tmrTimes_) tmrTimes_->OnTimer = nullptr;
    // Done by hand while the other members still exist, because the host was built with this
    // object as its listener. The timer goes with it, so tmrTimes_ must not be used after this
    // line.
    userControl_.reset();
}

std::shared_ptr<ProgressBox> ProgressBox::Create() {
    (void)registered;
    // The shared_ptr has to exist before the timer is wired up: weak_from_this yields an empty
    // pointer until one owns the object, so this work could not move into the constructor.
    auto bar = std::make_shared<ProgressBox>(PrivateTag{});
    const com::CoClassInfo& cls = frame::ClassInfo("ProgressBox");
    bar->userControl_ = std::make_unique<control::UserControl>(*bar, cls.DefaultSource());
    control::UserControl& uc = *bar->userControl_;
    uc.setScaleMode(control::ScaleModeKind::Pixels);
    // What is drawn on the surface stays there until the next redraw.
    uc.setAutoRedraw(true);
    // Appearance comes before the background colour, since the host resets that colour whenever
    // the appearance is set.
    uc.setAppearance(DefaultAppearance);
    uc.setBackColor(DefaultBackColor);
    uc.setForeColor(DefaultForeColor);
    uc.setBorderStyle(DefaultBorderStyle);
    uc.setPropertyPages(PropertyPageNames());

    platform::ui::Timer& timer = uc.Add<platform::ui::Timer>();
    timer.setName("tmrTimes");
    // Disabled until timing starts, so a bar that is merely placed on a form raises no
    // TimerChange. The default interval of 250 ms then gives about four ticks a second.
    timer.setEnabled(false);
    timer.setInterval(DefaultTimerInterval);
    // The tick keeps the control alive: a TimerChange handler may remove it from its form.
    timer.OnTimer = [weak = bar->weak_from_this()] {
        // Once the last owner is gone lock returns nothing and the tick is dropped. A strong
        // pointer in the closure would form a cycle: the bar owns the host, the host owns the
        // timer, and the timer owns the closure.
        if (auto keep = weak.lock()) static_cast<ProgressBox&>(*keep).tmrTimes_Timer();
    };
    bar->tmrTimes_ = &timer;

    // DrawGradient reads these translated copies, not the OLE colours, so whoever changes
    // m_StartColor or m_FinishColor must renew them too. Nothing is drawn yet, because
    // m_PropertiesLoaded is still false.
    bar->m_StartRGB = frame::modControls::TranslateOleColor(bar->m_StartColor);
    bar->m_FinishRGB = frame::modControls::TranslateOleColor(bar->m_FinishColor);
    return bar;
}

const com::DispatchBinding<ProgressBox>& ProgressBox::Binding() {
    using Self = ProgressBox;
    // Built on the first call and shared by all instances. hWnd is bound through Get alone, which
    // makes it read-only to callers.
    static const auto binding = com::DispatchBinding<Self>(frame::ClassInfo("ProgressBox"))
                                    .Property(TAVELO_PROPERTY(BackColor))
                                    .Property(TAVELO_PROPERTY(ForeColor))
                                    .Property(TAVELO_PROPERTY(Enabled))
                                    .Property(TAVELO_PROPERTY(Font))
                                    .Property(TAVELO_PROPERTY(BorderStyle))
                                    .Property(TAVELO_PROPERTY(Appearance))
                                    .Get(TAVELO_GET(hWnd))
                                    .Property(TAVELO_PROPERTY(MouseIcon))
                                    .Property(TAVELO_PROPERTY(MousePointer))
                                    .Property(TAVELO_PROPERTY(StartColor))
                                    .Property(TAVELO_PROPERTY(FinishColor))
                                    .Property(TAVELO_PROPERTY(Value))
                                    .Property(TAVELO_PROPERTY(Text))
                                    .Property(TAVELO_PROPERTY(ShowPercentual))
                                    .Property(TAVELO_PROPERTY(Alignment))
                                    .Property(TAVELO_PROPERTY(MinValue))
                                    .Property(TAVELO_PROPERTY(MaxValue))
                                    .Property(TAVELO_PROPERTY(Percentual))
                                    .Property(TAVELO_PROPERTY(GradientStyle))
                                    .Property(TAVELO_PROPERTY(PivotColor))
                                    .Property(TAVELO_PROPERTY(TimerChangedInterval))
                                    .Complete();
    return binding;
}

void* ProgressBox::QueryInterface(const com::IID& iid) {
    // The host is a separate object owned by this one, so the pointer handed out is good only
    // while the bar lives. Before Create has made the host, the request falls through to the base
    // class.
    if (iid == control::IID_UserControlHost && userControl_) return userControl_.get();
    return Dispatchable::QueryInterface(iid);
}

com::ConnectionPointContainer* ProgressBox::ConnectionPoints() {
    return userControl_ ? &userControl_->ConnectionPoints() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Container properties

OLE_COLOR ProgressBox::BackColor() const {
    return userControl_->BackColor();
}
void ProgressBox::setBackColor(OLE_COLOR c) {
    // The redrawing setters share this order: the host stores the value first because painting
    // reads it back from there, then the bar is redrawn, and the change is reported last, when the
    // picture already matches.
    userControl_->setBackColor(c);
    RedrawBar();
    userControl_->PropertyChanged("BackColor");
}

OLE_COLOR ProgressBox::ForeColor() const {
    return userControl_->ForeColor();
}
void ProgressBox::setForeColor(OLE_COLOR c) {
    userControl_->setForeColor(c);
    RedrawBar();
    userControl_->PropertyChanged("ForeColor");
}

bool ProgressBox::Enabled() const {
    return userControl_->Enabled();
}
void ProgressBox::setEnabled(bool b) {
    // No redraw here, because painting does not depend on the enabled state.
    userControl_->setEnabled(b);
    userControl_->PropertyChanged("Enabled");
}

std::shared_ptr<gdi::StdFont> ProgressBox::Font() const {
    return userControl_->Font();
}
void ProgressBox::setFont(std::shared_ptr<gdi::StdFont> font) {
    if (!font) return; // Nothing is no font
    userControl_->setFont(std::move(font));
    RedrawBar();
    userControl_->PropertyChanged("Font");
}

std::int32_t ProgressBox::BorderStyle() const {
    return userControl_->BorderStyle();
}
void ProgressBox::setBorderStyle(std::int32_t s) {
    // A border takes its room from the client area, which PaintBar measures again on every redraw.
    userControl_->setBorderStyle(static_cast<std::int16_t>(s));
    RedrawBar();
    userControl_->PropertyChanged("BorderStyle");
}

std::int32_t ProgressBox::Appearance() const {
    return userControl_->Appearance();
}
void ProgressBox::setAppearance(std::int32_t a) {
    // The host object resets the background colour with the appearance; keep the user's.
    const OLE_COLOR back = userControl_->BackColor();
    userControl_->setAppearance(static_cast<std::int16_t>(a));
    userControl_->setBackColor(back);
    RedrawBar();
    userControl_->PropertyChanged("Appearance");
}

std::int32_t ProgressBox::hWnd() const {
    return static_cast<std::int32_t>(userControl_->hWnd().value);
}

std::shared_ptr<gdi::StdPicture> ProgressBox::MouseIcon() const {
    return userControl_->MouseIcon();
}
void ProgressBox::setMouseIcon(std::shared_ptr<gdi::StdPicture> icon) {
    // Unlike setFont, this passes an empty pointer on; ReadProperties relies on that when no icon
    // is stored.
    userControl_->setMouseIcon(std::move(icon));
    userControl_->PropertyChanged("MouseIcon");
}

std::int16_t ProgressBox::MousePointer() const {
    return userControl_->MousePointer();
}
void ProgressBox::setMousePointer(std::int16_t pointer) {
    userControl_->setMousePointer(pointer);
    userControl_->PropertyChanged("MousePointer");
}

// ---------------------------------------------------------------------------------------
// Events passed on from the container

void ProgressBox::RaiseEvent(const char* name, std::span<Variant> args) {
    // A handler may remove the control from its form; it ends once the event is over.
    auto keep = weak_from_this().lock();
    // The span refers to an array in the calling method's frame, so the arguments are valid only
    // until this call returns.
    userControl_->RaiseEventArgs(name, args);
}

void ProgressBox::Click() {
    RaiseEvent("Click", {});
}
void ProgressBox::DblClick() {
    RaiseEvent("DblClick", {});
}

void ProgressBox::KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    std::array<Variant, 2> args{Variant(keyCode), Variant(shift)};
    RaiseEvent("KeyDown", args);
}
void ProgressBox::KeyPress(std::int16_t& keyAscii) {
    std::array<Variant, 1> args{Variant(keyAscii)};
    RaiseEvent("KeyPress", args);
}
void ProgressBox::KeyUp(std::int16_t& keyCode, std::int16_t shift) {
    std::array<Variant, 2> args{Variant(keyCode), Variant(shift)};
    RaiseEvent("KeyUp", args);
}

namespace {
// The order matches the parameters of the three mouse events. The coordinates are in pixels,
// because Create puts the host in pixel mode.
std::array<Variant, 4> MouseArgs(std::int16_t button, std::int16_t shift, float x, float y) {
    return {Variant(button), Variant(shift), Variant(x), Variant(y)};
}
} // namespace

void ProgressBox::MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    auto args = MouseArgs(button, shift, x, y);
    RaiseEvent("MouseDown", args);
}
void ProgressBox::MouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
    auto args = MouseArgs(button, shift, x, y);
    RaiseEvent("MouseMove", args);
}
void ProgressBox::MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
    auto args = MouseArgs(button, shift, x, y);
    RaiseEvent("MouseUp", args);
}

void ProgressBox::Resize() {
    // A resize that arrives before the properties are in place is ignored, as it would draw with
    // values about to be replaced.
    if (m_PropertiesLoaded) RedrawBar();
}

// ---------------------------------------------------------------------------------------
// Persistence

void ProgressBox::InitProperties() {
    // A new control starts with its container's font; the other host properties keep what Create
    // gave them.
    userControl_->setFont(userControl_->Ambient().Font());
    m_StartColor = m_FinishColor = m_PivotColor = DefaultGradientColor;
    m_StartRGB = m_FinishRGB = frame::modControls::TranslateOleColor(DefaultGradientColor);
    m_GradientStyle = 0;
    m_Percentual = 0;
    m_Value = 0;
    m_Text.clear();
    m_ShowPercentual = true;
    m_Alignment = 1;
    m_MinValue = 0;
    m_MaxValue = 100;
    // The first resize draws.
    m_PropertiesLoaded = true;
}

// Values are applied one by one, so an entry of the wrong kind leaves the earlier ones in place
// and ends the load by exception. On a first load m_PropertiesLoaded then stays false and the bar
// is not painted.
void ProgressBox::ReadProperties(persist::PropertyBag& bag) {
    control::UserControl& uc = *userControl_;
    const StoredProperties stored(bag);
    uc.setEnabled(stored.Boolean("Enabled", true));
    std::shared_ptr<gdi::StdFont> font =
        stored.Read("Font", com::FontVariant(uc.Ambient().Font()),
                    [](const Variant& v) { return com::FontOf(v); });
    // The ambient font is the fallback twice: above for a missing entry, here for an entry that
    // converts to no font.
    uc.setFont(font ? font : uc.Ambient().Font());
    uc.setBorderStyle(stored.Integer("BorderStyle", DefaultBorderStyle));
    // Must precede the background colour: in the reverse order, the stored colour would be lost to
    // the host's reset.
    uc.setAppearance(stored.Integer("Appearance", DefaultAppearance));
    uc.setBackColor(stored.Color("BackColor", DefaultBackColor));
    setMouseIcon(stored.Read("MouseIcon", com::PictureVariant(nullptr),
                             [](const Variant& v) { return com::PictureOf(v); }));
    uc.setMousePointer(stored.Integer("MousePointer", 0));
    m_StartColor = stored.Color("StartColor", DefaultGradientColor);
    m_StartRGB = frame::modControls::TranslateOleColor(m_StartColor);
    m_FinishColor = stored.Color("FinishColor", DefaultGradientColor);
    m_FinishRGB = frame::modControls::TranslateOleColor(m_FinishColor);
    m_Text = stored.String("Text");
    m_ShowPercentual = stored.Boolean("ShowPercentual", true);
    // The number goes into the DrawTextEx flags as it is. There 1 is DT_CENTER, so the default
    // centres the caption.
    m_Alignment = stored.Long("Alignment", 1);
    // The stored numbers are taken as they are; drawing and timing cope with a broken range.
    m_MinValue = stored.Double("MinValue", 0);
    m_MaxValue = stored.Double("MaxValue", 100);
    // Assigned to the field and not through setValue, since setting the value back to the minimum
    // is what starts the timing.
    m_Value = stored.Double("Value", 0);
    // Not recomputed from the value: the bar's length follows m_Value and the caption
    // m_Percentual. On a range of 0 to 100, a stored Value of 50 with a Percentual of 20 draws
    // half a bar labelled 20%.
    m_Percentual = stored.Double("Percentual", 0);
    m_GradientStyle = stored.Long("GradientStyle", 0);
    // Needs no translated copy, because DrawGradient translates the pivot colour at each redraw.
    m_PivotColor = stored.Color("PivotColor", DefaultGradientColor);
    uc.setForeColor(stored.Color("ForeColor", DefaultForeColor));
    const std::int32_t interval = stored.Long("TimerChangedInterval", DefaultTimerInterval);
    // The number has already been read and converted; this catches the timer refusing it, and
    // names the property just as Read does.
    try {
        tmrTimes_->setInterval(interval);
    } catch (const RuntimeError& e) {
        throw StoredProperties::Named("TimerChangedInterval", e);
    }
    // Has to be set before RedrawBar, as PaintBar returns at once without it.
    m_PropertiesLoaded = true;
    RedrawBar();
}

// The names and defaults here mirror those in ReadProperties; a change to one side needs the same
// change on the other.
void ProgressBox::WriteProperties(persist::PropertyBag& bag) {
    const control::UserControl& uc = *userControl_;
    bag.WriteProperty("Enabled", Variant(uc.Enabled()), Variant(true));
    // The default is the container's font at the time of saving, so whether the bar's font counts
    // as changed depends on where it sits.
    bag.WriteProperty("Font", com::FontVariant(uc.Font()), com::FontVariant(uc.Ambient().Font()));
    bag.WriteProperty("BorderStyle", Variant(uc.BorderStyle()), Variant(DefaultBorderStyle));
    bag.WriteProperty("Appearance", Variant(uc.Appearance()), Variant(DefaultAppearance));
    bag.WriteProperty("BackColor", ColorVariant(uc.BackColor()), ColorVariant(DefaultBackColor));
    bag.WriteProperty("MouseIcon", com::PictureVariant(uc.MouseIcon()),
                      com::PictureVariant(nullptr));
    bag.WriteProperty("MousePointer", Variant(uc.MousePointer()), Variant(std::int16_t{0}));
    // The OLE colour is saved, not its translated copy, so a system colour remains a reference to
    // the user's colour scheme.
    bag.WriteProperty("StartColor", ColorVariant(m_StartColor), ColorVariant(DefaultGradientColor));
    bag.WriteProperty("FinishColor", ColorVariant(m_FinishColor),
                      ColorVariant(DefaultGradientColor));
    bag.WriteProperty("Text", Variant(m_Text), Variant(""));
    bag.WriteProperty("ShowPercentual", Variant(m_ShowPercentual), Variant(true));
    // The type is spelled out so that the default has the same Variant kind as the 32-bit field
    // beside it.
    bag.WriteProperty("Alignment", Variant(m_Alignment), Variant(std::int32_t{1}));
    bag.WriteProperty("MinValue", Variant(m_MinValue), Variant(0.0));
    bag.WriteProperty("MaxValue", Variant(m_MaxValue), Variant(100.0));
    bag.WriteProperty("Value", Variant(m_Value), Variant(0.0));
    bag.WriteProperty("Percentual", Variant(m_Percentual), Variant(0.0));
    bag.WriteProperty("GradientStyle", Variant(m_GradientStyle), Variant(std::int32_t{0}));
    bag.WriteProperty("PivotColor", ColorVariant(m_PivotColor), ColorVariant(DefaultGradientColor));
    bag.WriteProperty("ForeColor", ColorVariant(uc.ForeColor()), ColorVariant(DefaultForeColor));
    // DefaultTimerInterval is a long, so it is cast to the 32-bit type that TimerChangedInterval
    // returns.
    bag.WriteProperty("TimerChangedInterval", Variant(TimerChangedInterval()),
                      Variant(static_cast<std::int32_t>(DefaultTimerInterval)));
}

} // namespace tavelo::progressbox
