#pragma once
// A timer: OnTimer every Interval milliseconds (1..65535; 0 stops it) while Enabled, raised on
// the user-interface thread between other messages. Enabling, or setting the interval, starts
// the count afresh. Never visible and never focused.
#include "platform/ui/Control.h"

namespace tavelo::platform::ui {

class Timer : public Control {
  public:
    Timer();
    ~Timer() override;

    long Interval() const noexcept { return interval_; }
    void setInterval(long milliseconds); // outside 0..65535 raises 380
    bool TimerEnabled() const noexcept { return enabled_; }
    void setTimerEnabled(bool on);
    // The designer's names for the two above.
    bool Enabled() const noexcept { return enabled_; }
    void setEnabled(bool on) { setTimerEnabled(on); }

    std::function<void()> OnTimer;
    virtual void RaiseTimer();

    void CopyPropertiesFrom(const Control& other) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  protected:
    void OnCreated() override;

  private:
    void Restart();
    long interval_ = 0;
    bool enabled_ = true;
};

} // namespace tavelo::platform::ui
