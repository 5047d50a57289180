#pragma once
// The one place that knows the concrete backends. The window system starts with the backend
// named here; tests and the headless host use "headless".
#include "platform/ui/Backend.h"

#include <memory>
#include <string_view>

namespace tavelo::platform::ui {

// "headless" (width x height screen). Unknown names throw RuntimeError 5.
std::unique_ptr<Backend> CreateBackend(std::string_view name, int screenWidth = 1024,
                                       int screenHeight = 768);

} // namespace tavelo::platform::ui
