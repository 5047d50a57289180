#include "frame/ClassFactories.h"

#include "frame/TypeLibrary.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace tavelo::frame {
namespace {

// Built on first use, so controls may register from their own static initialisers in any
// order.
std::map<com::CLSID, std::unique_ptr<com::FunctionClassFactory>>& Factories() {
    static std::map<com::CLSID, std::unique_ptr<com::FunctionClassFactory>> factories;
    return factories;
}

} // namespace

com::ModuleCounts& LibraryCounts() noexcept {
    // Never destroyed: an object in some other static storage may release its count on
    // the way out of the process, after this file's statics are gone.
    static com::ModuleCounts& counts = *new com::ModuleCounts;
    return counts;
}

bool RegisterClassFactory(const com::CLSID& clsid, CreateInstanceFunction create) {
    if (!FindClassRegistration(clsid))
        throw std::logic_error("RegisterClassFactory: " + clsid.ToString() +
                               " is not a class of this library");
    if (!create) throw std::logic_error("RegisterClassFactory: no creation function");
    Factories()[clsid] =
        std::make_unique<com::FunctionClassFactory>(clsid, LibraryCounts(), std::move(create));
    return true;
}

com::ClassFactory* FindClassFactory(const com::CLSID& clsid) noexcept {
    auto& factories = Factories();
    auto it = factories.find(clsid);
    return it == factories.end() ? nullptr : it->second.get();
}

com::ServerModule LibraryServerModule() {
    com::ServerModule module;
    module.typeLibrary = &TypeLib();
    module.counts = &LibraryCounts();
    module.addressInModule = reinterpret_cast<const void*>(&LibraryServerModule);
    module.threadingModel = std::string(ThreadingModel);
    for (const auto& r : ClassRegistrations()) {
        com::ServerClass c;
        c.coclass = &ClassInfo(r.className);
        c.progId = ProgId(r.className);
        c.miscStatus = r.miscStatus;
        c.toolboxBitmap = r.toolboxBitmap;
        c.factory = FindClassFactory(r.clsid);
        module.classes.push_back(std::move(c));
    }
    return module;
}

} // namespace tavelo::frame
