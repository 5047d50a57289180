#pragma once
// The dispatchable object: what a Variant's Object is when a script, a container or a
// property page drives it late-bound. An object describes itself by its default interface
// (type information) and answers Invoke by DISPID and invoke kind, with the arguments in
// call order. Arguments are passed by reference: a callee may change them and the caller
// reads them back. Failures are RuntimeError exceptions carrying the runtime's numbers;
// TryInvoke (Dispatch.h) turns them into an error result at the boundary.
#include "platform/automation/Variant.h"
#include "platform/com/Guid.h"
#include "platform/com/ModuleCounts.h"
#include "platform/com/TypeInfo.h"

#include <memory>
#include <span>

namespace tavelo::platform::com {

using automation::Variant;

class ConnectionPointContainer;

inline constexpr IID IID_IConnectionPointContainer =
    Guid::FromString("{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C04}");

class Dispatchable : public automation::Object, public std::enable_shared_from_this<Dispatchable> {
  public:
    ~Dispatchable() override = default;

    // The object's default interface.
    virtual const InterfaceInfo& TypeInfo() const = 0;
    // The class the object is an instance of, when it has one in a type library.
    virtual const CoClassInfo* ClassInfo() const { return nullptr; }

    // Calls one entry. `args` are in call order; for a let/set the value is the last one.
    virtual Variant Invoke(DispId id, InvokeKind kind, std::span<Variant> args) = 0;

    // The object's events, or nullptr when it raises none.
    virtual ConnectionPointContainer* ConnectionPoints() { return nullptr; }

    // Interface query by identifier: IUnknown, IDispatch, the default interface (older
    // identifiers included) and the class's other interfaces give this object;
    // IConnectionPointContainer gives ConnectionPoints(). Objects add their own private
    // interfaces (the control host, say) by overriding and falling back to this one.
    virtual void* QueryInterface(const IID& iid);

    // The DISPID of a member name in the default interface (any case); raises 438.
    DispId IdOfName(std::string_view name) const;

    // Counts this object on its module until it is destroyed (class factories call it).
    void TrackOn(ModuleCounts& counts) noexcept { moduleToken_ = counts.Track(); }

  private:
    ModuleCounts::Token moduleToken_;
};

using DispatchPtr = std::shared_ptr<Dispatchable>;

// The Dispatchable inside a Variant, or nullptr (no object, Nothing, or not dispatchable).
DispatchPtr AsDispatch(const Variant& v) noexcept;

} // namespace tavelo::platform::com
