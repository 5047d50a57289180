// The four C entry points a container finds by name in the loaded library. Each hands
// straight through to the registration service with the library's own table; nothing may
// escape as a C++ exception across this boundary, so a failure becomes a result code.
#include "frame/EntryPoints.h"

#include "frame/ClassFactories.h"

#include "platform/com/Registry.h"

namespace com = tavelo::platform::com;
using tavelo::frame::LibraryServerModule;

namespace {
template <class Call> com::HRESULT Guarded(com::HRESULT onFailure, Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return onFailure;
    }
}
} // namespace

TAVELO_EXPORT com::HRESULT DllRegisterServer() {
    return Guarded(com::SELFREG_E_CLASS, [] { return com::RegisterServer(LibraryServerModule()); });
}

TAVELO_EXPORT com::HRESULT DllUnregisterServer() {
    return Guarded(com::SELFREG_E_CLASS,
                   [] { return com::UnregisterServer(LibraryServerModule()); });
}

TAVELO_EXPORT com::HRESULT DllGetClassObject(const com::CLSID* clsid, const com::IID* iid,
                                             void** out) {
    if (out) *out = nullptr;
    return Guarded(com::E_UNEXPECTED,
                   [&] { return com::GetClassObject(LibraryServerModule(), clsid, iid, out); });
}

TAVELO_EXPORT com::HRESULT DllCanUnloadNow() {
    return Guarded(com::S_FALSE, [] { return com::CanUnloadNow(LibraryServerModule()); });
}
