/*
 * Builds a type library in code and a control class bound to it, so that callers can reach the
 * control through the names the library lists. Caption and value live in the control itself; the
 * enabled state, the font and the window belong to UserControl, and the accessors pass through to
 * it. Setters change the state first and report it afterwards. The notification overrides append
 * text entries to a public log, which tests count and clear. InitProperties gives a new control
 * its caption, while ReadProperties and WriteProperties handle stored ones with a shared set of
 * defaults that must stay equal.
 */
#pragma once
// A small control for the host and container tests: it records every notification it gets,
// persists three properties with defaults, reports changes, and raises an event whose
// by-reference arguments it reads back.
#include "platform/control/ControlObject.h"
#include "platform/persist/PropertyBag.h"

#include <string>
#include <vector>

namespace probe {

using namespace tavelo::platform;
using automation::Variant;

inline const com::TypeLibrary& Library() {
    using namespace com;
    // The lambda runs on the first call only. Because the function is inline, the test files that
    // include this header share one library object.
    static const TypeLibrary lib = [] {
        TypeLibrary l("ProbeLib", Guid::FromString("{5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C10}"), 1, 0,
                      0x409, LibFlags::Control);
        // Query passes Cancel first and Text second, the order in which Ask hands over its
        // variables. The reference is used again after another AddInterface call, so it has to
        // stay valid while the library grows.
        auto& events =
            l.AddInterface("__Probe", Guid::FromString("{5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C11}"),
                           InterfaceKind::DispInterface, TypeFlags::Hidden)
                .Event("Change", 1)
                .Event("Query", 2,
                       {ParamInfo::ByRef("Cancel", TypeRef::Boolean()),
                        ParamInfo::ByRef("Text", TypeRef::String())});
        // Font holds an object and is declared GetSet, the plain values GetLet. hWnd is read-only,
        // which the binding matches with Get instead of Property.
        auto& iface =
            l.AddInterface("_Probe", Guid::FromString("{5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C12}"),
                           InterfaceKind::Dual, TypeFlags::Hidden | TypeFlags::Dual)
                .Property("Caption", 0x68030001, TypeRef::String(), Access::GetLet)
                .Property("Value", 0x68030002, TypeRef::Double(), Access::GetLet)
                .Property("Enabled", 0x68030003, TypeRef::Boolean(), Access::GetLet)
                .Property("Font", DISPID_FONT, TypeRef::Font(), Access::GetSet)
                .Property("hWnd", 0x68030004, TypeRef::Long(), Access::Get);
        l.AddCoClass("Probe", Guid::FromString("{5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C13}"),
                     TypeFlags::CanCreate | TypeFlags::Control)
            .Implements(iface)
            .Source(events);
        // A creatable class without the Control flag and with an empty interface, beside the real
        // control.
        l.AddInterface("_Other", Guid::FromString("{5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C14}"),
                       InterfaceKind::Dual, TypeFlags::Dual);
        l.AddCoClass("Other", Guid::FromString("{5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C15}"),
                     TypeFlags::CanCreate)
            .Implements(l.Interface("_Other"));
        return l;
    }();
    return lib;
}

class Probe final : public control::ControlObject<Probe> {
  public:
    // Ties the names of the library's Probe class to the accessors, once for all instances. The
    // five members bound here are the five of _Probe, so a property added to one list belongs in
    // the other too.
    static const com::DispatchBinding<Probe>& Binding() {
        using Self = Probe;
        static const auto binding = com::DispatchBinding<Self>(Library().CoClass("Probe"))
                                        .Property(TAVELO_PROPERTY(Caption))
                                        .Property(TAVELO_PROPERTY(Value))
                                        .Property(TAVELO_PROPERTY(Enabled))
                                        .Property(TAVELO_PROPERTY(Font))
                                        .Get(TAVELO_GET(hWnd))
                                        .Complete();
        return binding;
    }

    std::vector<std::string> log;

    // ---- properties ----
    std::string Caption() const { return m_Caption; }
    void setCaption(const std::string& c) {
        m_Caption = c;
        UserControl.PropertyChanged("Caption");
    }
    double Value() const { return m_Value; }
    // The value is stored before both reports, so a listener that reads it back sees the new one.
    // Setting an equal value reports again, as nothing compares old and new.
    void setValue(double v) {
        m_Value = v;
        UserControl.PropertyChanged("Value");
        UserControl.RaiseEvent("Change");
    }
    bool Enabled() const { return UserControl.Enabled(); }
    void setEnabled(bool e) {
        UserControl.setEnabled(e);
        UserControl.PropertyChanged("Enabled");
    }
    std::shared_ptr<gdi::StdFont> Font() const { return UserControl.Font(); }
    void setFont(std::shared_ptr<gdi::StdFont> f) {
        UserControl.setFont(std::move(f));
        UserControl.PropertyChanged("Font");
    }
    std::int32_t hWnd() const { return static_cast<std::int32_t>(UserControl.hWnd().value); }

    // Raises Query; the caption becomes the Text the sinks leave, unless one cancels.
    void Ask() {
        // Sinks work on these locals, so a cancelled query leaves the caption alone even if Text
        // was changed. With "A" as caption and a sink that sets Text to "B", the caption ends as
        // "B".
        bool cancel = false;
        std::string text = m_Caption;
        UserControl.RaiseEvent("Query", cancel, text);
        if (!cancel) m_Caption = text;
    }

    // ---- notifications ----
    void Initialize() override { log.push_back("Initialize"); }
    void InitProperties() override {
        log.push_back("InitProperties");
        m_Caption = UserControl.Extender().Name();
    }
    void ReadProperties(persist::PropertyBag& bag) override {
        log.push_back("ReadProperties");
        m_Caption = bag.ReadProperty("Caption", Variant(UserControl.Extender().Name())).ToString();
        m_Value = bag.ReadProperty("Value", Variant(0.0)).ToDouble();
        // Goes to UserControl directly, not through setEnabled, so loading reports no property
        // change.
        UserControl.setEnabled(bag.ReadProperty("Enabled", Variant(true)).ToBoolean());
        UserControl.setFont(
            com::FontOf(bag.ReadProperty("Font", com::FontVariant(UserControl.Ambient().Font()))));
    }
    void WriteProperties(persist::PropertyBag& bag) override {
        log.push_back("WriteProperties");
        // The last argument of each write is the default that ReadProperties falls back on for the
        // same name.
        bag.WriteProperty("Caption", Variant(m_Caption), Variant(UserControl.Extender().Name()));
        bag.WriteProperty("Value", Variant(m_Value), Variant(0.0));
        bag.WriteProperty("Enabled", Variant(UserControl.Enabled()), Variant(true));
        bag.WriteProperty("Font", com::FontVariant(UserControl.Font()),
                          com::FontVariant(UserControl.Ambient().Font()));
    }
    void Resize() override { log.push_back("Resize"); }
    void Show() override { log.push_back("Show"); }
    void Terminate() override { log.push_back("Terminate"); }
    void AmbientChanged(std::string_view name) override {
        log.push_back("AmbientChanged " + std::string(name));
    }
    void AccessKeyPress(std::int16_t key) override {
        log.push_back("AccessKeyPress " + std::to_string(key));
    }
    void GotFocus() override { log.push_back("GotFocus"); }
    void KeyDown(std::int16_t& keyCode, std::int16_t shift) override {
        // keyCode arrives by reference but is left as it is. Enter without modifiers gives
        // "KeyDown 13 0".
        log.push_back("KeyDown " + std::to_string(keyCode) + " " + std::to_string(shift));
    }
    void Click() override { log.push_back("Click"); }

  private:
    std::string m_Caption;
    double m_Value = 0;
};

} // namespace probe
