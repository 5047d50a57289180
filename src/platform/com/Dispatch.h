#pragma once
// Dispatch: calling an object's members by DISPID or by name, with the arguments coerced to
// the types the type library declares, and the binding by which a C++ class exposes its
// members. A class names each member once — the DISPID, the invoke kinds, the flags and the
// types all come from its interface in the type library:
//
//     const com::DispatchBinding<DateBox>& DateBox::Binding() {
//         using Self = DateBox;
//         static const auto binding =
//         com::DispatchBinding<Self>(frame::TypeLib().CoClass("DateBox"))
//             .Property(TAVELO_PROPERTY(BackColor))   // BackColor() / setBackColor(v)
//             .Get(TAVELO_GET(hWnd))                  // read-only property
//             .Method(TAVELO_METHOD(Refresh))
//             .Complete();                            // every entry of the interface bound
//         return binding;
//     }
//
// and derives from DispatchObject<DateBox>. Errors are RuntimeError with the runtime's
// numbers: 438 no such member (or kind), 450 wrong number of arguments, 13 type mismatch,
// 6 overflow, 424 object required, 383 read-only, 394 write-only; errors the member itself
// raises pass through unchanged. TryInvoke is the boundary form that never throws.
#include "platform/automation/RuntimeError.h"
#include "platform/automation/Variant.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatchable.h"
#include "platform/com/Events.h"
#include "platform/com/ObjectAdapter.h"
#include "platform/com/StdObjects.h"
#include "platform/com/TypeInfo.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavelo::platform::com {

// Runtime error numbers of dispatch (beyond the general ones in RuntimeError.h).
namespace DispatchError {
inline constexpr int ObjectNotSet = 91; // Nothing where an object is needed
inline constexpr int ObjectRequired = 424;
inline constexpr int ReadOnly = 383;
inline constexpr int WriteOnly = 394;
inline constexpr int NotSupported = 438; // no such property or method
inline constexpr int WrongArguments = 450;
} // namespace DispatchError

// Raises a dispatch error with the runtime's text for `number`, naming the member.
[[noreturn]] void RaiseDispatchError(int number, std::string_view member = {});
// The runtime's text for the dispatch error numbers above (others: RuntimeError.h).
const char* DispatchErrorText(int number) noexcept;

// A value coerced to a declared type: the Variant subtype that type uses (Long for
// enumerations and OLE_COLOR — colours above 0x7FFFFFFF given as numbers are taken as
// their 32-bit pattern —, the object itself for Font, Picture and objects).
Variant CoerceTo(const Variant& value, const TypeRef& type);

// ---- calling ----

// The outcome of a call at the boundary: either a value or the runtime error.
struct DispatchResult {
    Variant value;
    int error = 0;           // 0 = success
    std::string description; // the error's text
    bool ok() const noexcept { return error == 0; }
};

// Invoke that never throws: a RuntimeError becomes its number and text; any other
// exception becomes error 5 (invalid procedure call) with its message.
DispatchResult TryInvoke(Dispatchable& object, DispId id, InvokeKind kind,
                         std::span<Variant> args) noexcept;

// By name (any case) through the default interface.
Variant CallByName(Dispatchable& object, std::string_view name, InvokeKind kind,
                   std::span<Variant> args);
// Late-bound property get and assignment. SetProperty uses set (by reference) when the
// value is an object and the member has a set entry, let otherwise.
Variant GetProperty(Dispatchable& object, std::string_view name);
void SetProperty(Dispatchable& object, std::string_view name, const Variant& value);

// The type test ("TypeOf x Is C"): true when the object answers to the class's default
// interface (or the interface itself), older identifiers included.
bool TypeOf(Dispatchable& object, const CoClassInfo& cls);
bool TypeOf(Dispatchable& object, const InterfaceInfo& iface);
bool TypeOf(Dispatchable& object, const IID& iid);

// ---- conversions between Variants and C++ member types ----

namespace detail {

template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T> Variant ToVariant(const T& value) {
    using automation::Date;
    if constexpr (std::is_same_v<T, Variant>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return Variant(value);
    else if constexpr (std::is_enum_v<T>)
        return ToVariant(static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return Variant(value);
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return Variant(static_cast<std::int32_t>(value)); // colours keep their bit pattern
    else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= 2) {
            return Variant(static_cast<std::int16_t>(value));
        } else {
            if (std::cmp_less(value, std::numeric_limits<std::int32_t>::min()) ||
                std::cmp_greater(value, std::numeric_limits<std::int32_t>::max()))
                automation::Raise(automation::ErrorNumber::Overflow);
            return Variant(static_cast<std::int32_t>(value));
        }
    } else if constexpr (std::is_same_v<T, float>)
        return Variant(value);
    else if constexpr (std::is_same_v<T, double>)
        return Variant(value);
    else if constexpr (std::is_same_v<T, Date>)
        return Variant(value);
    else if constexpr (std::is_convertible_v<T, std::string_view>)
        return Variant(std::string(std::string_view(value)));
    else if constexpr (IsSharedPtr<T>::value) {
        using U = typename T::element_type;
        if constexpr (std::is_base_of_v<automation::Object, U>)
            return Variant(automation::ObjectPtr(value));
        else
            return Variant(ObjectAdapter<U>::Wrap(value));
    } else {
        static_assert(sizeof(T) == 0, "no Variant conversion for this member type");
    }
}

template <class T> T FromVariant(const Variant& v) {
    using automation::Date;
    if constexpr (std::is_same_v<T, Variant>)
        return v;
    else if constexpr (std::is_same_v<T, bool>)
        return v.ToBoolean();
    else if constexpr (std::is_enum_v<T>)
        return static_cast<T>(v.ToLong());
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return v.ToInteger();
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return v.ToLong();
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return static_cast<std::uint32_t>(CoerceTo(v, TypeRef::OleColor()).ToLong());
    else if constexpr (std::is_integral_v<T>) {
        auto l = v.ToLong();
        if (std::cmp_less(l, std::numeric_limits<T>::min()) ||
            std::cmp_greater(l, std::numeric_limits<T>::max()))
            automation::Raise(automation::ErrorNumber::Overflow);
        return static_cast<T>(l);
    } else if constexpr (std::is_same_v<T, float>)
        return v.ToSingle();
    else if constexpr (std::is_same_v<T, double>)
        return v.ToDouble();
    else if constexpr (std::is_same_v<T, Date>)
        return v.ToDate();
    else if constexpr (std::is_same_v<T, std::string>)
        return v.ToString();
    else if constexpr (IsSharedPtr<T>::value) {
        using U = typename T::element_type;
        auto object = v.ToObject(); // 13 unless an object; Nothing stays empty
        if (!object) return nullptr;
        std::shared_ptr<U> typed;
        if constexpr (std::is_base_of_v<automation::Object, U>)
            typed = std::dynamic_pointer_cast<U>(object);
        else
            typed = ObjectAdapter<U>::Unwrap(object);
        if (!typed) automation::Raise(automation::ErrorNumber::TypeMismatch);
        return typed;
    } else {
        static_assert(sizeof(T) == 0, "no Variant conversion for this member type");
    }
}

// Member-function traits: class, result and parameter types of `R (C::*)(A...) [const]`.
template <class F> struct MemberFn;
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr std::size_t Arity = sizeof...(A);
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) noexcept> : MemberFn<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const noexcept> : MemberFn<R (C::*)(A...)> {};

template <class A> using Stored = std::remove_cvref_t<A>;
template <class A>
inline constexpr bool IsOutParam =
    std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// The argument `i` of a call, coerced to the declared parameter type, then to C++.
template <class A> Stored<A> Argument(std::span<Variant> args, std::size_t i, const FuncInfo& f) {
    if (i >= args.size()) return Stored<A>{}; // a missing optional parameter
    const Variant& v = args[i];
    if (i < f.params.size()) return FromVariant<Stored<A>>(CoerceTo(v, f.params[i].type));
    return FromVariant<Stored<A>>(v);
}

// Checks the argument count against the declared parameters (optional ones may be left out).
void CheckArgumentCount(const FuncInfo& f, std::size_t given, std::size_t cppArity);

template <class T, class F, std::size_t... I>
Variant CallMember(T& self, F fn, std::span<Variant> args, const FuncInfo& f,
                   std::index_sequence<I...>) {
    using Traits = MemberFn<F>;
    using Args = typename Traits::Args;
    (void)args; // unused by members without parameters
    std::tuple<Stored<std::tuple_element_t<I, Args>>...> values{
        Argument<std::tuple_element_t<I, Args>>(args, I, f)...};
    Variant result;
    if constexpr (std::is_void_v<typename Traits::Result>) {
        (self.*fn)(std::get<I>(values)...);
    } else {
        result = ToVariant((self.*fn)(std::get<I>(values)...));
        if (f.result.base != BaseType::Void) result = CoerceTo(result, f.result);
    }
    // By-reference parameters: the caller reads back what the member left in them.
    (
        [&] {
            if constexpr (IsOutParam<std::tuple_element_t<I, Args>>) {
                if (I < args.size()) args[I] = ToVariant(std::get<I>(values));
            }
        }(),
        ...);
    return result;
}

} // namespace detail

// The table that binds a C++ class's member functions to the entries of its interface.
template <class T> class DispatchBinding {
  public:
    using Thunk = std::function<Variant(T&, std::span<Variant>, const FuncInfo&)>;

    explicit DispatchBinding(const InterfaceInfo& iface) : iface_(&iface) {}
    explicit DispatchBinding(const CoClassInfo& cls)
        : iface_(cls.DefaultInterface()), class_(&cls) {
        if (!iface_) throw std::logic_error("class " + cls.Name() + " has no default interface");
    }

    const InterfaceInfo& Interface() const noexcept { return *iface_; }
    const CoClassInfo* Class() const noexcept { return class_; }

    // A property with a getter and a setter: the setter serves the let and/or set entries
    // the interface declares.
    template <class G, class S>
    DispatchBinding& Property(std::string_view name, G getter, S setter) {
        const MemberInfo& m = Member(name);
        if (m.get < 0 || (m.put < 0 && m.putRef < 0))
            throw std::logic_error("binding: " + std::string(name) +
                                   " is not a read-write property");
        BindGetter(m, getter);
        if (m.put >= 0) BindSetter(m.put, setter);
        if (m.putRef >= 0) BindSetter(m.putRef, setter);
        return *this;
    }
    // A read-only property.
    template <class G> DispatchBinding& Get(std::string_view name, G getter) {
        const MemberInfo& m = Member(name);
        if (m.get < 0) throw std::logic_error("binding: " + std::string(name) + " has no get");
        BindGetter(m, getter);
        return *this;
    }
    // A write-only property (let and/or set).
    template <class S> DispatchBinding& Let(std::string_view name, S setter) {
        const MemberInfo& m = Member(name);
        if (m.put < 0 && m.putRef < 0)
            throw std::logic_error("binding: " + std::string(name) + " has no let or set");
        if (m.put >= 0) BindSetter(m.put, setter);
        if (m.putRef >= 0) BindSetter(m.putRef, setter);
        return *this;
    }
    template <class M> DispatchBinding& Method(std::string_view name, M method) {
        const MemberInfo& m = Member(name);
        if (m.method < 0)
            throw std::logic_error("binding: " + std::string(name) + " is not a method");
        Bind(m.method, [method](T& self, std::span<Variant> args, const FuncInfo& f) {
            constexpr auto arity = detail::MemberFn<M>::Arity;
            detail::CheckArgumentCount(f, args.size(), arity);
            return detail::CallMember(self, method, args, f, std::make_index_sequence<arity>{});
        });
        return *this;
    }
    // Any entry with a hand-written thunk (for members that need the raw arguments).
    DispatchBinding& Raw(std::string_view name, InvokeKind kind, Thunk thunk) {
        const FuncInfo* f = iface_->Find(name, kind);
        if (!f) throw std::logic_error("binding: no entry " + std::string(name));
        Bind(static_cast<int>(f - iface_->Funcs().data()), std::move(thunk));
        return *this;
    }

    // Checks that every entry of the interface is bound; a missing one is a fault of the
    // class (std::logic_error naming it).
    DispatchBinding& Complete() {
        std::string missing;
        for (std::size_t i = 0; i < iface_->Funcs().size(); ++i)
            if (i >= thunks_.size() || !thunks_[i]) missing += " " + iface_->Funcs()[i].name;
        if (!missing.empty())
            throw std::logic_error("binding of " + iface_->Name() + " lacks:" + missing);
        return *this;
    }

    Variant Invoke(T& self, DispId id, InvokeKind kind, std::span<Variant> args) const {
        const MemberInfo* m = iface_->FindMember(id);
        if (!m) RaiseDispatchError(DispatchError::NotSupported);
        int index = EntryFor(*m, kind);
        if (index < 0 || static_cast<std::size_t>(index) >= thunks_.size() || !thunks_[index])
            RaiseDispatchError(DispatchError::NotSupported, m->name);
        return thunks_[index](self, args, iface_->Funcs()[index]);
    }

  private:
    // The entry of a member for a kind; the runtime's read-only / write-only errors where
    // the member exists but lacks that kind.
    static int EntryFor(const MemberInfo& m, InvokeKind kind) {
        switch (kind) {
        case InvokeKind::Method:
            if (m.method >= 0) return m.method;
            if (m.get >= 0) return m.get; // a call with arguments reads like a get
            break;
        case InvokeKind::PropertyGet:
            if (m.get >= 0) return m.get;
            if (m.method >= 0) return m.method;
            if (m.put >= 0 || m.putRef >= 0) RaiseDispatchError(DispatchError::WriteOnly, m.name);
            break;
        case InvokeKind::PropertyPut:
            if (m.put >= 0) return m.put;
            if (m.putRef >= 0) return m.putRef;
            if (m.get >= 0) RaiseDispatchError(DispatchError::ReadOnly, m.name);
            break;
        case InvokeKind::PropertyPutRef:
            if (m.putRef >= 0) return m.putRef;
            if (m.put >= 0) return m.put;
            if (m.get >= 0) RaiseDispatchError(DispatchError::ReadOnly, m.name);
            break;
        }
        return -1;
    }

    const MemberInfo& Member(std::string_view name) const {
        const MemberInfo* m = iface_->FindMember(name);
        if (!m)
            throw std::logic_error("binding: " + iface_->Name() + " has no member " +
                                   std::string(name));
        return *m;
    }
    void Bind(int index, Thunk thunk) {
        if (thunks_.size() < iface_->Funcs().size()) thunks_.resize(iface_->Funcs().size());
        thunks_[static_cast<std::size_t>(index)] = std::move(thunk);
    }
    template <class G> void BindGetter(const MemberInfo& m, G getter) {
        static_assert(detail::MemberFn<G>::Arity == 0, "a getter takes no arguments");
        Bind(m.get, [getter](T& self, std::span<Variant> args, const FuncInfo& f) {
            if (!args.empty()) RaiseDispatchError(DispatchError::WrongArguments, f.name);
            Variant v = detail::ToVariant((self.*getter)());
            return f.result.base == BaseType::Void ? v : CoerceTo(v, f.result);
        });
    }
    template <class S> void BindSetter(int index, S setter) {
        static_assert(detail::MemberFn<S>::Arity == 1, "a setter takes one value");
        using A = std::tuple_element_t<0, typename detail::MemberFn<S>::Args>;
        Bind(index, [setter](T& self, std::span<Variant> args, const FuncInfo& f) {
            if (args.size() != 1) RaiseDispatchError(DispatchError::WrongArguments, f.name);
            const TypeRef& type = f.params.empty() ? f.result : f.params.front().type;
            auto value = detail::FromVariant<detail::Stored<A>>(CoerceTo(args[0], type));
            (self.*setter)(std::move(value));
            return Variant();
        });
    }

    const InterfaceInfo* iface_;
    const CoClassInfo* class_ = nullptr;
    std::vector<Thunk> thunks_; // by entry index of the interface
};

// Names a member once: the text for the type-library lookup and the C++ member functions
// (Name() and setName()), both taken from the one token. Needs `using Self = TheClass;`.
#define TAVELO_PROPERTY(Name) #Name, &Self::Name, &Self::set##Name
#define TAVELO_GET(Name) #Name, &Self::Name
#define TAVELO_LET(Name) #Name, &Self::set##Name
#define TAVELO_METHOD(Name) #Name, &Self::Name

// The base of a C++ class dispatched through its binding. T provides
// `static const DispatchBinding<T>& Binding();`.
template <class T> class DispatchObject : public Dispatchable {
  public:
    const InterfaceInfo& TypeInfo() const override { return T::Binding().Interface(); }
    const CoClassInfo* ClassInfo() const override { return T::Binding().Class(); }
    Variant Invoke(DispId id, InvokeKind kind, std::span<Variant> args) override {
        return T::Binding().Invoke(static_cast<T&>(*this), id, kind, args);
    }
};

} // namespace tavelo::platform::com
