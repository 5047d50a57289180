#pragma once
// The property bag a container hands a control to read and write its persisted properties:
// named, typed Variant values kept in the order they were first written. Reading gives the
// stored value or the default. Writing stores a value unless it equals its default, in
// which case any stored value of that name is dropped (so the bag holds only what differs).
// Every Variant type is held, and the standard font and picture objects (as Variants, see
// com/StdObjects.h). Fonts are copied on the way in and out, so a control that changes the
// font it read never changes the bag, nor the bag the control's font; pictures cannot be
// changed and are shared.
#include "platform/automation/Variant.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelo::platform::persist {

using automation::Variant;

// Equality for the "equals its default" rule: numbers (Boolean, Integer, Long, Single,
// Double) and dates by numeric value; text exactly; Empty, Null and errors by type and
// value; fonts by their attributes; pictures by identity or equal saved bytes; other
// objects by identity. Values of different kinds (text against a number) are unequal.
bool SameValue(const Variant& a, const Variant& b);

class PropertyBag {
  public:
    struct Entry {
        std::string name;
        Variant value;
    };

    // The stored value (a copy, objects included), or `defaultValue` when none is stored.
    // Names compare without regard to ASCII case.
    Variant ReadProperty(std::string_view name, const Variant& defaultValue = {}) const;
    // Stores `value` unless it equals `defaultValue` (then drops what was stored).
    void WriteProperty(std::string_view name, const Variant& value,
                       const Variant& defaultValue = {});

    bool Contains(std::string_view name) const noexcept;
    bool Remove(std::string_view name) noexcept;
    void Clear() noexcept { entries_.clear(); }
    const std::vector<Entry>& Entries() const noexcept { return entries_; }
    std::size_t Size() const noexcept { return entries_.size(); }
    // Stores a value as it is (no default rule); used by readers of stored forms.
    void Put(std::string name, Variant value);

    friend bool operator==(const PropertyBag& a, const PropertyBag& b);

  private:
    std::vector<Entry> entries_;
};

// An independent copy of a value: fonts copied, pictures and other objects shared.
Variant CopyValue(const Variant& v);

} // namespace tavelo::platform::persist
