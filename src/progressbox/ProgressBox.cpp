// The ProgressBox's value model: the range, the value and the percentage kept consistent by
// their property procedures, the bar's own look properties, and the timing of the task that
// drives the bar.
#include "progressbox/ProgressBox.h"

#include "frame/modControls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Timers.h"

#include <array>
#include <cmath>
#include <limits>

namespace tavelo::progressbox {

using platform::automation::Variant;

// ---------------------------------------------------------------------------------------
// Value, percentage and range

double ProgressBox::PercentFromValue() const noexcept {
    // A range that cannot place anything (a stored empty or inverted range) puts the value
    // at the start rather than dividing by zero.
    const double range = m_MaxValue - m_MinValue;
    if (!(range > 0) || !std::isfinite(range)) return 0;
    const double p = (m_Value - m_MinValue) * 100 / range;
    return std::isfinite(p) ? p : 0;
}

double ProgressBox::ValueFromPercent() const noexcept {
    return (m_MaxValue - m_MinValue) * m_Percentual / 100 + m_MinValue;
}

void ProgressBox::setValue(double v) {
    // NaN is no position at all; infinities clamp like any other value beyond a limit.
    if (std::isnan(v)) return;
    m_Value = v < m_MinValue ? m_MinValue : (v > m_MaxValue ? m_MaxValue : v);
    if (m_Value == m_MinValue)
        StartTiming();
    else if (m_Value == m_MaxValue)
        StopTiming();
    m_Percentual = PercentFromValue();
    RedrawBar();
    userControl_->PropertyChanged("Value");
    userControl_->PropertyChanged("Percentual");
}

void ProgressBox::setPercentual(double p) {
    if (std::isnan(p)) return;
    m_Percentual = p < 0 ? 0 : (p > 100 ? 100 : p);
    m_Value = ValueFromPercent();
    if (m_Percentual == 0)
        StartTiming();
    else if (m_Percentual == 100)
        StopTiming();
    RedrawBar();
    userControl_->PropertyChanged("Percentual");
    userControl_->PropertyChanged("Value");
}

void ProgressBox::setMinValue(double m) {
    // An infinite limit would make every percentage NaN; it is ignored like an empty range.
    if (!(m < m_MaxValue) || !std::isfinite(m)) return;
    m_MinValue = m;
    if (m > m_Value) {
        m_Value = m;
        userControl_->PropertyChanged("Value");
    }
    m_Percentual = PercentFromValue();
    RedrawBar();
    userControl_->PropertyChanged("MinValue");
    userControl_->PropertyChanged("Percentual");
}

void ProgressBox::setMaxValue(double m) {
    if (!(m > m_MinValue) || !std::isfinite(m)) return;
    m_MaxValue = m;
    if (m < m_Value) {
        m_Value = m;
        userControl_->PropertyChanged("Value");
    }
    m_Percentual = PercentFromValue();
    RedrawBar();
    userControl_->PropertyChanged("MaxValue");
    userControl_->PropertyChanged("Percentual");
}

// ---------------------------------------------------------------------------------------
// The bar's look

void ProgressBox::setStartColor(OLE_COLOR c) {
    m_StartColor = c;
    m_StartRGB = frame::modControls::TranslateOleColor(c);
    RedrawBar();
    userControl_->PropertyChanged("StartColor");
}

void ProgressBox::setFinishColor(OLE_COLOR c) {
    m_FinishColor = c;
    m_FinishRGB = frame::modControls::TranslateOleColor(c);
    RedrawBar();
    userControl_->PropertyChanged("FinishColor");
}

void ProgressBox::setPivotColor(OLE_COLOR c) {
    m_PivotColor = c;
    RedrawBar();
    userControl_->PropertyChanged("PivotColor");
}

void ProgressBox::setGradientStyle(std::int32_t s) {
    m_GradientStyle = s;
    RedrawBar();
    userControl_->PropertyChanged("GradientStyle");
}

void ProgressBox::setText(const std::string& s) {
    m_Text = s;
    RedrawBar();
    userControl_->PropertyChanged("Text");
}

void ProgressBox::setShowPercentual(bool b) {
    m_ShowPercentual = b;
    RedrawBar();
    userControl_->PropertyChanged("ShowPercentual");
}

void ProgressBox::setAlignment(std::int32_t a) {
    m_Alignment = a;
    RedrawBar();
    userControl_->PropertyChanged("Alignment");
}

// ---------------------------------------------------------------------------------------
// Timing

std::int32_t ProgressBox::TimerChangedInterval() const {
    return static_cast<std::int32_t>(tmrTimes_->Interval());
}

void ProgressBox::setTimerChangedInterval(std::int32_t milliseconds) {
    tmrTimes_->setInterval(milliseconds);
    userControl_->PropertyChanged("TimerChangedInterval");
}

void ProgressBox::StartTiming() {
    m_StartTick = static_cast<std::int32_t>(platform::ui::GetTickCount());
    tmrTimes_->setEnabled(true);
}

void ProgressBox::StopTiming() {
    tmrTimes_->setEnabled(false);
}

void ProgressBox::tmrTimes_Timer() {
    // The counter wraps after 2^32 ms: the modular difference is the time elapsed. Beyond
    // 2^31 ms (about 24.8 days) the Long cannot hold it and it stays at its largest value.
    constexpr std::int32_t LongMax = std::numeric_limits<std::int32_t>::max();
    const std::uint32_t ticks =
        platform::ui::GetTickCount() - static_cast<std::uint32_t>(m_StartTick);
    const std::int32_t elapsed =
        ticks > static_cast<std::uint32_t>(LongMax) ? LongMax : static_cast<std::int32_t>(ticks);

    // No estimate (-1) before the bar has moved; one past the Long range (a tiny percentage
    // after a long time) is reported as the largest Long.
    std::int32_t estimated = -1;
    if (m_Percentual > 0) {
        const double total = std::nearbyint(static_cast<double>(elapsed) / m_Percentual * 100);
        estimated =
            total >= static_cast<double>(LongMax) ? LongMax : static_cast<std::int32_t>(total);
    }
    // The handler's changes to the two arguments are not read back.
    std::array<Variant, 2> args{Variant(elapsed), Variant(estimated)};
    RaiseEvent("TimerChange", args);
}

} // namespace tavelo::progressbox
