#pragma once
// The library's exported registration entry points (C linkage, default visibility), for
// code linked with the library directly; a container finds them by name after dlopen.
#include "platform/com/Guid.h"

#define TAVELO_EXPORT extern "C" __attribute__((visibility("default")))

TAVELO_EXPORT tavelo::platform::com::HRESULT DllRegisterServer();
TAVELO_EXPORT tavelo::platform::com::HRESULT DllUnregisterServer();
TAVELO_EXPORT tavelo::platform::com::HRESULT
DllGetClassObject(const tavelo::platform::com::CLSID* clsid, const tavelo::platform::com::IID* iid,
                  void** out);
TAVELO_EXPORT tavelo::platform::com::HRESULT DllCanUnloadNow();
