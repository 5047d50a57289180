#pragma once
// CommandBox: an owner-drawn push button with a word-wrapped caption and an optional picture
// in one of five positions, in one of two frame styles. The picture is prepared once into
// three raster surfaces (as shown, gray, disabled) whenever it or a colour that affects it
// changes; painting copies the one of the current state and draws frame, default outline,
// focus rectangle and caption over it on the host's retained surface. The hot look follows
// the mouse by polling the window under the cursor every 50 ms while the cursor is near.
// All coordinates are pixels of the control's own surface.
#include "gfx/clsGFX_2D.h"
#include "platform/automation/OleColor.h"
#include "platform/com/Dispatch.h"
#include "platform/control/ControlObject.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/PictureHolder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace tavelo::platform::ui {
class Timer;
}

namespace tavelo::commandbox {

using platform::automation::OLE_COLOR;

class CommandBox final : public platform::control::ControlObject<CommandBox> {
    struct PrivateTag {};

  public:
    // The picture states: no picture, mouse over, normal, disabled.
    static constexpr std::int16_t StateNoPicture = -1, StateHot = 0, StateNormal = 1,
                                  StateDisabled = 2;

    // A CommandBox on its own host object, as a container creates it.
    static std::shared_ptr<CommandBox> Create();
    explicit CommandBox(PrivateTag);
    ~CommandBox() override;
    CommandBox(const CommandBox&) = delete;
    CommandBox& operator=(const CommandBox&) = delete;

    static const platform::com::DispatchBinding<CommandBox>& Binding();

    // ---- properties kept by the host ----
    OLE_COLOR BackColor() const;
    void setBackColor(OLE_COLOR value);
    OLE_COLOR ForeColor() const;
    void setForeColor(OLE_COLOR value);
    bool Enabled() const;
    void setEnabled(bool value);
    std::shared_ptr<platform::gdi::StdFont> Font() const;
    void setFont(std::shared_ptr<platform::gdi::StdFont> value);
    std::shared_ptr<platform::gdi::StdPicture> MouseIcon() const;
    void setMouseIcon(std::shared_ptr<platform::gdi::StdPicture> value);
    std::int16_t MousePointer() const;
    void setMousePointer(std::int16_t value);
    std::int16_t OLEDropMode() const;
    void setOLEDropMode(std::int16_t value);
    bool RightToLeft() const;
    void setRightToLeft(bool value);
    std::int32_t hWnd() const;
    void Refresh();

    // ---- properties kept by the control ----
    std::shared_ptr<platform::gdi::StdPicture> Picture() const;
    void setPicture(std::shared_ptr<platform::gdi::StdPicture> value);
    std::int32_t Alignment() const { return m_Alignment; }
    void setAlignment(std::int32_t value);
    std::int32_t AlignPicture() const { return m_AlignPicture; }
    void setAlignPicture(std::int32_t value);
    // In the container's units; m_Interleave keeps pixels.
    std::int32_t Interleave();
    void setInterleave(std::int32_t value);
    const std::string& Text() const { return m_Text; }
    void setText(const std::string& value);
    std::int32_t style() const { return m_Style; }
    void setstyle(std::int32_t value);
    bool ShowFocusRect() const { return m_ShowFocusRect; }
    void setShowFocusRect(bool value);
    OLE_COLOR MaskColor() const { return m_MaskColor; }
    void setMaskColor(OLE_COLOR value);
    bool UseMaskColor() const { return m_UseMaskColor; }
    void setUseMaskColor(bool value);
    bool HighLighted() const { return m_HighLighted; }
    void setHighLighted(bool value);
    OLE_COLOR ForeColorHighLighted() const { return m_ForeColorHighLighted; }
    void setForeColorHighLighted(OLE_COLOR value);

    // ---- host notifications ----
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(platform::persist::PropertyBag& bag) override;
    void WriteProperties(platform::persist::PropertyBag& bag) override;
    void Resize() override { Layout(); }
    void Terminate() override;
    void GotFocus() override;
    void LostFocus() override;
    void AccessKeyPress(std::int16_t keyAscii) override;
    void AmbientChanged(std::string_view propertyName) override;
    void Click() override;
    void DblClick() override;
    void KeyDown(std::int16_t& keyCode, std::int16_t shift) override;
    void KeyPress(std::int16_t& keyAscii) override;
    void KeyUp(std::int16_t& keyCode, std::int16_t shift) override;
    void MouseDown(std::int16_t button, std::int16_t shift, float x, float y) override;
    void MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
    void MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override;
    void TimerProc_Timer() { CheckHover(); }

    // ---- state, for the layers that test and measure it ----
    std::int16_t State() const noexcept { return m_State; }
    bool Pressed() const noexcept { return m_Pressed; }
    bool HasFocus() const noexcept { return m_HasFocus; }
    std::int32_t Inset() const noexcept { return m_Inset; }
    std::int32_t PicX() const noexcept { return m_PicX; }
    std::int32_t PicY() const noexcept { return m_PicY; }
    const platform::gdi::RECT& TextRect() const noexcept { return m_TextRect; }
    // The prepared surface i (0 shown, 1 gray, 2 disabled), or nullptr after Terminate.
    const gfx::clsGFX_2D* Pictures(int i) const noexcept;
    bool HoverTracking() const noexcept;
    // How many times the button was repainted since it was made.
    std::uint64_t RedrawCount() const noexcept { return m_RedrawCount; }

    // The procedures of the description, callable as a program of the library would.
    void PreparePictures();
    void ComputeInset();
    void Layout();
    void Redraw();

  private:
    // Layout and painting.
    void SetAccessKeyFromText();
    std::int32_t MeasureCaption(const platform::gdi::RECT& r);
    void DrawCaption(const platform::gdi::RECT& r, std::int32_t alignment);
    void DrawFrameStandard(bool raised, bool focus, bool isDefault);
    void DrawFrameDoubleBorder(bool raised, bool focus, bool isDefault);
    void DrawRaisedButton(int e, int w, int h);
    void DrawFocusRectangle(int left, int top, int right, int bottom);
    void PaintContent();

    // Mouse, keys and hover.
    bool IsMouseOver();
    void CheckHover();
    void StartHoverTracking();
    void StopHoverTracking();
    void RaiseClick();

    float ScaleFactor();
    void ResetSurfaces();

    std::string m_Text;
    std::string m_TextAnsi; // m_Text in the code page the drawing calls take
    std::int32_t m_Alignment = 0;
    std::int32_t m_AlignPicture = 0;
    std::int32_t m_Interleave = 0;
    std::int32_t m_Style = 0;
    bool m_ShowFocusRect = false;
    OLE_COLOR m_MaskColor = 0;
    bool m_UseMaskColor = false;
    bool m_HighLighted = false;
    OLE_COLOR m_ForeColorHighLighted = 0;
    bool m_Pressed = false;
    bool m_HasFocus = false;
    std::int16_t m_State = 0;
    std::int16_t m_LastButton = 0;
    bool m_Terminating = false;
    std::int32_t m_Inset = 0;
    std::int32_t m_PicX = 0, m_PicY = 0;
    platform::gdi::RECT m_TextRect{};
    std::array<std::unique_ptr<gfx::clsGFX_2D>, 3> m_Pictures;
    platform::gdi::PictureHolder m_Picture;
    platform::ui::Timer* TimerProc = nullptr;
    std::uint64_t m_RedrawCount = 0;
};

} // namespace tavelo::commandbox
