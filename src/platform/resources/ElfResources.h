#pragma once
// Resources stored in a named section of an ELF file (a shared library, usually), read
// without loading the file: a form designer shows a control's toolbox bitmap from the
// library file the registry names, before anything of the library runs.
//
// The section ".tavelo_resources" holds, all numbers 32-bit little-endian:
//   "TVRS", count, then count entries {id, offset, size}, then the resources' bytes;
//   offsets count from the start of the section.
// The file is outside input: every length is checked against the file and against the caps
// below, and whatever is wrong raises ResourceError naming the file and the reason.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tavelo::platform::resources {

class ResourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view ResourceSectionName = ".tavelo_resources";
inline constexpr char ResourceMagic[4] = {'T', 'V', 'R', 'S'};
inline constexpr std::size_t ResourceHeaderBytes = 8;
inline constexpr std::size_t ResourceEntryBytes = 12;

// Larger files, sections, tables or resources are refused rather than read.
inline constexpr std::size_t MaxFileBytes = std::size_t{256} << 20;
inline constexpr std::size_t MaxSectionBytes = std::size_t{16} << 20;
inline constexpr std::size_t MaxResourceBytes = std::size_t{4} << 20;
inline constexpr std::uint32_t MaxResourceCount = 4096;

// The bytes of resource `id` in the file.
std::vector<std::uint8_t> ReadResource(const std::filesystem::path& file, std::uint32_t id);
// The same from a file's bytes already in memory; `name` only labels the errors.
std::vector<std::uint8_t> ReadResource(std::span<const std::uint8_t> image, std::uint32_t id,
                                       std::string_view name = "<memory>");
// The ids the file's resource section lists, in table order.
std::vector<std::uint32_t> ListResources(std::span<const std::uint8_t> image,
                                         std::string_view name = "<memory>");

} // namespace tavelo::platform::resources
