#pragma once
// A container's way to the built control library, for tests that load it as a container
// does: a private folder with a registry file of the test's own (the loaded library finds it
// through the environment), a fresh window system, and the library opened with dlopen and
// registered. Header only, so a test that links nothing but the shared platform library can
// use it. The library stays loaded: the window system may still hold objects of its classes.
#include "platform/com/Registry.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tavelo::testsupport {

class LoadedLibrary {
  public:
    // `name` tells the folders of different tests apart.
    explicit LoadedLibrary(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() /
               ("tavelo-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (const char* old = std::getenv("TAVELO_REGISTRY")) oldRegistry_ = old;
        ::setenv("TAVELO_REGISTRY", (dir_ / "registry.json").c_str(), 1);
        platform::ui::ResetWindowSystem(1024, 768);
    }
    ~LoadedLibrary() {
        if (oldRegistry_.empty())
            ::unsetenv("TAVELO_REGISTRY");
        else
            ::setenv("TAVELO_REGISTRY", oldRegistry_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    const std::filesystem::path& Dir() const noexcept { return dir_; }

    // Opens the library file and runs its DllRegisterServer.
    ::testing::AssertionResult Register(const std::filesystem::path& file) {
        library_ = ::dlopen(std::filesystem::canonical(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library_) return ::testing::AssertionFailure() << ::dlerror();
        auto registerServer = reinterpret_cast<platform::com::DllRegisterServerFn>(
            ::dlsym(library_, "DllRegisterServer"));
        if (!registerServer) return ::testing::AssertionFailure() << "no DllRegisterServer";
        if (registerServer() != platform::com::S_OK)
            return ::testing::AssertionFailure() << "DllRegisterServer failed";
        return ::testing::AssertionSuccess();
    }

  private:
    std::filesystem::path dir_;
    std::string oldRegistry_;
    void* library_ = nullptr;
};

} // namespace tavelo::testsupport
