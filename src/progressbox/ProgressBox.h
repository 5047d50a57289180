#pragma once
// ProgressBox: a progress bar that keeps a value inside a range, together with the same
// position as a percentage, and draws itself as a colour gradient (linear, Gaussian or
// quadratic Gaussian) with an optional caption. From the moment its value is set back to the
// minimum it times the task behind it and reports the elapsed and the projected total time
// through TimerChange until the value reaches the maximum. It works in pixels.
#include "platform/automation/OleColor.h"
#include "platform/automation/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/control/UserControl.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Picture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tavelo::gfx {
class clsGFX_2D;
}
namespace tavelo::platform::ui {
class Timer;
}

namespace tavelo::progressbox {

using platform::automation::OLE_COLOR;

// The three channels of a colour value (red in the low byte).
struct RGBParts {
    std::int32_t red = 0, green = 0, blue = 0;
};
void SplitRGB(std::int32_t colour, RGBParts& parts) noexcept;

class ProgressBox : public platform::com::DispatchObject<ProgressBox>,
                    public platform::control::UserControlEvents {
    struct PrivateTag {};

  public:
    static constexpr OLE_COLOR DefaultGradientColor = 0x8000000Du; // the selection colour
    static constexpr OLE_COLOR DefaultBackColor = 0x8000000Fu;     // button face
    static constexpr OLE_COLOR DefaultForeColor = 0x80000012u;     // button text
    static constexpr long DefaultTimerInterval = 250;

    // A ProgressBox on its own host object, with its timer, as a container creates it.
    static std::shared_ptr<ProgressBox> Create();
    explicit ProgressBox(PrivateTag);
    ~ProgressBox() override;
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    static const platform::com::DispatchBinding<ProgressBox>& Binding();
    void* QueryInterface(const platform::com::IID& iid) override;
    platform::com::ConnectionPointContainer* ConnectionPoints() override;
    platform::control::UserControl& Host() noexcept { return *userControl_; }
    platform::ui::Timer& tmrTimes() noexcept { return *tmrTimes_; }

    // Notifications of the host object.
    void InitProperties() override;
    void ReadProperties(platform::persist::PropertyBag& bag) override;
    void WriteProperties(platform::persist::PropertyBag& bag) override;
    void Resize() override;
    void Paint() override;
    void Click() override;
    void DblClick() override;
    void KeyDown(std::int16_t& keyCode, std::int16_t shift) override;
    void KeyPress(std::int16_t& keyAscii) override;
    void KeyUp(std::int16_t& keyCode, std::int16_t shift) override;
    void MouseDown(std::int16_t button, std::int16_t shift, float x, float y) override;
    void MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
    void MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override;

    // The control's own container properties, kept by the host object.
    OLE_COLOR BackColor() const;
    void setBackColor(OLE_COLOR c);
    OLE_COLOR ForeColor() const;
    void setForeColor(OLE_COLOR c);
    bool Enabled() const;
    void setEnabled(bool b);
    std::shared_ptr<platform::gdi::StdFont> Font() const;
    void setFont(std::shared_ptr<platform::gdi::StdFont> font);
    std::int32_t BorderStyle() const;
    void setBorderStyle(std::int32_t s);
    std::int32_t Appearance() const;
    void setAppearance(std::int32_t a);
    std::int32_t hWnd() const;
    std::shared_ptr<platform::gdi::StdPicture> MouseIcon() const;
    void setMouseIcon(std::shared_ptr<platform::gdi::StdPicture> icon);
    std::int16_t MousePointer() const;
    void setMousePointer(std::int16_t pointer);

    // The bar's own properties.
    OLE_COLOR StartColor() const { return m_StartColor; }
    void setStartColor(OLE_COLOR c);
    OLE_COLOR FinishColor() const { return m_FinishColor; }
    void setFinishColor(OLE_COLOR c);
    OLE_COLOR PivotColor() const { return m_PivotColor; }
    void setPivotColor(OLE_COLOR c);
    std::int32_t GradientStyle() const { return m_GradientStyle; }
    void setGradientStyle(std::int32_t s);
    const std::string& Text() const { return m_Text; }
    void setText(const std::string& s);
    bool ShowPercentual() const { return m_ShowPercentual; }
    void setShowPercentual(bool b);
    std::int32_t Alignment() const { return m_Alignment; }
    void setAlignment(std::int32_t a);
    std::int32_t TimerChangedInterval() const;
    void setTimerChangedInterval(std::int32_t milliseconds);

    // The value model.
    double Value() const { return m_Value; }
    void setValue(double v);
    double Percentual() const { return m_Percentual; }
    void setPercentual(double p);
    double MinValue() const { return m_MinValue; }
    void setMinValue(double m);
    double MaxValue() const { return m_MaxValue; }
    void setMaxValue(double m);

    // The timer's tick (tmrTimes_Timer): raises TimerChange while timing runs.
    void tmrTimes_Timer();

  private:
    double PercentFromValue() const noexcept;
    double ValueFromPercent() const noexcept;
    void StartTiming();
    void StopTiming();

    // Painting: RedrawBar builds the image on the control (PaintBar) and shows it.
    void RedrawBar();
    void PaintBar();
    void DrawGradient(double& from, double& to);
    void DrawBarCaption();
    // The column of a position, 0..columns, or 0 where the range cannot place it.
    std::int32_t ColumnOf(double position, std::int32_t columns) const noexcept;
    void RaiseEvent(const char* name, std::span<platform::automation::Variant> args);

    std::unique_ptr<platform::control::UserControl> userControl_;
    platform::ui::Timer* tmrTimes_ = nullptr; // owned by the control's surface

    bool m_PropertiesLoaded = false;
    OLE_COLOR m_StartColor = DefaultGradientColor;
    OLE_COLOR m_FinishColor = DefaultGradientColor;
    OLE_COLOR m_PivotColor = DefaultGradientColor;
    std::int32_t m_GradientStyle = 0;
    double m_Percentual = 0;
    std::int32_t m_StartRGB = 0;
    std::int32_t m_FinishRGB = 0;
    double m_Value = 0;
    std::string m_Text;
    bool m_ShowPercentual = true;
    std::int32_t m_Alignment = 1;
    double m_MinValue = 0;
    double m_MaxValue = 100;
    std::int32_t m_StartTick = 0;
    // Set only while a redraw runs. The surface behind it is kept for the next redraw of the
    // same size, so a bar updated in a loop allocates nothing once it has drawn.
    gfx::clsGFX_2D* m_Surface = nullptr;
    std::unique_ptr<gfx::clsGFX_2D> surfaceStore_;
    std::string caption_; // the caption's text, its capacity kept between redraws
};

} // namespace tavelo::progressbox
