#include "platform/automation/Variant.h"

#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"

#include <type_traits>

namespace tavelo::platform::automation {

namespace {
// Joins several lambdas into one callable, so std::visit picks the handler by stored type and a
// type without a usable handler fails to compile.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

[[noreturn]] void Mismatch(const char* what) {
    Raise(ErrorNumber::TypeMismatch, what);
}
} // namespace

VarType Variant::Type() const noexcept {
    // The table is indexed by the variant's position, not by VarType number: bool is alternative 2
    // yet has code 11. Its order must follow Variant::Storage entry for entry.
    static constexpr VarType types[] = {VarType::Empty,   VarType::Null, VarType::Boolean,
                                        VarType::Integer, VarType::Long, VarType::Single,
                                        VarType::Double,  VarType::Date, VarType::String,
                                        VarType::Object,  VarType::Error};
    return types[v_.index()];
}

bool Variant::IsNumber() const noexcept {
    return std::holds_alternative<bool>(v_) || std::holds_alternative<std::int16_t>(v_) ||
           std::holds_alternative<std::int32_t>(v_) || std::holds_alternative<float>(v_) ||
           std::holds_alternative<double>(v_);
}

double Variant::ToDouble() const {
    // True becomes -1, not 1, and ToInteger, ToLong and ToSingle inherit that.
    return std::visit(Overload{
                          [](std::monostate) { return 0.0; },
                          [](NullValue) -> double { Mismatch("Null is not a number"); },
                          [](bool b) { return b ? -1.0 : 0.0; },
                          [](std::int16_t i) { return static_cast<double>(i); },
                          [](std::int32_t l) { return static_cast<double>(l); },
                          [](float f) { return static_cast<double>(f); },
                          [](double d) { return d; },
                          [](Date d) { return d.value(); },
                          [](const std::string& s) { return CDbl(s); },
                          [](const ObjectPtr&) -> double { Mismatch("an object is not a number"); },
                          [](ErrorValue) -> double { Mismatch("an error value is not a number"); },
                      },
                      v_);
}

bool Variant::ToBoolean() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* s = std::get_if<std::string>(&v_)) return CBool(*s);
    return ToDouble() != 0.0;
}

std::int16_t Variant::ToInteger() const {
    if (auto* i = std::get_if<std::int16_t>(&v_)) return *i;
    // A Double 2.5 gives 2, and a Long 40000 raises 6.
    return CInt(ToDouble());
}

std::int32_t Variant::ToLong() const {
    if (auto* l = std::get_if<std::int32_t>(&v_)) return *l;
    return CLng(ToDouble());
}

float Variant::ToSingle() const {
    if (auto* f = std::get_if<float>(&v_)) return *f;
    return CSng(ToDouble());
}

Date Variant::ToDate() const {
    return CDate(*this);
}

std::string Variant::ToString() const {
    return CStr(*this);
}

ObjectPtr Variant::ToObject() const {
    // An empty pointer is returned as it is, so callers must still test for null.
    if (auto* o = std::get_if<ObjectPtr>(&v_)) return *o;
    Mismatch("not an object");
}

Date CDate(const Variant& v) {
    if (auto* d = v.Get<Date>()) return *d;
    if (auto* s = v.Get<std::string>()) return CDate(std::string_view(*s));
    // Empty becomes serial 0, which is 30 December 1899, and True becomes -1, the day before.
    if (v.IsNumber() || v.IsEmpty()) {
        Date d(v.ToDouble());
        if (!d.IsValid()) Raise(ErrorNumber::Overflow, "date out of range");
        return d;
    }
    Mismatch("not a date");
}

// Narrower than CDate: a number such as 1.5 converts there but is not reported as a date here.
bool IsDate(const Variant& v) noexcept {
    if (v.Get<Date>()) return true;
    if (auto* s = v.Get<std::string>()) return IsDate(std::string_view(*s));
    return false;
}

bool IsNumeric(const Variant& v) noexcept {
    if (v.IsNumber() || v.IsEmpty()) return true;
    if (auto* s = v.Get<std::string>()) return IsNumeric(std::string_view(*s));
    return false;
}

std::string CStr(const Variant& v) {
    return std::visit(
        Overload{
            [](std::monostate) { return std::string(); },
            [](NullValue) -> std::string { Mismatch("Null has no text"); },
            [](bool b) { return CStr(b); },
            [](std::int16_t i) { return CStr(static_cast<std::int32_t>(i)); },
            [](std::int32_t l) { return CStr(l); },
            [](float f) { return CStr(f); },
            [](double d) { return CStr(d); },
            [](Date d) { return CStr(d); },
            [](const std::string& s) { return s; },
            [](const ObjectPtr&) -> std::string { Mismatch("an object has no text"); },
            [](ErrorValue e) { return "Error " + std::to_string(e.code); },
        },
        v.storage());
}

} // namespace tavelo::platform::automation
