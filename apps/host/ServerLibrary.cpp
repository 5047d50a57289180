/*
 * Finds a control library on disk, loads it and drives it through three exported entry points. The
 * constructor resolves the path, loads the file and checks that the entry points exist, so later
 * calls look them up again without testing for null. Failures in loading or in an entry point
 * surface as std::runtime_error with the file's path, whereas Creatable turns every exception into
 * false. EnsureRegistered compares the registry with a loaded library and registers it at the
 * first mismatch.
 */
#include "host/ServerLibrary.h"

#include "platform/com/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <stdexcept>
#include <unistd.h>

namespace tavelo::host {

namespace fs = std::filesystem;
namespace com = platform::com;

namespace {

fs::path OwnExecutable() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

std::string Hex(com::HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return code;
}

} // namespace

fs::path DefaultLibraryPath() {
    if (const char* named = std::getenv("TAVELO_LIBRARY"); named && *named) return named;
    const fs::path self = OwnExecutable();
    if (!self.empty()) {
        // Two levels up from the executable: /opt/t/bin/host gives /opt/t, which the relative
        // candidates are joined to.
        const fs::path prefix = self.parent_path().parent_path();
        for (const char* relative : {
#ifdef TAVELO_INSTALLED_LIBRARY
                 TAVELO_INSTALLED_LIBRARY, // where the install rules put it
#endif
                 "lib/tavelo/libtavelo.so", "lib/libtavelo.so"}) {
            // With an error code, a candidate that cannot be examined counts as absent instead of
            // throwing.
            std::error_code ec;
            if (fs::exists(prefix / relative, ec)) return prefix / relative;
        }
    }
    return TAVELO_BUILT_LIBRARY;
}

ServerLibrary::ServerLibrary(const fs::path& path) {
    std::error_code ec;
    // Canonical fails for a missing file, so that case ends here with the system's message. The
    // absolute result also keeps dlopen from searching the library path.
    path_ = fs::canonical(path, ec);
    if (ec) throw std::runtime_error(path.string() + ": " + ec.message());
    // RTLD_NOW makes an unresolved symbol fail here rather than in a later call.
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(path_.string() + ": " + ::dlerror());
    for (const char* entry : {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject"})
        if (!::dlsym(handle_, entry))
            throw std::runtime_error(path_.string() + ": not a control library (no " +
                                     std::string(entry) + ")");
}

void ServerLibrary::Register() const {
    auto fn = reinterpret_cast<com::DllRegisterServerFn>(::dlsym(handle_, "DllRegisterServer"));
    if (com::HRESULT hr = fn(); hr != com::S_OK)
        throw std::runtime_error(path_.string() + ": registration failed (" + Hex(hr) + ")");
}

void ServerLibrary::Unregister() const {
    auto fn = reinterpret_cast<com::DllUnregisterServerFn>(::dlsym(handle_, "DllUnregisterServer"));
    if (com::HRESULT hr = fn(); hr != com::S_OK)
        throw std::runtime_error(path_.string() + ": unregistration failed (" + Hex(hr) + ")");
}

const com::TypeLibrary& ServerLibrary::TypeLibrary() const {
    auto fn = reinterpret_cast<com::DllGetClassObjectFn>(::dlsym(handle_, "DllGetClassObject"));
    const com::Guid any{};
    void* out = nullptr;
    // Success with a null pointer is also a failure, and the message then carries the success
    // code.
    if (com::HRESULT hr = fn(&any, &com::IID_ITypeLib, &out); hr != com::S_OK || !out)
        throw std::runtime_error(path_.string() + ": no type library (" + Hex(hr) + ")");
    return *static_cast<const com::TypeLibrary*>(out);
}

bool Creatable(std::string_view progId) noexcept {
    try {
        auto record = com::FindClass(progId);
        if (!record) return false;
        com::ServerLibraries::Instance().GetFactory(*record);
        return true;
    } catch (...) {
        return false;
    }
}

void EnsureRegistered(const ServerLibrary& library) {
    const com::TypeLibrary& types = library.TypeLibrary();
    for (const auto& cls : types.CoClasses()) {
        auto record = com::FindClass(cls->Clsid().ToString());
        std::error_code ec;
        // Compares the files, not the spelling of their paths, so a symbolic link to the same file
        // matches. A registered path that no longer exists gives false and leads to registration.
        if (!record || !fs::equivalent(record->serverPath, library.Path(), ec)) {
            // The entry point takes no class argument, so one call serves the whole library and
            // the remaining classes need no check.
            library.Register();
            return;
        }
    }
}

} // namespace tavelo::host
