/*
 * Describes a test class twice, once as type information and once as C++ code, and ties the two
 * together. Library() builds the description, Binding() attaches the C++ members to the coclass
 * found in it, and the constructor opens a connection point for its event interface. A new member
 * therefore needs an entry in Library(), a C++ implementation and a line in Binding(), with types
 * that agree.
 */
#pragma once
// A small dispatchable test class with its own type library: properties of every kind,
// a read-only and an object property, methods with by-value and by-reference arguments,
// and an event interface. Header-only, so the test program and the test plug-in each
// carry their own copy.
#include "platform/com/Dispatch.h"
#include "platform/com/Registry.h"

#include <memory>
#include <string>

namespace gadget {

using namespace tavelo::platform;
using automation::Variant;

// Builds the library on the first call and returns the same object afterwards, so references and
// pointers into it stay good for later callers.
inline const com::TypeLibrary& Library() {
    using namespace com;
    // The lambda lets the builder calls work on a changeable local, while callers see only the
    // const result. Initialising a local static runs once even if several threads arrive together.
    static const TypeLibrary lib = [] {
        TypeLibrary l("TestLib", Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"), 1, 2,
                      0x409, LibFlags::Control, "Test library");
        l.AddEnum("eMode")
            .Value("Left Justify", 0, "Left Justify")
            .Value("Right Justify", 1, "Right Justify");
        // The chained calls hand back the interface itself, so events can be passed on to Source
        // below. Both Query arguments are by reference because the sinks answer through them.
        auto& events =
            l.AddInterface("__Gadget", Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F2}"),
                           InterfaceKind::DispInterface,
                           TypeFlags::Hidden | TypeFlags::Dispatchable)
                .Event("Changed", 1)
                .Event("Query", 2,
                       {ParamInfo::ByRef("Cancel", TypeRef::Boolean()),
                        ParamInfo::ByRef("Text", TypeRef::String())});
        // The access kind decides which accessors exist: GetLet gives get and put, GetSet gives
        // get and putref for an object, and Get leaves the property read-only.
        auto& iface =
            l.AddInterface("_Gadget", Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}"),
                           InterfaceKind::Dual,
                           TypeFlags::Hidden | TypeFlags::Dual | TypeFlags::NonExtensible |
                               TypeFlags::OleAutomation | TypeFlags::Dispatchable)
                .Property("Caption", 0x68030001, TypeRef::String(), Access::GetLet,
                          {"Set or retrieve the caption", "Aspetto"})
                .Property("Count", 0x68030002, TypeRef::Integer(), Access::GetLet)
                .Property("Color", 0x68030003, TypeRef::OleColor(), Access::GetLet)
                .Property("Ratio", 0x68030004, TypeRef::Double(), Access::GetLet)
                .Property("When", 0x68030005, TypeRef::Date(), Access::GetLet)
                .Property("Mode", 0x68030006, TypeRef::Enum("eMode"), Access::GetLet)
                .Property("Handle", 0x68030007, TypeRef::Long(), Access::Get,
                          {"Retrieve the handle", "", FuncFlags::NonBrowsable})
                .Property("Font", DISPID_FONT, TypeRef::Font(), Access::GetSet)
                .Method("Add", 0x60030008,
                        {ParamInfo::ByVal("A", TypeRef::Long()),
                         ParamInfo::ByVal("B", TypeRef::Long())},
                        TypeRef::Long())
                .Method("Bump", 0x60030009, {ParamInfo::ByRef("N", TypeRef::Long())})
                .Method("Fire", 0x6003000A);
        // A lookup by this older identifier now finds _Gadget. The alias that follows carries the
        // same identifier, so the two must be changed together.
        iface.AlsoAnswers(Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1E9}"));
        l.AddAlias({"Gadget___v0", Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1E9}"),
                    TypeRef::Interface("_Gadget"), "", TypeFlags::Hidden});
        // Takes the two interfaces by the references obtained above, which is why the class is
        // added last.
        l.AddCoClass("Gadget", Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F3}"),
                     TypeFlags::CanCreate | TypeFlags::Control)
            .Implements(iface)
            .Source(events);
        return l;
    }();
    return lib;
}

class Gadget final : public com::DispatchObject<Gadget> {
  public:
    // The event interface is looked up by name, so the text must match the one in Library().
    // events_ points to what points_ hands back and is not owned here.
    Gadget() { events_ = &points_.Add(Library().Interface("__Gadget")); }

    // One table serves all instances, made on the first call. It covers the eleven members of
    // _Gadget; Handle goes through Get instead of Property because it has no setter.
    static const com::DispatchBinding<Gadget>& Binding() {
        using Self = Gadget;
        static const auto binding = com::DispatchBinding<Self>(Library().CoClass("Gadget"))
                                        .Property(TAVELO_PROPERTY(Caption))
                                        .Property(TAVELO_PROPERTY(Count))
                                        .Property(TAVELO_PROPERTY(Color))
                                        .Property(TAVELO_PROPERTY(Ratio))
                                        .Property(TAVELO_PROPERTY(When))
                                        .Property(TAVELO_PROPERTY(Mode))
                                        .Get(TAVELO_GET(Handle))
                                        .Property(TAVELO_PROPERTY(Font))
                                        .Method(TAVELO_METHOD(Add))
                                        .Method(TAVELO_METHOD(Bump))
                                        .Method(TAVELO_METHOD(Fire))
                                        .Complete();
        return binding;
    }
    // Lends out a member of this object, so the pointer is good only as long as the object lives.
    com::ConnectionPointContainer* ConnectionPoints() override { return &points_; }

    std::string Caption() const { return caption_; }
    void setCaption(const std::string& c) { caption_ = c; }
    std::int16_t Count() const { return count_; }
    void setCount(std::int16_t c) { count_ = c; }
    std::uint32_t Color() const { return color_; }
    void setColor(std::uint32_t c) { color_ = c; }
    double Ratio() const { return ratio_; }
    void setRatio(double r) { ratio_ = r; }
    automation::Date When() const { return when_; }
    void setWhen(automation::Date d) { when_ = d; }
    std::int32_t Mode() const { return mode_; }
    void setMode(std::int32_t m) { mode_ = m; }
    // A fixed number, so a caller can check the result without setting anything first.
    std::int32_t Handle() const { return 4242; }
    // Shares the font instead of copying it: a change made through the returned pointer shows in
    // this object too.
    std::shared_ptr<gdi::StdFont> Font() const { return font_; }
    // Swaps in the caller's font object and drops this object's share of the old one. A null
    // pointer is stored as it is, and Font() then returns null.
    void setFont(std::shared_ptr<gdi::StdFont> f) { font_ = std::move(f); }
    std::int32_t Add(std::int32_t a, std::int32_t b) const { return a + b; }
    // Writes the result into the caller's variable, so 4 becomes 5 there. The object itself does
    // not change, hence const.
    void Bump(std::int32_t& n) const { n += 1; }
    // Raises Query; the caption becomes what the sinks left in Text, unless they cancelled.
    void Fire() {
        // The order must follow the declaration of Query: Cancel at 0, Text at 1. Starting with
        // False and the current caption means that a sink which touches nothing leaves the caption
        // as it was.
        Variant args[2] = {Variant(false), Variant(caption_)};
        events_->Fire("Query", args);
        if (!args[0].ToBoolean()) caption_ = args[1].ToString();
    }

  private:
    com::ConnectionPointContainer points_;
    com::ConnectionPoint* events_ = nullptr;
    std::string caption_;
    std::int16_t count_ = 0;
    std::uint32_t color_ = 0;
    double ratio_ = 0;
    automation::Date when_;
    std::int32_t mode_ = 0;
    // A font exists from the start, so Font() is not null on a new object.
    std::shared_ptr<gdi::StdFont> font_ = std::make_shared<gdi::StdFont>();
};

} // namespace gadget
