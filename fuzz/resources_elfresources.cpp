// Resources read out of arbitrary bytes taken as a library file: either the resource bytes,
// inside the caps, or ResourceError, never a crash or a read outside the input.
#include "platform/resources/ElfResources.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavelo::platform::resources;
    const std::span<const std::uint8_t> image(data, size);
    try {
        for (std::uint32_t id : ListResources(image)) {
            const auto bytes = ReadResource(image, id);
            if (bytes.size() > MaxResourceBytes || bytes.size() > size) std::abort();
        }
    } catch (const ResourceError&) {
    }
    try {
        ReadResource(image, 30000);
    } catch (const ResourceError&) {
    }
    return 0;
}
