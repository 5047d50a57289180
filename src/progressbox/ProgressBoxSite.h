#pragma once
// What a ProgressBox needs from its host object and its timer: the scale size of its client
// area, its background colour and drawing context, refreshing what it drew, property-change
// reports, events, and the tmrTimes timer with the tick counter it is measured against. The
// bar's value model, timing and painting talk only to this.
#include "platform/automation/OleColor.h"
#include "platform/automation/Variant.h"
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace tavelo::progressbox {

class ProgressBoxSite {
  public:
    virtual ~ProgressBoxSite() = default;

    // The host object (pixels, the control's scale units).
    virtual double ScaleWidth() = 0;
    virtual double ScaleHeight() = 0;
    virtual platform::automation::OLE_COLOR BackColor() = 0;
    // The control's drawing context, with its font, text colour and transparent text.
    virtual platform::gdi::HDC hDC() = 0;
    virtual void Refresh() = 0;
    virtual void PropertyChanged(std::string_view name) = 0;
    // Raises an event to the container; what the handlers write into args stays there.
    virtual void RaiseEvent(std::string_view name,
                            std::span<platform::automation::Variant> args) = 0;

    // tmrTimes and the millisecond counter (32 bits, wrapping) its ticks are timed by.
    virtual void SetTimerEnabled(bool enabled) = 0;
    virtual std::int32_t TimerInterval() = 0;
    virtual void SetTimerInterval(std::int32_t milliseconds) = 0;
    virtual std::uint32_t TickCount() = 0;
};

} // namespace tavelo::progressbox
