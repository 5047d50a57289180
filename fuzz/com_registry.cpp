// The registry file is outside input: another program, or a damaged disk, may have written
// it. Reading any bytes must give an error or a tree, never a crash.
#include "platform/com/Registry.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace tavelo::platform::com;

namespace {
void Walk(const RegistryKey& key, int depth) {
    if (depth > 100) return;
    for (const std::string& name : key.ValueNames())
        (void)name;
    (void)key.Empty();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tavelo-fuzz-registry-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    RegistryStore store(file);
    try {
        store.Read([](const RegistryKey& root) { Walk(root, 0); });
        (void)store.SubKeys("CLSID");
        (void)store.GetString("Tavelo.DateBox\\CLSID");
    } catch (const std::exception&) {
        // A clear error is the expected answer to a damaged file.
    }
    // Each input cleans up after itself, so a run leaves nothing in the temporary directory.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(std::filesystem::path(file.string() + ".lock"), ec);
    return 0;
}
