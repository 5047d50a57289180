#pragma once
// Globally unique identifiers of classes, interfaces and type libraries, and the result codes
// that cross the library boundary. A Guid is a plain 16-byte value: it compares, hashes and
// prints as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex, braces). Parsing accepts
// that form with or without braces and in either case, and refuses anything else.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavelo::platform::com {

struct Guid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    // "{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C02}" or the same without braces; nullopt otherwise.
    static constexpr std::optional<Guid> Parse(std::string_view text) noexcept;
    // For literals in tables: a malformed text fails the build when used in a constant
    // expression, and throws std::invalid_argument at run time.
    static constexpr Guid FromString(std::string_view text) {
        auto g = Parse(text);
        if (!g) throw std::invalid_argument("malformed GUID text");
        return *g;
    }

    std::string ToString() const; // braces, upper-case hex
    constexpr bool IsNull() const noexcept { return *this == Guid{}; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

// ---- implementation of the constexpr parser ----
namespace detail {
constexpr int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Reads `count` hex digits at text[pos]; -1 when one is not a hex digit.
constexpr std::int64_t ReadHex(std::string_view text, std::size_t pos, std::size_t count) noexcept {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int d = HexDigit(text[pos + i]);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}
} // namespace detail

constexpr std::optional<Guid> Guid::Parse(std::string_view text) noexcept {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    Guid g;
    auto d1 = detail::ReadHex(text, 0, 8);
    auto d2 = detail::ReadHex(text, 9, 4);
    auto d3 = detail::ReadHex(text, 14, 4);
    if (d1 < 0 || d2 < 0 || d3 < 0) return std::nullopt;
    g.Data1 = static_cast<std::uint32_t>(d1);
    g.Data2 = static_cast<std::uint16_t>(d2);
    g.Data3 = static_cast<std::uint16_t>(d3);
    constexpr std::size_t offsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (std::size_t i = 0; i < 8; ++i) {
        auto b = detail::ReadHex(text, offsets[i], 2);
        if (b < 0) return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(b);
    }
    return g;
}

using CLSID = Guid;
using IID = Guid;

// The null identifier and the two interfaces every dispatchable object answers to.
inline constexpr Guid GUID_NULL{};
inline constexpr Guid IID_IUnknown = Guid::FromString("{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C01}");
inline constexpr Guid IID_IDispatch = Guid::FromString("{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C02}");

// Result codes of the four entry points and the class factories (32-bit, negative = failure).
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr bool Succeeded(HRESULT hr) noexcept {
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr) noexcept {
    return hr < 0;
}

} // namespace tavelo::platform::com

template <> struct std::hash<tavelo::platform::com::Guid> {
    std::size_t operator()(const tavelo::platform::com::Guid& g) const noexcept {
        std::uint64_t h = (std::uint64_t{g.Data1} << 32) ^ (std::uint64_t{g.Data2} << 16) ^ g.Data3;
        for (auto b : g.Data4)
            h = h * 1099511628211ull ^ b;
        return static_cast<std::size_t>(h);
    }
};
