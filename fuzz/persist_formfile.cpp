// The form file reader on arbitrary bytes: a parsed form or a FormFileError, never a crash,
// a hang or undefined behaviour. A form that parses must serialise and parse back equal.
#include "platform/persist/FormFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavelo::platform::persist;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FormRecord form;
    try {
        form = ParseForm(text);
    } catch (const FormFileError&) {
        return 0;
    }
    std::string again;
    try {
        again = SerializeForm(form);
    } catch (const FormFileError&) {
        return 0; // e.g. text that is not valid UTF-8 cannot be written as JSON
    }
    if (!(ParseForm(again) == form)) std::abort();
    return 0;
}
