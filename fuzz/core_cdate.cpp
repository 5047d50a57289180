// Date recognition from arbitrary text: either a valid date or runtime error 13, in both a
// day-first and a month-first locale, and IsDate agreeing with CDate.
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tavelo::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"it_IT", "en_US"}) {
        locale::SetLocale(name);
        bool recognised = automation::IsDate(text);
        try {
            automation::Date d = automation::CDate(text);
            if (!recognised || !d.IsValid()) std::abort();
            (void)automation::CStr(d);
        } catch (const automation::RuntimeError& e) {
            if (recognised || e.number() != 13) std::abort();
        }
    }
    return 0;
}
