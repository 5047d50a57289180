#pragma once
// The automation Variant: one value of the runtime's dynamic types, with the runtime's
// coercions. A coercion that cannot apply raises error 13 (type mismatch); one whose value
// does not fit the target raises error 6 (overflow). Text conversions use the current
// regional settings (platform/locale). Strings are UTF-8. Objects are shared, reference
// counted handles to something the com layer can dispatch on.
#include "platform/automation/Date.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tavelo::platform::automation {

// The base of every object a Variant can hold; the com layer derives its dispatchable
// objects from it.
class Object {
  public:
    virtual ~Object() = default;
};
using ObjectPtr = std::shared_ptr<Object>;

// The runtime's type codes (VarType).
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
};

// An error value held in a Variant (the runtime's CVErr); distinct from a thrown error.
struct ErrorValue {
    std::int32_t code = 0;
    friend bool operator==(ErrorValue, ErrorValue) = default;
};

struct NullValue {
    friend bool operator==(NullValue, NullValue) = default;
};

class Variant {
  public:
    Variant() noexcept = default; // Empty
    Variant(bool b) noexcept : v_(b) {}
    Variant(std::int16_t i) noexcept : v_(i) {}
    Variant(std::int32_t l) noexcept : v_(l) {}
    Variant(float f) noexcept : v_(f) {}
    Variant(double d) noexcept : v_(d) {}
    Variant(Date d) noexcept : v_(d) {}
    Variant(std::string s) noexcept : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(ObjectPtr o) noexcept : v_(std::move(o)) {}
    Variant(ErrorValue e) noexcept : v_(e) {}
    Variant(NullValue) noexcept : v_(NullValue{}) {}

    static Variant Null() noexcept { return Variant(NullValue{}); }

    VarType Type() const noexcept;
    bool IsEmpty() const noexcept { return v_.index() == 0; }
    bool IsNull() const noexcept { return std::holds_alternative<NullValue>(v_); }
    bool IsObject() const noexcept { return std::holds_alternative<ObjectPtr>(v_); }
    bool IsString() const noexcept { return std::holds_alternative<std::string>(v_); }
    bool IsError() const noexcept { return std::holds_alternative<ErrorValue>(v_); }
    // True for Boolean, Integer, Long, Single and Double (not Date, not numeric text).
    bool IsNumber() const noexcept;

    // The held value of exactly that type, or nullptr.
    template <class T> const T* Get() const noexcept { return std::get_if<T>(&v_); }

    // Coercions, as the runtime's CBool, CInt, CLng, CSng, CDbl, CDate, CStr do.
    // Empty counts as 0 / "" / False. Null, Error and Object values raise 13 (the library
    // never tells "invalid use of Null" apart from a type mismatch).
    bool ToBoolean() const;
    std::int16_t ToInteger() const; // halves to even; 6 outside -32768..32767
    std::int32_t ToLong() const;    // halves to even; 6 outside 32-bit
    float ToSingle() const;         // 6 when a finite double exceeds single range
    double ToDouble() const;
    Date ToDate() const;          // numbers as serial values, text through date recognition
    std::string ToString() const; // CStr: regional decimal separator, dates in short form
    ObjectPtr ToObject() const;   // 13 unless an Object (an empty ObjectPtr is Nothing)

    // Equality of type and value (strings exactly, doubles bitwise-equal values).
    friend bool operator==(const Variant& a, const Variant& b) noexcept { return a.v_ == b.v_; }

    // The underlying std::variant, for std::visit over every type.
    using Storage = std::variant<std::monostate, NullValue, bool, std::int16_t, std::int32_t, float,
                                 double, Date, std::string, ObjectPtr, ErrorValue>;
    const Storage& storage() const noexcept { return v_; }

  private:
    Storage v_;
};

} // namespace tavelo::platform::automation
