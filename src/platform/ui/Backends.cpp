// The one place that names the concrete backends.
#include "platform/ui/Backends.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/HeadlessBackend.h"

#include <string>

namespace tavelo::platform::ui {

std::unique_ptr<Backend> CreateBackend(std::string_view name, int screenWidth, int screenHeight) {
    if (name == "headless") {
        if (screenWidth <= 0 || screenHeight <= 0 || screenWidth > 16384 || screenHeight > 16384)
            throw automation::RuntimeError(automation::ErrorNumber::InvalidPropertyValue,
                                           "screen size");
        return std::make_unique<HeadlessBackend>(screenWidth, screenHeight);
    }
    throw automation::RuntimeError(5, "Invalid procedure call: unknown backend '" +
                                          std::string(name) + "'");
}

} // namespace tavelo::platform::ui
