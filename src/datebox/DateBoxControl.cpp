// The DateBox as a control of the library: creation on its host object, the binding of its
// members to the type library, the look properties that live in the surface and the
// field-box template, and persistence.
#include "datebox/DateBox.h"

#include "datebox/DateBoxHost.h"
#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"
#include "frame/modControls.h"
#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"

#include <cmath>

namespace tavelo::datebox {

namespace com = platform::com;
namespace control = platform::control;
namespace gdi = platform::gdi;
namespace persist = platform::persist;
using automation::RuntimeError;

namespace {

// The surface's look of a new control: 3-D, a single border, the window background.
constexpr std::int16_t DefaultAppearance = 1;
constexpr std::int16_t DefaultBorderStyle = 1;
constexpr OLE_COLOR DefaultBackColor = 0x80000005u;
constexpr OLE_COLOR DefaultForeColor = 0x80000008u;

// Registration is a side effect of initialising this constant, so it happens during static
// initialisation and needs no explicit call. The factory hands the box out through its dispatch
// base while sharing ownership with it.
const bool registered = frame::RegisterClassFactory(frame::CLSID_DateBox, [] {
    return std::static_pointer_cast<com::Dispatchable>(DateBox::Create());
});

// A stored value converted to the type of its property; a value of the wrong kind is an
// error that names the property.
template <class F>
auto Read(const persist::PropertyBag& bag, const char* name, const Variant& def, F convert) {
    // The read itself stands outside the try block: only an error from the conversion is given the
    // property name, while one from the bag passes through as it is. The default goes through the
    // same conversion as a stored value.
    const Variant v = bag.ReadProperty(name, def);
    try {
        return convert(v);
    } catch (const RuntimeError& e) {
        // The error number is kept, so callers that test it see the same failure; only the text
        // gains the property name.
        throw RuntimeError(e.number(),
                           std::string("DateBox property \"") + name + "\": " + e.what());
    }
}

std::int32_t ReadLong(const persist::PropertyBag& bag, const char* name, std::int32_t def) {
    return Read(bag, name, Variant(def), [](const Variant& v) { return v.ToLong(); });
}
std::int16_t ReadInteger(const persist::PropertyBag& bag, const char* name, std::int16_t def) {
    return Read(bag, name, Variant(def), [](const Variant& v) { return v.ToInteger(); });
}
bool ReadBoolean(const persist::PropertyBag& bag, const char* name, bool def) {
    return Read(bag, name, Variant(def), [](const Variant& v) { return v.ToBoolean(); });
}
// Colours travel through the bag as signed 32-bit values. The default 0x80000005 has its top bit
// set, so it goes in as -2147483643, and the cast back to OLE_COLOR restores the same bits.
OLE_COLOR ReadColor(const persist::PropertyBag& bag, const char* name, OLE_COLOR def) {
    return Read(bag, name, Variant(static_cast<std::int32_t>(def)), [](const Variant& v) {
        return static_cast<OLE_COLOR>(com::CoerceTo(v, com::TypeRef::OleColor()).ToLong());
    });
}
Date ReadDate(const persist::PropertyBag& bag, const char* name, Date def) {
    return Read(bag, name, Variant(def), [](const Variant& v) { return v.ToDate(); });
}

// Gives a colour the same signed form that ReadColor uses for its default, so values and defaults
// are written alike.
Variant Color(OLE_COLOR c) {
    return Variant(static_cast<std::int32_t>(c));
}

} // namespace

// Public so that make_shared can call it, though the tag type is private. It leaves site_, host_
// and userControl_ null; Create must fill them before any member that uses site_ runs.
DateBox::DateBox(PrivateTag) {}

DateBox::~DateBox() {
    // The constituent controls go before the surface they lie on.
    host_.reset();
    userControl_.reset();
}

// Builds the control in two stages. The UserControl needs a reference to an existing box, and Wire
// takes a weak pointer to it, which works only once a shared_ptr owns the box; neither step could
// be done with that ownership from inside the constructor.
std::shared_ptr<DateBox> DateBox::Create() {
    (void)registered;
    auto box = std::make_shared<DateBox>(PrivateTag{});
    const com::CoClassInfo& cls = frame::ClassInfo("DateBox");
    box->userControl_ = std::make_unique<control::UserControl>(*box, cls.DefaultSource());
    control::UserControl& uc = *box->userControl_;
    // The appearance comes before the background colour because changing it resets that colour.
    uc.setAppearance(DefaultAppearance);
    uc.setBackColor(DefaultBackColor);
    uc.setForeColor(DefaultForeColor);
    uc.setBorderStyle(DefaultBorderStyle);
    uc.setDefaultSize(1200, 330); // twips, for a DateBox placed new
    box->host_ = std::make_unique<DateBoxHost>(uc);
    // Element 0 of each array is the template, so the surface font is put there before field boxes
    // and labels are made from it.
    box->host_->txtData(0).setFont(*uc.Font());
    box->host_->lblSeparator(0).setFont(*uc.Font());
    box->site_ = box->host_.get();
    // Wiring comes last: from here on control events can reach the box, and its handlers rely on
    // site_ being set.
    box->host_->Wire(*box);
    return box;
}

const com::DispatchBinding<DateBox>& DateBox::Binding() {
    using Self = DateBox;
    // Built on the first call and then shared by all instances, since it describes the class and
    // holds nothing of a single control.
    static const auto binding = com::DispatchBinding<Self>(frame::ClassInfo("DateBox"))
                                    .Method(TAVELO_METHOD(TextLeft))
                                    .Method(TAVELO_METHOD(TextWidth))
                                    .Method(TAVELO_METHOD(TextHeight))
                                    .Method(TAVELO_METHOD(TextTop))
                                    .Property(TAVELO_PROPERTY(Appearance))
                                    .Property(TAVELO_PROPERTY(BackColor))
                                    .Property(TAVELO_PROPERTY(ForeColor))
                                    .Property(TAVELO_PROPERTY(Alignment))
                                    .Property(TAVELO_PROPERTY(Enabled))
                                    .Property(TAVELO_PROPERTY(Font))
                                    .Property(TAVELO_PROPERTY(BorderStyle))
                                    .Property(TAVELO_PROPERTY(Locked))
                                    .Property(TAVELO_PROPERTY(Value))
                                    .Property(TAVELO_PROPERTY(DateFormat))
                                    .Property(TAVELO_PROPERTY(SmallChange))
                                    .Property(TAVELO_PROPERTY(LargeChange))
                                    .Property(TAVELO_PROPERTY(Nullable))
                                    .Property(TAVELO_PROPERTY(CalendarButton))
                                    .Property(TAVELO_PROPERTY(MinDate))
                                    .Property(TAVELO_PROPERTY(MaxDate))
                                    .Property(TAVELO_PROPERTY(ValueDB))
                                    .Complete();
    return binding;
}

void* DateBox::QueryInterface(const com::IID& iid) {
    // The host interface is answered by the separate UserControl object that the box owns, so the
    // pointer returned is not the box itself and is valid only as long as the box lives. Without a
    // host object the request falls through to the base class.
    if (iid == control::IID_UserControlHost && userControl_) return userControl_.get();
    return Dispatchable::QueryInterface(iid);
}

com::ConnectionPointContainer* DateBox::ConnectionPoints() {
    // Events are raised through the UserControl, so its connection points are the ones a container
    // must connect to.
    return userControl_ ? &userControl_->ConnectionPoints() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Look properties

std::int32_t DateBox::Appearance() const {
    // Without a host object there is no surface to ask, so the getters in this group answer with
    // the look of a new control.
    return userControl_ ? userControl_->Appearance() : DefaultAppearance;
}

void DateBox::setAppearance(std::int32_t a) {
    if (userControl_) {
        // Changing the appearance resets the background colour; keep the user's.
        const OLE_COLOR back = userControl_->BackColor();
        userControl_->setAppearance(static_cast<std::int16_t>(a));
        userControl_->setBackColor(back);
    }
    site_->PropertyChanged("Appearance");
}

OLE_COLOR DateBox::BackColor() const {
    return userControl_ ? userControl_->BackColor() : DefaultBackColor;
}

void DateBox::setBackColor(OLE_COLOR c) {
    // Create sets host_ and userControl_ together, so testing host_ also covers the use of
    // userControl_ below.
    if (host_) {
        host_->txtData.ForEach([c](platform::ui::TextBox& b) { b.setBackColor(c); });
        // Waiting messages are handled between recolouring the boxes and the surface, so other
        // code can run while the two still have different colours.
        site_->DoEvents();
        userControl_->setBackColor(c);
    }
    site_->PropertyChanged("BackColor");
}

OLE_COLOR DateBox::ForeColor() const {
    // The template box stands for all boxes: the setter writes the colour to each element
    // including element 0, and both this getter and WriteProperties read it back from there.
    return host_ ? host_->txtData(0).ForeColor() : DefaultForeColor;
}

void DateBox::setForeColor(OLE_COLOR c) {
    if (host_) {
        host_->txtData.ForEach([c](platform::ui::TextBox& b) { b.setForeColor(c); });
        host_->lblSeparator.ForEach([c](platform::ui::Label& l) { l.setForeColor(c); });
    }
    site_->PropertyChanged("ForeColor");
}

bool DateBox::Enabled() const {
    return host_ ? host_->txtData(0).Enabled() : true;
}

void DateBox::setEnabled(bool b) {
    if (host_) {
        host_->txtData.ForEach([b](platform::ui::TextBox& t) { t.setEnabled(b); });
        // The label template keeps its state: labels made later copy it.
        host_->lblSeparator.ForEach([b](platform::ui::Label& l) {
            if (l.Index() != 0) l.setEnabled(b);
        });
        host_->cmdSelezione.setEnabled(b);
        userControl_->setEnabled(b);
    }
    site_->PropertyChanged("Enabled");
}

std::shared_ptr<gdi::StdFont> DateBox::Font() const {
    if (!host_) return std::make_shared<gdi::StdFont>();
    // The caller gets a copy. Changing its size or name does nothing to the control until the font
    // is assigned back through setFont, which also redoes the layout.
    return std::make_shared<gdi::StdFont>(host_->txtData(0).Font());
}

void DateBox::setFont(std::shared_ptr<gdi::StdFont> font) {
    // A null font leaves everything as it was and reports no change.
    if (!font) return;
    if (host_) {
        host_->txtData.ForEach([&](platform::ui::TextBox& t) { t.setFont(*font); });
        host_->lblSeparator.ForEach([&](platform::ui::Label& l) { l.setFont(*font); });
        // The surface gets its own copy, so later changes to the caller's font object do not reach
        // it behind the layout's back.
        userControl_->setFont(std::make_shared<gdi::StdFont>(*font));
    }
    // Text widths depend on the font, so the fields are measured again first, then the controls
    // are sized, and only then placed.
    MeasureFields();
    SizeFieldControls();
    ArrangeControls();
    site_->PropertyChanged("Font");
}

void DateBox::setLocked(bool b) {
    // The flag is kept here as well as in the boxes, so the property also works without a host
    // object, and WriteProperties saves this copy.
    m_Locked = b;
    if (host_) host_->txtData.ForEach([b](platform::ui::TextBox& t) { t.setLocked(b); });
    site_->PropertyChanged("Locked");
}

std::int32_t DateBox::BorderStyle() const {
    return userControl_ ? userControl_->BorderStyle() : DefaultBorderStyle;
}

void DateBox::setBorderStyle(std::int32_t s) {
    if (userControl_) userControl_->setBorderStyle(static_cast<std::int16_t>(s));
    site_->PropertyChanged("BorderStyle");
}

// ---------------------------------------------------------------------------------------
// Persistence

void DateBox::ReadProperties(persist::PropertyBag& bag) {
    if (!host_) return;
    // The flag is down only while the appearance is read and set, which lets code called during
    // that step tell it from the rest of the load.
    m_PropertiesLoaded = false;
    control::UserControl& uc = *userControl_;
    // Set before the background colour is applied further down, because a change of appearance
    // would overwrite that colour.
    uc.setAppearance(ReadInteger(bag, "Appearance", DefaultAppearance));
    m_PropertiesLoaded = true;

    // The values shared by boxes, labels and surface are first read into locals. If one of them is
    // of the wrong kind, the load throws before any of this group has been applied.
    const OLE_COLOR back = ReadColor(bag, "BackColor", DefaultBackColor);
    // The default is the container's ambient font, so a control with no stored font takes on the
    // look of its surroundings.
    const Variant fontValue = bag.ReadProperty("Font", com::FontVariant(uc.Ambient().Font()));
    std::shared_ptr<gdi::StdFont> font;
    try {
        font = com::FontOf(fontValue);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), std::string("DateBox property \"Font\": ") + e.what());
    }
    // A stored value can also yield no font at all; the ambient font then steps in, because the
    // font is dereferenced for every box and label below.
    if (!font) font = uc.Ambient().Font();
    const bool enabled = ReadBoolean(bag, "Enabled", true);
    const bool locked = ReadBoolean(bag, "Locked", false);
    const OLE_COLOR fore = ReadColor(bag, "ForeColor", DefaultForeColor);

    m_Locked = locked;
    // The template is included, so boxes created later by ApplyDateFormat start from the loaded
    // look.
    host_->txtData.ForEach([&](platform::ui::TextBox& t) {
        t.setBackColor(back);
        t.setForeColor(fore);
        t.setLocked(locked);
        t.setEnabled(enabled);
        t.setFont(*font);
    });
    host_->lblSeparator.ForEach([&](platform::ui::Label& l) {
        l.setForeColor(fore);
        l.setEnabled(enabled);
        l.setFont(*font);
    });
    host_->cmdSelezione.setEnabled(enabled);
    site_->DoEvents();

    uc.setBackColor(back);
    uc.setEnabled(enabled);
    uc.setFont(font);
    uc.setBorderStyle(ReadInteger(bag, "BorderStyle", DefaultBorderStyle));

    m_Value = ReadValidDate(bag, "Value", Date{});
    m_Alignment = ReadLong(bag, "Alignment", 0);
    // The pattern is parsed only to check it; the result is dropped. Because this happens inside
    // the conversion, a RuntimeError from the parser also names DateFormat, and m_DateFormat keeps
    // its former pattern when the check throws.
    m_DateFormat = Read(bag, "DateFormat", Variant(DefaultDateFormat), [](const Variant& v) {
        std::string pattern = v.ToString();
        ParseFormatChecked(pattern); // a pattern of too many fields fails the load
        return pattern;
    });
    m_SmallChange = ReadLong(bag, "SmallChange", 1);
    m_LargeChange = ReadLong(bag, "LargeChange", 10);
    m_Nullable = ReadBoolean(bag, "Nullable", true);
    m_CalendarButton = ReadBoolean(bag, "CalendarButton", true);
    site_->SetButtonVisible(m_CalendarButton);
    m_MinDate = ReadValidDate(bag, "MinDate", Date{DefaultMinDate});
    m_MaxDate = ReadValidDate(bag, "MaxDate", Date{DefaultMaxDate});

    // These two switches belong to frame::modControls and not to this control, so loading one
    // DateBox sets them for all code that reads them.
    frame::modControls::RaiseChangeOnPartChange = true;
    frame::modControls::ForceChangeEvent = false;

    // These steps need the properties read above. The component values are filled from m_Value,
    // the limits are checked, the pattern is applied, and the controls are arranged last, once the
    // fields exist.
    SplitDate(m_Value);
    ValidateLimits();
    ApplyDateFormat();
    ArrangeControls();
}

// A stored date that is no valid date (infinite, NaN, outside 1 January 100 to 31 December
// 9999) could never be read back; it loads as the property's default, and the load reports
// that property changed, as it reports a limit it corrects.
Date DateBox::ReadValidDate(const persist::PropertyBag& bag, const char* name, Date def) {
    // A value of the wrong kind still throws here; only a date that converts but is out of range
    // is replaced. A stored MaxDate of 3000000 lies beyond 2958465, so it loads as 31 December
    // 9999.
    const Date stored = ReadDate(bag, name, def);
    if (stored.IsValid()) return stored;
    site_->PropertyChanged(name);
    return def;
}

void DateBox::WriteProperties(persist::PropertyBag& bag) {
    if (!host_) return;
    control::UserControl& uc = *userControl_;
    // The template box supplies the colour, font and enabled state, as the setters keep it in step
    // with the visible boxes.
    const platform::ui::TextBox& templ = host_->txtData(0);
    // Each default passed here must match the one in ReadProperties. A property bag may leave out
    // a value equal to its default, so with differing defaults a saved control would load with
    // another value.
    bag.WriteProperty("Appearance", Variant(uc.Appearance()), Variant(DefaultAppearance));
    bag.WriteProperty("BackColor", Color(uc.BackColor()), Color(DefaultBackColor));
    bag.WriteProperty("BorderStyle", Variant(uc.BorderStyle()), Variant(DefaultBorderStyle));
    bag.WriteProperty("ForeColor", Color(templ.ForeColor()), Color(DefaultForeColor));
    bag.WriteProperty("Enabled", Variant(templ.Enabled()), Variant(true));
    // The default is the ambient font at the time of saving, matching the fallback used on
    // loading.
    bag.WriteProperty("Font", com::FontVariant(std::make_shared<gdi::StdFont>(templ.Font())),
                      com::FontVariant(uc.Ambient().Font()));
    bag.WriteProperty("Locked", Variant(m_Locked), Variant(false));
    // Date 0 is the empty date, so an empty field counts as the default.
    bag.WriteProperty("Value", Variant(m_Value), Variant(Date{}));
    bag.WriteProperty("DateFormat", Variant(m_DateFormat), Variant(DefaultDateFormat));
    // The literal is given the member's own 32-bit type, so that value and default are variants of
    // the same kind.
    bag.WriteProperty("SmallChange", Variant(m_SmallChange), Variant(std::int32_t{1}));
    bag.WriteProperty("LargeChange", Variant(m_LargeChange), Variant(std::int32_t{10}));
    bag.WriteProperty("Nullable", Variant(m_Nullable), Variant(true));
    bag.WriteProperty("Alignment", Variant(m_Alignment), Variant(std::int32_t{0}));
    bag.WriteProperty("CalendarButton", Variant(m_CalendarButton), Variant(true));
    bag.WriteProperty("MinDate", Variant(m_MinDate), Variant(Date{DefaultMinDate}));
    bag.WriteProperty("MaxDate", Variant(m_MaxDate), Variant(Date{DefaultMaxDate}));
}

} // namespace tavelo::datebox
