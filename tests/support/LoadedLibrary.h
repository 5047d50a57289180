#pragma once
// The built control library loaded the way a container loads it: a registry of the test's
// own in a fresh temporary folder (TAVELO_REGISTRY), the library opened with dlopen and
// registered through its DllRegisterServer. Header-only, for test programs that link only
// the shared platform library. The library stays loaded afterwards: the window system may
// still hold objects of its classes.
#include "platform/com/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tavelo::testsupport {

class LoadedLibrary {
  public:
    // `tag` names the temporary folder; `file` is the library's path.
    LoadedLibrary(const std::string& tag, const std::filesystem::path& file)
        : dir_(std::filesystem::temp_directory_path() /
               ("tavelo-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (const char* old = std::getenv("TAVELO_REGISTRY")) oldRegistry_ = old;
        ::setenv("TAVELO_REGISTRY", (dir_ / "registry.json").c_str(), 1);
        handle_ = ::dlopen(std::filesystem::canonical(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            ADD_FAILURE() << ::dlerror();
            return;
        }
        auto registerServer = reinterpret_cast<platform::com::DllRegisterServerFn>(
            ::dlsym(handle_, "DllRegisterServer"));
        registered_ = registerServer && registerServer() == platform::com::S_OK;
    }
    ~LoadedLibrary() {
        if (oldRegistry_.empty())
            ::unsetenv("TAVELO_REGISTRY");
        else
            ::setenv("TAVELO_REGISTRY", oldRegistry_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Loaded and registered.
    bool Ready() const noexcept { return handle_ && registered_; }
    const std::filesystem::path& Dir() const noexcept { return dir_; }

  private:
    std::filesystem::path dir_;
    std::string oldRegistry_;
    void* handle_ = nullptr;
    bool registered_ = false;
};

} // namespace tavelo::testsupport
