#include "gfx/PixelView.h"
#include "gfx/ReferenceMode.h"

#include "platform/automation/RuntimeError.h"

#include <cstdlib>
#include <cstring>

namespace tavelo::gfx {

void PixelView::OutOfRange() {
    platform::automation::Raise(platform::automation::ErrorNumber::SubscriptOutOfRange);
}

namespace {
bool ReferenceFromEnvironment() noexcept {
    const char* value = std::getenv("TAVELO_GFX_REFERENCE");
    return value && std::strcmp(value, "1") == 0;
}
bool g_referenceLoops = ReferenceFromEnvironment();
} // namespace

bool ReferenceLoops() noexcept { return g_referenceLoops; }
void SetReferenceLoops(bool on) noexcept { g_referenceLoops = on; }

} // namespace tavelo::gfx
