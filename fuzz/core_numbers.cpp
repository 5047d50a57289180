// Number conversion from arbitrary text: Val never fails except on overflow, the locale
// conversions give a value or error 13 / 6, IsNumeric agrees with CDbl, and every result
// is finite and in range.
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tavelo::platform;

namespace {
// Runs one conversion and accepts a normal return or error 6; error 13 passes only when
// allowMismatch is set, and any other number aborts. Only RuntimeError is caught, so another
// exception type escapes and ends the run.
template <class F> void ExpectValueOrError(F&& call, bool allowMismatch) {
    try {
        call();
    } catch (const automation::RuntimeError& e) {
        if (e.number() != 6 && !(allowMismatch && e.number() == 13)) std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ExpectValueOrError(
        [&] {
            if (!std::isfinite(automation::Val(text))) std::abort();
        },
        false);
    for (const char* name : {"it_IT", "en_US"}) {
        locale::SetLocale(name);
        bool numeric = automation::IsNumeric(text);
        try {
            double value = automation::CDbl(text);
            if (!numeric || !std::isfinite(value)) std::abort();
            std::string back = automation::CStr(value);
            // CStr may drop trailing digits, so an inexact round trip passes within a relative
            // 1e-14: for 1000 the two may differ by about 1e-11. Magnitudes up to 1e-300 are
            // exempt from this check.
            if (automation::CDbl(back) != value && std::fabs(value) > 1e-300 &&
                std::fabs(automation::CDbl(back) - value) > std::fabs(value) * 1e-14)
                std::abort();
        } catch (const automation::RuntimeError& e) {
            // Error 13 aborts if IsNumeric accepted the text, which also covers CDbl rejecting
            // CStr's own output above. Error 6 passes whatever IsNumeric said.
            if (e.number() == 13 ? numeric : e.number() != 6) std::abort();
        }
        ExpectValueOrError([&] { (void)automation::CInt(text); }, true);
        ExpectValueOrError([&] { (void)automation::CLng(text); }, true);
        ExpectValueOrError(
            [&] {
                // A double such as 1e300 exceeds float range, so it must raise error 6, not become
                // infinity.
                float f = automation::CSng(text);
                if (std::isinf(f)) std::abort();
            },
            true);
        ExpectValueOrError([&] { (void)automation::CBool(text); }, true);
    }
    return 0;
}
