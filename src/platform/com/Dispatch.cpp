/*
 * Calls members of automation objects by id or name and converts values to the types that members
 * declare. A name is resolved through the object's type information to an id, which goes to Invoke
 * with the kind of call and the arguments. Failures travel as RuntimeError until TryInvoke turns
 * them into a result. TypeOf answers through QueryInterface, so both share one notion of which
 * interfaces an object has.
 */
#include "platform/com/Dispatch.h"

#include <cmath>

namespace tavelo::platform::com {

using automation::ErrorNumber;
using automation::Raise;
using automation::RuntimeError;

const char* DispatchErrorText(int number) noexcept {
    switch (number) {
    case DispatchError::ObjectNotSet:
        return "Object variable not set";
    case DispatchError::ObjectRequired:
        return "Object required";
    case DispatchError::ReadOnly:
        return "Property is read-only";
    case DispatchError::WriteOnly:
        return "Property is write-only";
    case DispatchError::NotSupported:
        return "Object doesn't support this property or method";
    case DispatchError::WrongArguments:
        return "Wrong number of arguments or invalid property assignment";
    default:
        return automation::ErrorText(number);
    }
}

void RaiseDispatchError(int number, std::string_view member) {
    std::string text = DispatchErrorText(number);
    if (!member.empty()) text += ": " + std::string(member);
    throw RuntimeError(number, text);
}

// ---- Dispatchable ----

void* Dispatchable::QueryInterface(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IDispatch || TypeInfo().Answers(iid)) return this;
    if (const CoClassInfo* cls = ClassInfo()) {
        // Source interfaces are skipped because the object calls them on its listeners and does
        // not implement them.
        for (const auto& i : cls->Interfaces())
            if (!i.isSource && i.iface->Answers(iid)) return this;
    }
    if (iid == IID_IConnectionPointContainer) return ConnectionPoints();
    return nullptr;
}

DispId Dispatchable::IdOfName(std::string_view name) const {
    DispId id = TypeInfo().IdOfName(name);
    if (id == DISPID_UNKNOWN) RaiseDispatchError(DispatchError::NotSupported, name);
    return id;
}

// Null comes back for a value that is no object, for an empty object pointer and for an object
// that is not Dispatchable.
DispatchPtr AsDispatch(const Variant& v) noexcept {
    const auto* object = v.Get<automation::ObjectPtr>();
    if (!object || !*object) return nullptr;
    return std::dynamic_pointer_cast<Dispatchable>(*object);
}

// ---- coercion ----

Variant CoerceTo(const Variant& value, const TypeRef& type) {
    switch (type.base) {
    case BaseType::Void:
    case BaseType::Variant:
        return value;
    case BaseType::Boolean:
        return Variant(value.ToBoolean());
    case BaseType::Integer:
        return Variant(value.ToInteger());
    case BaseType::Long:
    case BaseType::Enum:
        return Variant(value.ToLong());
    case BaseType::OleColor: {
        // Colours are unsigned: &H80000005 written as a number above the signed range
        // still means that bit pattern.
        if (value.IsNumber() && !value.Get<bool>()) {
            double d = value.ToDouble();
            // 2147483653 (&H80000005) passes through uint32 and becomes -2147483643, the same 32
            // bits. ToLong alone would raise 6 for it, as it still does for a fraction such as
            // 2147483648.5.
            if (d >= 2147483648.0 && d <= 4294967295.0 && d == std::floor(d))
                return Variant(static_cast<std::int32_t>(static_cast<std::uint32_t>(d)));
        }
        return Variant(value.ToLong());
    }
    case BaseType::Single:
        return Variant(value.ToSingle());
    case BaseType::Double:
        return Variant(value.ToDouble());
    case BaseType::Date:
        return Variant(value.ToDate());
    case BaseType::String:
        return Variant(value.ToString());
    case BaseType::Font:
    case BaseType::Picture:
    case BaseType::Object:
    case BaseType::Interface:
        // Only the stored type is checked: an empty object pointer passes, and support for the
        // declared interface is not tested.
        if (!value.IsObject()) RaiseDispatchError(DispatchError::ObjectRequired);
        return value;
    }
    return value;
}

namespace detail {
void CheckArgumentCount(const FuncInfo& f, std::size_t given, std::size_t cppArity) {
    std::size_t required = 0;
    for (const auto& p : f.params)
        if (!(p.flags & (ParamFlags::Optional | ParamFlags::Retval))) ++required;
    std::size_t declared = 0;
    for (const auto& p : f.params)
        if (!(p.flags & ParamFlags::Retval)) ++declared;
    // With one required, one optional and one Retval parameter, required is 1 and declared is 2,
    // so one or two arguments pass. A smaller cppArity lowers the upper limit.
    if (given < required || given > declared || given > cppArity)
        RaiseDispatchError(DispatchError::WrongArguments, f.name);
}
} // namespace detail

// ---- calling ----

DispatchResult TryInvoke(Dispatchable& object, DispId id, InvokeKind kind,
                         std::span<Variant> args) noexcept {
    DispatchResult result;
    // RuntimeError must be caught before std::exception, its base, or its number would be replaced
    // by 5.
    try {
        result.value = object.Invoke(id, kind, args);
    } catch (const RuntimeError& e) {
        result.error = e.number();
        result.description = e.what();
    } catch (const std::exception& e) {
        result.error = static_cast<int>(ErrorNumber::InvalidProcedureCall);
        result.description = e.what();
    } catch (...) {
        result.error = static_cast<int>(ErrorNumber::InvalidProcedureCall);
        result.description = automation::ErrorText(result.error);
    }
    return result;
}

Variant CallByName(Dispatchable& object, std::string_view name, InvokeKind kind,
                   std::span<Variant> args) {
    return object.Invoke(object.IdOfName(name), kind, args);
}

Variant GetProperty(Dispatchable& object, std::string_view name) {
    return object.Invoke(object.IdOfName(name), InvokeKind::PropertyGet, {});
}

void SetProperty(Dispatchable& object, std::string_view name, const Variant& value) {
    const MemberInfo* m = object.TypeInfo().FindMember(name);
    if (!m) RaiseDispatchError(DispatchError::NotSupported, name);
    // An object value goes by reference when the property has a putRef, otherwise through put; a
    // property without put takes the reference form whatever the value is.
    InvokeKind kind = (value.IsObject() && m->putRef >= 0) || m->put < 0
                          ? InvokeKind::PropertyPutRef
                          : InvokeKind::PropertyPut;
    // Invoke takes a mutable span, so it gets a copy and the caller's value stays untouched.
    Variant arg = value;
    object.Invoke(m->id, kind, std::span<Variant>(&arg, 1));
}

bool TypeOf(Dispatchable& object, const IID& iid) {
    return object.QueryInterface(iid) != nullptr;
}
bool TypeOf(Dispatchable& object, const InterfaceInfo& iface) {
    if (TypeOf(object, iface.Iid())) return true;
    // An object that answers only to one of the interface's older ids still matches.
    for (const auto& old : iface.OlderIids())
        if (TypeOf(object, old)) return true;
    return false;
}
bool TypeOf(Dispatchable& object, const CoClassInfo& cls) {
    const InterfaceInfo* iface = cls.DefaultInterface();
    // Only the default interface is compared, so an object of another class that has it matches
    // too; a class without one never matches.
    return iface && TypeOf(object, *iface);
}

} // namespace tavelo::platform::com
