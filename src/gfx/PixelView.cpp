/*
 * Answers which loops and vector widths may be used, by combining processor support with switches
 * that start from environment variables. Each switch lives in a function-local static that its
 * setter overwrites, so a later call to the query sees the change. The range error for pixel views
 * is also raised from here.
 */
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
// Exactly "1" turns a switch on; unset, empty, "0" or "true" leave it off.
bool EnvironmentSays(const char* name) noexcept {
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}
// Read once, on first use, so a static initialiser elsewhere sees the environment too.
bool& ReferenceFlag() noexcept {
    static bool flag = EnvironmentSays("TAVELO_GFX_REFERENCE");
    return flag;
}
bool& NarrowFlag() noexcept {
    static bool flag = EnvironmentSays("TAVELO_GFX_NARROW");
    return flag;
}
bool& AtMost256Flag() noexcept {
    static bool flag = EnvironmentSays("TAVELO_GFX_MAX256");
    return flag;
}
bool ProcessorHasAvx512Bytes() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    // All three are tested because some processors have avx512f and avx512bw but lack avx512vbmi.
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}
bool ProcessorHasAvx2() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}
} // namespace

bool ReferenceLoops() noexcept {
    return ReferenceFlag();
}
void SetReferenceLoops(bool on) noexcept {
    ReferenceFlag() = on;
}
bool WideVectors() noexcept {
    return ProcessorHasAvx2() && !NarrowFlag();
}
void SetNarrowVectors(bool on) noexcept {
    NarrowFlag() = on;
}
bool Vectors512() noexcept {
    // The narrow switch rules out both widths, while the 256 switch alone leaves WideVectors()
    // unaffected.
    return ProcessorHasAvx512Bytes() && !AtMost256Flag() && !NarrowFlag();
}
void SetVectorsAtMost256(bool on) noexcept {
    AtMost256Flag() = on;
}

} // namespace tavelo::gfx
