#pragma once
// The window system: one per process, on the user-interface thread. It starts on first use with
// the headless backend (1024 x 768). Start replaces the backend (destroying every window);
// Reset brings a fresh state for a test: no windows, empty queue, no focus or capture, the clock
// at 0, no idle hook.
#include "platform/ui/Backend.h"

#include <memory>

namespace tavelo::platform::ui {

void StartWindowSystem(std::unique_ptr<Backend> backend);
void ResetWindowSystem(int screenWidth = 1024, int screenHeight = 768);
Backend& CurrentBackend();

} // namespace tavelo::platform::ui
