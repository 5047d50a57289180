#pragma once
// The real surroundings of a ProgressBox: its host object (UserControl) and the timer
// tmrTimes on its surface. It answers the ProgressBox's ProgressBoxSite calls.
#include "progressbox/ProgressBoxSite.h"

namespace tavelo::platform::control {
class UserControl;
}
namespace tavelo::platform::ui {
class Timer;
}

namespace tavelo::progressbox {

class ProgressBoxHost final : public ProgressBoxSite {
  public:
    ProgressBoxHost(platform::control::UserControl& userControl, platform::ui::Timer& tmrTimes)
        : userControl_(userControl), tmrTimes_(tmrTimes) {}

    double ScaleWidth() override;
    double ScaleHeight() override;
    platform::automation::OLE_COLOR BackColor() override;
    platform::gdi::HDC hDC() override;
    void Refresh() override;
    void PropertyChanged(std::string_view name) override;
    void RaiseEvent(std::string_view name, std::span<platform::automation::Variant> args) override;

    void SetTimerEnabled(bool enabled) override;
    std::int32_t TimerInterval() override;
    void SetTimerInterval(std::int32_t milliseconds) override;
    std::uint32_t TickCount() override;

  private:
    platform::control::UserControl& userControl_;
    platform::ui::Timer& tmrTimes_;
};

} // namespace tavelo::progressbox
