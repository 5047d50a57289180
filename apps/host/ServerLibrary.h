#pragma once
// The control library as the host meets it: found by path (named, installed beside the host,
// or the one this build made), loaded with dlopen, registered and unregistered through its
// entry points, and asked for its type library. Classes are created only through the
// registry and the library's class factories.
#include "platform/com/TypeInfo.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tavelo::host {

// The library to use when none is named: $TAVELO_LIBRARY, then lib/tavelo/libtavelo.so or
// lib/libtavelo.so beside the host's own installation, then the library of this build.
std::filesystem::path DefaultLibraryPath();

// A loaded control library. Loading fails with std::runtime_error naming the file and the
// reason; the library stays loaded for the life of the process (objects of its classes may
// outlive any one caller).
class ServerLibrary {
  public:
    explicit ServerLibrary(const std::filesystem::path& path);

    const std::filesystem::path& Path() const noexcept { return path_; }
    // The entry points; a failing result code becomes std::runtime_error.
    void Register() const;
    void Unregister() const;
    // The library's type library, asked of its DllGetClassObject.
    const platform::com::TypeLibrary& TypeLibrary() const;

  private:
    std::filesystem::path path_;
    void* handle_ = nullptr;
};

// True when the registry leads to a library that creates `progId` (its factory answers).
bool Creatable(std::string_view progId) noexcept;

// Registers `library` unless the registry already leads every class of it to a loadable file.
void EnsureRegistered(const ServerLibrary& library);

} // namespace tavelo::host
