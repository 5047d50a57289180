#pragma once
// The one place that knows the concrete backends. The window system starts with the backend
// named here; tests and the headless host use "headless".
#include "platform/ui/Backend.h"

#include <memory>
#include <string_view>

namespace tavelo::platform::ui {

// "headless" (width x height screen); "sdl", real windows (RuntimeError 5 when built without
// SDL2 or when no display can be opened); "auto", real windows when SDL2 is built in and a
// display is there, else headless. No display means neither DISPLAY nor WAYLAND_DISPLAY is
// set, or SDL_VIDEODRIVER asks for SDL's "dummy" or "offscreen" driver; a display that fails
// to open also gives headless. Unknown names throw RuntimeError 5.
std::unique_ptr<Backend> CreateBackend(std::string_view name, int screenWidth = 1024,
                                       int screenHeight = 768);

// True when the SDL2 backend is built in.
bool HasInteractiveBackend() noexcept;
// True when "auto" would try real windows: built in, and a display to show them on.
bool DisplayAvailable() noexcept;

} // namespace tavelo::platform::ui
