/*
 * Makes an object through the stored creation function, turns an empty result into error 5, and
 * counts the object on the module before returning it.
 */
#include "platform/com/ClassFactory.h"

#include "platform/automation/RuntimeError.h"

namespace tavelo::platform::com {

DispatchPtr FunctionClassFactory::CreateInstance() {
    DispatchPtr object = create_();
    if (!object)
        throw automation::RuntimeError(automation::ErrorNumber::InvalidProcedureCall,
                                       "the class factory made no object");
    object->TrackOn(*counts_);
    return object;
}

} // namespace tavelo::platform::com
