/*
 * Holds a control's persisted values in a list searched by name from front to back. Two kinds of
 * equality do the work. SameValue is loose and decides whether a write is stored or dropped as
 * equal to its default, while Identical is strict and serves the comparison of whole bags.
 * CopyValue sits on the ReadProperty and WriteProperty paths, so a stored font object is not
 * shared through them.
 */
#include "platform/persist/PropertyBag.h"

#include "platform/com/StdObjects.h"
#include "platform/com/TypeInfo.h"

#include <bit>
#include <cstdint>

namespace tavelo::platform::persist {

using automation::VarType;

namespace {

bool IsNumeric(const Variant& v) noexcept {
    return v.IsNumber() || v.Type() == VarType::Date;
}

// Call only when IsNumeric holds. Dates are unpacked here because they are compared by their day
// number, so a Date of 2.0 equals an Integer 2.
double NumericValue(const Variant& v) {
    if (const auto* d = v.Get<automation::Date>()) return d->value();
    return v.ToDouble();
}

bool SamePicture(const gdi::StdPicture& a, const gdi::StdPicture& b) {
    if (&a == &b) return true;
    if (a.Type() != b.Type()) return false;
    if (a.Type() == gdi::PICTYPE_NONE) return true;
    // A picture that cannot be saved counts as different, so WriteProperty stores the value
    // instead of dropping it.
    try {
        return a.SaveToBytes() == b.SaveToBytes();
    } catch (...) {
        return false;
    }
}

} // namespace

bool SameValue(const Variant& a, const Variant& b) {
    // A NaN is unequal even to a NaN default, so writing one stores it.
    if (IsNumeric(a) && IsNumeric(b)) return NumericValue(a) == NumericValue(b);
    if (a.IsObject() && b.IsObject()) {
        const auto& oa = *a.Get<automation::ObjectPtr>();
        const auto& ob = *b.Get<automation::ObjectPtr>();
        if (oa == ob) return true;
        // Two null references already matched above; here exactly one is null, and the code below
        // may dereference neither.
        if (!oa || !ob) return false;
        auto fa = com::ObjectAdapter<gdi::StdFont>::Unwrap(oa);
        auto fb = com::ObjectAdapter<gdi::StdFont>::Unwrap(ob);
        if (fa && fb) return *fa == *fb;
        auto pa = com::ObjectAdapter<gdi::StdPicture>::Unwrap(oa);
        auto pb = com::ObjectAdapter<gdi::StdPicture>::Unwrap(ob);
        if (pa && pb) return SamePicture(*pa, *pb);
        return false;
    }
    return a == b;
}

Variant CopyValue(const Variant& v) {
    if (!v.IsObject()) return v;
    const auto& object = *v.Get<automation::ObjectPtr>();
    if (auto font = com::ObjectAdapter<gdi::StdFont>::Unwrap(object))
        return com::FontVariant(std::make_shared<gdi::StdFont>(*font));
    return v;
}

Variant PropertyBag::ReadProperty(std::string_view name, const Variant& defaultValue) const {
    for (const auto& e : entries_)
        if (com::EqualsNoCase(e.name, name)) return CopyValue(e.value);
    return CopyValue(defaultValue);
}

// With a default of 0, writing 5 adds an entry and writing 0 afterwards removes it. Overwriting
// keeps the entry's place and the spelling of its first name, but a value dropped and written
// again goes to the end.
void PropertyBag::WriteProperty(std::string_view name, const Variant& value,
                                const Variant& defaultValue) {
    if (SameValue(value, defaultValue)) {
        Remove(name);
        return;
    }
    for (auto& e : entries_) {
        if (com::EqualsNoCase(e.name, name)) {
            e.value = CopyValue(value);
            return;
        }
    }
    entries_.push_back(Entry{std::string(name), CopyValue(value)});
}

// Moves the value in without CopyValue, so a font passed here stays shared with whoever else holds
// it.
void PropertyBag::Put(std::string name, Variant value) {
    for (auto& e : entries_) {
        if (com::EqualsNoCase(e.name, name)) {
            e.value = std::move(value);
            return;
        }
    }
    entries_.push_back(Entry{std::move(name), std::move(value)});
}

bool PropertyBag::Contains(std::string_view name) const noexcept {
    for (const auto& e : entries_)
        if (com::EqualsNoCase(e.name, name)) return true;
    return false;
}

bool PropertyBag::Remove(std::string_view name) noexcept {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (com::EqualsNoCase(it->name, name)) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

namespace {
// Stored values are identical: same type, and numbers to the bit (NaN, -0 and dates before
// 1899 included), objects as SameValue has them.
bool Identical(const Variant& a, const Variant& b) {
    // Equal types are what make it valid to dereference b.Get below without a test.
    if (a.Type() != b.Type()) return false;
    if (a.IsObject()) return SameValue(a, b);
    // Plain == would call 0.0 and -0.0 equal and NaN unequal to itself; comparing the bits
    // reverses both.
    if (const auto* d = a.Get<double>())
        return std::bit_cast<std::uint64_t>(*d) == std::bit_cast<std::uint64_t>(*b.Get<double>());
    if (const auto* f = a.Get<float>())
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(*b.Get<float>());
    if (const auto* t = a.Get<automation::Date>())
        return std::bit_cast<std::uint64_t>(t->value()) ==
               std::bit_cast<std::uint64_t>(b.Get<automation::Date>()->value());
    return a == b;
}
} // namespace

// Order and exact spelling count here, unlike in lookups: bags holding "Left" and "left" with the
// same value are unequal.
bool operator==(const PropertyBag& a, const PropertyBag& b) {
    if (a.entries_.size() != b.entries_.size()) return false;
    for (std::size_t i = 0; i < a.entries_.size(); ++i) {
        const auto& x = a.entries_[i];
        const auto& y = b.entries_[i];
        if (x.name != y.name || !Identical(x.value, y.value)) return false;
    }
    return true;
}

} // namespace tavelo::platform::persist
