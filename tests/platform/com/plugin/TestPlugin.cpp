// A server library for the registration tests: one class, Gadget, behind the four entry
// points, which hand straight through to the registration service.
#include "Gadget.h"

namespace {

using namespace tavelo::platform;

com::ModuleCounts counts;
com::FunctionClassFactory factory(gadget::Library().CoClass("Gadget").Clsid(), counts,
                                  [] { return std::make_shared<gadget::Gadget>(); });

extern "C" com::HRESULT DllRegisterServer();

const com::ServerModule& Module() {
    static const com::ServerModule module{
        &gadget::Library(),
        {{&gadget::Library().CoClass("Gadget"), "TestLib.Gadget", 0x20191, 30002, &factory}},
        &counts,
        reinterpret_cast<const void*>(&DllRegisterServer),
        "Apartment"};
    return module;
}

} // namespace

extern "C" {
com::HRESULT DllRegisterServer() {
    return com::RegisterServer(Module());
}
com::HRESULT DllUnregisterServer() {
    return com::UnregisterServer(Module());
}
com::HRESULT DllGetClassObject(const com::CLSID* clsid, const com::IID* iid, void** out) {
    return com::GetClassObject(Module(), clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() {
    return com::CanUnloadNow(Module());
}
}
