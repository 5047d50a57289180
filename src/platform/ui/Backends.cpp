// The one place that names the concrete backends.
#include "platform/ui/Backends.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/HeadlessBackend.h"
#if TAVELO_HAVE_SDL2
#include "platform/ui/SdlBackend.h"
#endif

#include <cstdlib>
#include <string>

namespace tavelo::platform::ui {

namespace {

// A variable set to the empty string counts as unset.
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

bool HasInteractiveBackend() noexcept {
    return TAVELO_HAVE_SDL2 != 0;
}

bool DisplayAvailable() noexcept {
    if (!HasInteractiveBackend()) return false;
    // A named driver decides alone, without a look at DISPLAY: "x11" gives true even when no
    // display variable is set. CreateBackend's fallback covers a wrong guess.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
        const std::string d = driver;
        return d != "dummy" && d != "offscreen";
    }
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

std::unique_ptr<Backend> CreateBackend(std::string_view name, int screenWidth, int screenHeight) {
    if (name == "headless") {
        // Both sides must lie in 1 to 16384. The limits apply to the headless screen only; "sdl"
        // ignores the size arguments.
        if (screenWidth <= 0 || screenHeight <= 0 || screenWidth > 16384 || screenHeight > 16384)
            throw automation::RuntimeError(automation::ErrorNumber::InvalidPropertyValue,
                                           "screen size");
        return std::make_unique<HeadlessBackend>(screenWidth, screenHeight);
    }
    if (name == "sdl") {
#if TAVELO_HAVE_SDL2
        return std::make_unique<SdlBackend>();
#else
        throw automation::RuntimeError(5, "Invalid procedure call: built without SDL2");
#endif
    }
    if (name == "auto") {
        if (DisplayAvailable()) {
            // Only RuntimeError leads to the headless fallback; other exceptions, such as
            // bad_alloc, reach the caller.
            try {
                return CreateBackend("sdl");
            } catch (const automation::RuntimeError&) {
                // A display that cannot be opened is no display.
            }
        }
        // The requested size is first checked here, so "auto" with a width of 0 fails only when it
        // ends up headless.
        return CreateBackend("headless", screenWidth, screenHeight);
    }
    throw automation::RuntimeError(5, "Invalid procedure call: unknown backend '" +
                                          std::string(name) + "'");
}

} // namespace tavelo::platform::ui
