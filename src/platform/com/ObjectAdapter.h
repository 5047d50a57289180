#pragma once
// How a C++ object type that is not itself an automation::Object travels in a Variant:
// specialise ObjectAdapter<U> with Wrap (shared_ptr<U> -> ObjectPtr, a null pointer giving
// Nothing) and Unwrap (ObjectPtr -> shared_ptr<U>, nullptr when the object is not a U).
// The dispatch binding uses it for member types such as the standard font and picture.
#include "platform/automation/Variant.h"

#include <memory>

namespace tavelo::platform::com {

template <class U> struct ObjectAdapter; // no general definition: specialise per type

} // namespace tavelo::platform::com
