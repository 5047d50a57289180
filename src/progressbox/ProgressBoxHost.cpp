// ProgressBoxSite answered by the host object and the timer on its surface.
#include "progressbox/ProgressBoxHost.h"

#include "platform/control/UserControl.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Timers.h"

namespace tavelo::progressbox {

double ProgressBoxHost::ScaleWidth() {
    return userControl_.ScaleWidth();
}
double ProgressBoxHost::ScaleHeight() {
    return userControl_.ScaleHeight();
}
platform::automation::OLE_COLOR ProgressBoxHost::BackColor() {
    return userControl_.BackColor();
}
platform::gdi::HDC ProgressBoxHost::hDC() {
    return userControl_.hDC();
}
void ProgressBoxHost::Refresh() {
    userControl_.Refresh();
}
void ProgressBoxHost::PropertyChanged(std::string_view name) {
    userControl_.PropertyChanged(name);
}
void ProgressBoxHost::RaiseEvent(std::string_view name,
                                 std::span<platform::automation::Variant> args) {
    // Takes no hold on the bar: a caller whose handler may remove the control must keep itself
    // alive across this call.
    userControl_.RaiseEventArgs(name, args);
}

void ProgressBoxHost::SetTimerEnabled(bool enabled) {
    tmrTimes_.setEnabled(enabled);
}
std::int32_t ProgressBoxHost::TimerInterval() {
    return static_cast<std::int32_t>(tmrTimes_.Interval());
}
void ProgressBoxHost::SetTimerInterval(std::int32_t milliseconds) {
    tmrTimes_.setInterval(milliseconds);
}
std::uint32_t ProgressBoxHost::TickCount() {
    // Milliseconds since the system started, wrapping to 0 after about 49.7 days. Unsigned
    // subtraction keeps a difference right across the wrap: from 4294967290 to 10 is 16 ms.
    return platform::ui::GetTickCount();
}

} // namespace tavelo::progressbox
