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
// Read once, on first use, so a static initialiser elsewhere sees the environment too.
bool& ReferenceFlag() noexcept {
    static bool flag = [] {
        const char* value = std::getenv("TAVELO_GFX_REFERENCE");
        return value && std::strcmp(value, "1") == 0;
    }();
    return flag;
}
} // namespace

bool ReferenceLoops() noexcept { return ReferenceFlag(); }
void SetReferenceLoops(bool on) noexcept { ReferenceFlag() = on; }

} // namespace tavelo::gfx
