#pragma once
// The built control library, loaded and registered in a registry file of the test's own
// (never the user's), with the locale the host tests pin. The file goes when this does.
#include "host/ServerLibrary.h"

#include "platform/locale/Locale.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace tavelo::host::testing {

class RegisteredLibrary {
  public:
    // `tag` keeps the files of test programs that run side by side apart.
    explicit RegisteredLibrary(const std::string& tag)
        : registry_(std::filesystem::temp_directory_path() /
                    ("tavelo-host-" + tag + "-" + std::to_string(::getpid()) + ".json")) {
        ::setenv("TAVELO_REGISTRY", registry_.c_str(), 1);
        platform::locale::SetLocale("en_US");
        library_ = std::make_unique<ServerLibrary>(DefaultLibraryPath());
        EnsureRegistered(*library_);
    }
    ~RegisteredLibrary() {
        std::filesystem::remove(registry_);
        std::filesystem::remove(registry_.string() + ".lock");
    }
    RegisteredLibrary(const RegisteredLibrary&) = delete;
    RegisteredLibrary& operator=(const RegisteredLibrary&) = delete;

    ServerLibrary& Library() noexcept { return *library_; }
    const platform::com::TypeLibrary& Types() const { return library_->TypeLibrary(); }

  private:
    std::filesystem::path registry_;
    std::unique_ptr<ServerLibrary> library_;
};

} // namespace tavelo::host::testing
