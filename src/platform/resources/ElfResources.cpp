/*
 * Pulls one resource, or the list of ids, out of an ELF image held in memory. SectionBytes finds
 * the named section through libelf and copies it out, Table decodes and checks the entries, and
 * the public functions then search or list them. The overload taking a path only loads the file
 * and hands its bytes to the in-memory one. Each size is tested before the bytes it covers are
 * read or copied, and that order must be kept.
 */
#include "platform/resources/ElfResources.h"

#include <gelf.h>
#include <libelf.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace tavelo::platform::resources {
namespace {

// Being noreturn, it may end a function that has to return a value, as in SectionBytes and
// ReadResource.
[[noreturn]] void Fail(std::string_view name, const std::string& reason) {
    throw ResourceError(std::string(name) + ": " + reason);
}

// Does no bounds check: the caller must ensure that at + 4 does not pass the end. Assembling
// single bytes works for any alignment and host byte order; 10 01 00 00 in hex gives 0x110, or
// 272.
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

struct ElfCloser {
    void operator()(Elf* e) const noexcept { elf_end(e); }
};

// The resource section's bytes, copied out of the image.
std::vector<std::uint8_t> SectionBytes(std::span<const std::uint8_t> image, std::string_view name) {
    if (image.size() > MaxFileBytes)
        Fail(name, "file too large (" + std::to_string(image.size()) + " bytes)");
    // libelf requires this version handshake before its other calls.
    if (elf_version(EV_CURRENT) == EV_NONE) Fail(name, "libelf unusable");
    // libelf reads only (ELF_C_READ); it asks for a writable pointer all the same.
    std::vector<char> copy(image.begin(), image.end());
    // elf_memory works on the buffer in place, so `copy` must outlive the handle. Declared later,
    // `elf` is destroyed first.
    std::unique_ptr<Elf, ElfCloser> elf(elf_memory(copy.data(), copy.size()));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) Fail(name, "not an ELF file");
    // Index of the string table that holds the section names, needed by elf_strptr below.
    std::size_t names = 0;
    if (elf_getshdrstrndx(elf.get(), &names) != 0)
        Fail(name, std::string("damaged ELF file: ") + elf_errmsg(-1));
    for (Elf_Scn* scn = elf_nextscn(elf.get(), nullptr); scn; scn = elf_nextscn(elf.get(), scn)) {
        GElf_Shdr header;
        if (!gelf_getshdr(scn, &header))
            Fail(name, std::string("damaged ELF file: ") + elf_errmsg(-1));
        const char* sectionName = elf_strptr(elf.get(), names, header.sh_name);
        if (!sectionName || ResourceSectionName != sectionName) continue;
        // A NOBITS section has a size in its header but occupies no space in the file.
        if (header.sh_type == SHT_NOBITS) Fail(name, "resource section holds no bytes");
        if (header.sh_size > MaxSectionBytes)
            Fail(name, "resource section too large (" + std::to_string(header.sh_size) + " bytes)");
        // libelf checks that the section lies inside the file.
        Elf_Data* data = elf_rawdata(scn, nullptr);
        if (!data) Fail(name, std::string("damaged resource section: ") + elf_errmsg(-1));
        // An empty section may have a null buffer. It passes here as an empty vector, and Table
        // then rejects it as shorter than its header.
        if (data->d_size != header.sh_size || (data->d_size > 0 && !data->d_buf))
            Fail(name, "damaged resource section");
        const auto* begin = static_cast<const std::uint8_t*>(data->d_buf);
        // Copied because libelf's data goes away with the handle on return.
        return std::vector<std::uint8_t>(begin, begin + data->d_size);
    }
    Fail(name, "no resource section " + std::string(ResourceSectionName));
}

struct Entry {
    std::uint32_t id, offset, size;
};

// The checked table: every entry lies inside the section.
std::vector<Entry> Table(std::span<const std::uint8_t> section, std::string_view name) {
    // The length test comes first so that memcmp and the read of the count stay inside the
    // section.
    if (section.size() < ResourceHeaderBytes ||
        std::memcmp(section.data(), ResourceMagic, sizeof ResourceMagic) != 0)
        Fail(name, "damaged resource section: no resource table");
    const std::uint32_t count = U32(section, 4);
    if (count > MaxResourceCount)
        Fail(name, "damaged resource section: " + std::to_string(count) + " resources");
    // Three entries need 8 + 3 * 12 = 44 bytes. Passing this test is what lets the loop call U32
    // unchecked.
    if (ResourceHeaderBytes + std::size_t{count} * ResourceEntryBytes > section.size())
        Fail(name, "damaged resource section: table runs past the section");
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entry 2 starts at 8 + 2 * 12 = 32, with its id at 32, offset at 36 and size at 40.
        const std::size_t at = ResourceHeaderBytes + std::size_t{i} * ResourceEntryBytes;
        Entry e{U32(section, at), U32(section, at + 4), U32(section, at + 8)};
        // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would become 0x10
        // and pass.
        if (std::uint64_t{e.offset} + e.size > section.size())
            Fail(name, "damaged resource section: resource " + std::to_string(e.id) +
                           " runs past the section");
        if (e.size > MaxResourceBytes)
            Fail(name, "resource " + std::to_string(e.id) + " too large (" +
                           std::to_string(e.size) + " bytes)");
        entries.push_back(e);
    }
    return entries;
}

} // namespace

// The whole table is checked before the search, so one bad entry fails the lookup of any id. When
// an id occurs twice, the first entry wins.
std::vector<std::uint8_t> ReadResource(std::span<const std::uint8_t> image, std::uint32_t id,
                                       std::string_view name) {
    const std::vector<std::uint8_t> section = SectionBytes(image, name);
    for (const Entry& e : Table(section, name))
        if (e.id == id)
            return std::vector<std::uint8_t>(section.begin() + e.offset,
                                             section.begin() + e.offset + e.size);
    Fail(name, "no resource " + std::to_string(id));
}

// Ids that occur twice are listed twice. A table with no entries gives an empty list, while a
// missing section raises an error.
std::vector<std::uint32_t> ListResources(std::span<const std::uint8_t> image,
                                         std::string_view name) {
    const std::vector<std::uint8_t> section = SectionBytes(image, name);
    std::vector<std::uint32_t> ids;
    for (const Entry& e : Table(section, name))
        ids.push_back(e.id);
    return ids;
}

std::vector<std::uint8_t> ReadResource(const std::filesystem::path& file, std::uint32_t id) {
    const std::string name = file.string();
    std::error_code ec;
    // The error_code overloads keep filesystem exceptions from escaping, so failures surface as
    // ResourceError.
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (!std::filesystem::exists(file, ec)) Fail(name, "no such file");
        Fail(name, "not a regular file");
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) Fail(name, ec.message());
    // Tested before the buffer is allocated, since SectionBytes would refuse the image only after
    // it had been read.
    if (size > MaxFileBytes) Fail(name, "file too large (" + std::to_string(size) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(name, std::string("cannot open: ") + std::strerror(errno));
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // A file that shrank after its size was taken gives a short read and is refused here.
    if (in.gcount() != static_cast<std::streamsize>(image.size())) Fail(name, "cannot read");
    return ReadResource(image, id, name);
}

} // namespace tavelo::platform::resources
