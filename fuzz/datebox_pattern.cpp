// Date patterns come from stored forms and scripts: any bytes must parse into a field list
// whose records are consistent, without touching memory out of bounds.
#include "datebox/DateFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavelo::datebox;
    const std::string_view pattern(reinterpret_cast<const char*>(data), size);
    const auto fields = ParseFormat(pattern);
    if (fields.empty()) std::abort();
    for (const FieldInfo& r : fields) {
        const bool consistent = r.IsLiteral ? (r.Part == -1 && r.Digits == -1 && !r.Editable)
                                            : (r.Part >= Year && r.Part <= Second &&
                                               r.Editable == (r.Digits == 2 || r.Digits == 4));
        if (!consistent || r.Width != -1 || r.Control != -1) std::abort();
    }
    return 0;
}
