#pragma once
// The library's table of class factories. Each control registers the function that makes
// an instance of it, by class identifier; the entry points hand the table to the
// registration service, so a container can create exactly the classes that have
// registered. Every object made through the table counts on the library's module counts
// until it is destroyed, which is what decides whether the library may be unloaded.
#include "platform/com/ClassFactory.h"
#include "platform/com/Guid.h"
#include "platform/com/ModuleCounts.h"
#include "platform/com/Registry.h"

#include <functional>

namespace tavelo::frame {

namespace com = platform::com;

using CreateInstanceFunction = std::function<com::DispatchPtr()>;

// Registers, or replaces, the creation function of a class of the library. A class the
// library does not list is a fault of the caller (std::logic_error). Returns true, so a
// control can register from the initialiser of a namespace-scope constant.
bool RegisterClassFactory(const com::CLSID& clsid, CreateInstanceFunction create);

// The factory of a class, or nullptr while its control has not registered one.
com::ClassFactory* FindClassFactory(const com::CLSID& clsid) noexcept;

// The object and lock counts of this library.
com::ModuleCounts& LibraryCounts() noexcept;

// What the four entry points hand to the registration service: the type library, every
// class with its registration data and its factory (if any), and the counts. Registration
// writes exactly the classes that have a factory at that moment, so a control is listed as
// soon as it registers its factory.
com::ServerModule LibraryServerModule();

} // namespace tavelo::frame
