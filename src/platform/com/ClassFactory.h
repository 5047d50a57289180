#pragma once
// Class factories and the counts behind "can this library be unloaded now": a module keeps
// one ModuleCounts; every object its factories create holds a token on it for as long as
// the object lives, and LockServer(true) holds a lock. The library may be unloaded only
// when no object and no lock is alive. The counts belong to the module that creates the
// objects (each loaded library its own), so nothing here is a process-wide singleton.
#include "platform/com/Dispatchable.h"
#include "platform/com/Guid.h"
#include "platform/com/ModuleCounts.h"

#include <functional>
#include <memory>

namespace tavelo::platform::com {

inline constexpr IID IID_IClassFactory = Guid::FromString("{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C03}");

class ClassFactory {
  public:
    virtual ~ClassFactory() = default;
    virtual const CLSID& Clsid() const noexcept = 0;
    // A new instance. Failures are RuntimeError.
    virtual DispatchPtr CreateInstance() = 0;
    virtual void LockServer(bool lock) noexcept = 0;
};

// The usual factory: a creation function; every object it makes holds a token on the
// module's counts until the object is destroyed.
class FunctionClassFactory final : public ClassFactory {
  public:
    using Create = std::function<DispatchPtr()>;
    FunctionClassFactory(CLSID clsid, ModuleCounts& counts, Create create)
        : clsid_(clsid), counts_(&counts), create_(std::move(create)) {}

    const CLSID& Clsid() const noexcept override { return clsid_; }
    DispatchPtr CreateInstance() override;
    void LockServer(bool lock) noexcept override { counts_->Lock(lock); }

  private:
    CLSID clsid_;
    ModuleCounts* counts_;
    Create create_;
};

} // namespace tavelo::platform::com
