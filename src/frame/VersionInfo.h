#pragma once
// The library's version block: the numeric file and product versions a loader compares, and
// the string table a person reads in the file's properties.
#include <array>
#include <cstdint>
#include <string_view>

namespace tavelo::frame {

struct VersionNumber {
    std::uint16_t major, minor, build, revision;
    friend constexpr bool operator==(VersionNumber, VersionNumber) = default;
};

struct VersionString {
    std::string_view name;
    std::string_view value;
};

struct VersionBlock {
    VersionNumber fileVersion;
    VersionNumber productVersion;
    std::array<VersionString, 5> strings;

    // The value of a string-table entry, or an empty view.
    constexpr std::string_view String(std::string_view name) const noexcept {
        for (const auto& s : strings)
            if (s.name == name) return s.value;
        return {};
    }
};

inline constexpr VersionBlock LibraryVersion{
    {1, 0, 0, 108},
    {1, 0, 0, 108},
    {{
        {"FileVersion", "1.00.0108"},
        {"ProductVersion", "1.00.0108"},
        {"ProductName", "Tavelo"},
        {"InternalName", "Tavelo"},
        {"OriginalFilename", "libtavelo.so"},
    }},
};

} // namespace tavelo::frame
