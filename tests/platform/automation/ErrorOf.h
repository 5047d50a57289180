#pragma once
// The runtime error number a call raises, 0 when it returns: lets a table of cases state
// the expected error beside each input.
#include "platform/automation/RuntimeError.h"

namespace tavelo::platform::automation::test_support {

template <class F> int ErrorOf(F&& call) {
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace tavelo::platform::automation::test_support
