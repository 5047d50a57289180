/*
 * Exercises ReadResource and ListResources on the running program's own ELF file: a byte array
 * sits in a named section, the program reads itself back through /proc/self/exe, and the tests use
 * that image or damaged copies of it. Text turns payload bytes into a string and ErrorOf turns a
 * ResourceError into its message, so a case can compare either one. The fixture owns a directory
 * for the cases that need files on disk. The truncation and table tests first locate the array
 * inside the image, then cut or patch a copy relative to that point.
 */
#include "platform/resources/ElfResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace tavelo::platform::resources {
namespace {

namespace fs = std::filesystem;

// This program's own resource section, so that the tests read a real ELF file the linker
// made: resource 7 = "seven", resource 4242 = "hello", resource 9 empty.
[[gnu::section(".tavelo_resources"), gnu::used]] constexpr std::uint8_t OwnSection[] = {
    'T',  'V',  'R', 'S', 3,   0,   0,   0,                  // magic, count
    0x92, 0x10, 0,   0,   44,  0,   0,   0,   5,   0,  0, 0, // 4242 at 44, 5 bytes
    7,    0,    0,   0,   49,  0,   0,   0,   5,   0,  0, 0, // 7 at 49, 5 bytes
    9,    0,    0,   0,   54,  0,   0,   0,   0,   0,  0, 0, // 9 at 54, empty
    'h',  'e',  'l', 'l', 'o', 's', 'e', 'v', 'e', 'n'};

// An open that fails leaves both iterators at the end, so the result is an empty vector and
// TableOffset then records the failure.
std::vector<std::uint8_t> OwnImage() {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where this program's table starts inside its file.
std::size_t TableOffset(const std::vector<std::uint8_t>& image) {
    // Twelve bytes cover the magic, the count and the first id (4242 is 0x1092, stored 92 10 00
    // 00), so a stray copy of the four magic letters alone does not match.
    auto at = std::search(image.begin(), image.end(), std::begin(OwnSection),
                          std::begin(OwnSection) + 12);
    // ASSERT_NE expands to a bare return, which a function that returns a value cannot hold.
    EXPECT_NE(at, image.end());
    return static_cast<std::size_t>(at - image.begin());
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The message of the ResourceError that `read` raises; empty when it raises none.
template <class F> std::string ErrorOf(F read) {
    // An exception of another type passes through and fails the calling test.
    try {
        read();
    } catch (const ResourceError& e) {
        return e.what();
    }
    return {};
}

class ElfResources : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("tavelo-resources-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        fs::path p = dir_ / name;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before a caller opens the path. Zero bytes still create the file.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    fs::path dir_;
};

TEST_F(ElfResources, ReadsResourcesOfARealFileByIdAndFromMemory) {
    const auto image = OwnImage();
    const fs::path copy = Write("own.so", image);
    EXPECT_EQ(Text(ReadResource(copy, 4242)), "hello");
    EXPECT_EQ(Text(ReadResource(copy, 7)), "seven");
    EXPECT_TRUE(ReadResource(copy, 9).empty());
    EXPECT_EQ(Text(ReadResource(image, 7)), "seven");
    // Ids come back in table order, not sorted.
    EXPECT_EQ(ListResources(image), (std::vector<std::uint32_t>{4242, 7, 9}));
}

TEST_F(ElfResources, FileErrorsNameTheFileAndTheReason) {
    const fs::path text = Write("notes.txt", {'h', 'i', '\n'});
    const fs::path empty = Write("empty.so", {});
    const struct {
        fs::path file;
        std::uint32_t id;
        std::string reason;
    } cases[] = {
        {dir_ / "missing.so", 7, "no such file"},
        {dir_, 7, "not a regular file"},
        {text, 7, "not an ELF file"},
        {empty, 7, "not an ELF file"},
        {fs::path("/proc/self/exe"), 8, "no resource 8"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { ReadResource(c.file, c.id); });
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.file << ": " << message;
        // Searching backwards from position 0 can match only at 0, so this means "starts with".
        // For /proc/self/exe, a link, the message must carry the path as given.
        EXPECT_EQ(message.rfind(c.file.string(), 0), 0u) << message;
    }
}

// Every cut of the file raises a clear error or, when the cut leaves the section and the
// headers whole, still reads the resource; none reads out of bounds (the sanitizer build
// checks that).
TEST_F(ElfResources, TruncatedFilesRaiseErrors) {
    const auto image = OwnImage();
    const std::size_t table = TableOffset(image);
    // The header and entries take 8 + 12 bytes each, so table + 20 ends after the first entry, and
    // table + 50 keeps one byte of "seven", which starts at 49.
    const std::size_t cuts[] = {0,
                                1,
                                4,
                                16,
                                52,
                                63,
                                64,
                                200,
                                table,
                                table + 20,
                                table + 50,
                                image.size() / 2,
                                image.size() - 1};
    for (std::size_t cut : cuts) {
        // Each cut gets a buffer of exactly its own size, so a read past the cut leaves the
        // allocation and the sanitizer can see it.
        const std::vector<std::uint8_t> part(image.begin(), image.begin() + static_cast<long>(cut));
        try {
            EXPECT_EQ(Text(ReadResource(part, 7)), "seven") << cut;
        } catch (const ResourceError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    // Cuts inside the section itself can never read the resource.
    for (std::size_t cut : {table + 20, table + 50})
        EXPECT_FALSE(ErrorOf([&] { ReadResource(std::span(image).first(cut), 7); }).empty()) << cut;
}

// Writes the value little-endian whatever the host's byte order: 40 becomes 28 00 00 00 in hex.
void Put32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST_F(ElfResources, HostileTablesRaiseErrors) {
    const auto image = OwnImage();
    const std::size_t table = TableOffset(image);
    // Entry fields are id, offset, size. The entry for 7 starts at 8 + 12 = 20, with its offset at
    // 24 and size at 28. Size 0xFFFFFFFF plus offset 49 would wrap to 48 in 32 bits and look
    // valid. The last case alters 4242 instead: 44 + 11 = 55, one byte past the 54 of the array,
    // and reading 7 must still fail.
    const struct {
        const char* what;
        std::size_t at; // from the table's start
        std::uint32_t value;
        std::string reason;
    } cases[] = {
        {"bad magic", 0, 0x53525654 ^ 1, "no resource table"},
        {"huge count", 4, 0xFFFFFFFF, "4294967295 resources"},
        {"count past the section", 4, 40, "table runs past the section"},
        {"offset past the section", 8 + 12 + 4, 0xFFFFFFF0, "runs past the section"},
        {"size past the section", 8 + 12 + 8, 0xFFFFFFFF, "runs past the section"},
        {"size just past the end", 8 + 8, 11, "runs past the section"},
    };
    for (const auto& c : cases) {
        auto bad = image;
        Put32(bad, table + c.at, c.value);
        const std::string message = ErrorOf([&] { ReadResource(bad, 7); });
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
}

// Section headers that point outside the file, and a file whose section has another name.
TEST_F(ElfResources, HostileHeadersRaiseErrors) {
    const auto image = OwnImage();
    {
        auto renamed = image;
        const std::string name(ResourceSectionName);
        // The name may occur more than once in the image, so each match is changed. Overwriting
        // its second byte destroys the match, which lets the search resume from the same place,
        // and the length stays the same, so no file offset shifts.
        for (auto at = renamed.begin();
             (at = std::search(at, renamed.end(), name.begin(), name.end())) != renamed.end();)
            *(at + 1) = 'X';
        EXPECT_NE(ErrorOf([&] { ReadResource(renamed, 7); }).find("no resource section"),
                  std::string::npos);
    }
    // 64-bit little-endian: e_shoff at 0x28, e_shnum at 0x3C, e_shstrndx at 0x3E.
    ASSERT_EQ(image[4], 2);
    // Copied with memcpy because a byte buffer promises no alignment for a 64-bit read.
    const std::uint64_t shoff = [&] {
        std::uint64_t v = 0;
        std::memcpy(&v, &image[0x28], 8);
        return v;
    }();
    // One byte is enough for each: 0x2F is the top byte of e_shoff, 0x3D the high byte of e_shnum
    // (at least 65280 sections), and 0x3E the low byte of e_shstrndx (index 254 or more).
    const struct {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    } cases[] = {
        {"section table past the end", 0x2F, 0x7F},
        {"section count huge", 0x3D, 0xFF},
        {"string table index out of range", 0x3E, 0xFE},
    };
    for (const auto& c : cases) {
        auto bad = image;
        bad[c.at] = c.value;
        EXPECT_FALSE(ErrorOf([&] { ReadResource(bad, 7); }).empty()) << c.what;
    }
    // Every section's offset and size made huge in turn: errors, never a read outside.
    std::uint16_t shnum = 0;
    std::memcpy(&shnum, &image[0x3C], 2);
    for (std::uint16_t i = 0; i < shnum; ++i) {
        // In a 64-byte section header, sh_offset is at 0x18 and sh_size at 0x20.
        for (std::size_t field : {0x18, 0x20}) {
            auto bad = image;
            const std::size_t at = shoff + i * 64u + field;
            ASSERT_LE(at + 8, bad.size());
            std::memset(&bad[at], 0x7F, 8);
            // Damage to a section the reader does not need may leave the resource readable, so
            // both a correct read and a ResourceError pass.
            try {
                EXPECT_EQ(Text(ReadResource(bad, 7)), "seven");
            } catch (const ResourceError&) {
            }
        }
    }
}

} // namespace
} // namespace tavelo::platform::resources
