// Mouse, keyboard, focus and hover of a CommandBox: the pressed, focused and hot looks and
// the events that go with them. Hover is polled: while the cursor is over the button (or
// has just left it) a 50 ms timer asks which window lies under the cursor.
#include "commandbox/CommandBox.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"

namespace tavelo::commandbox {

namespace ui = platform::ui;
using platform::control::vbLeftButton;

namespace {
constexpr std::int16_t KeyEnter = 13, KeySpace = 32;
} // namespace

void CommandBox::RaiseClick() {
    UserControl.RaiseEvent("Click");
}

// The handlers pass copies: what a handler writes into an argument is not read back.
void CommandBox::MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    if (button & vbLeftButton) {
        m_Pressed = true;
        Redraw();
    }
    UserControl.RaiseEvent("MouseDown", button, shift, x, y);
}

void CommandBox::MouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
    StartHoverTracking();
    UserControl.RaiseEvent("MouseMove", button, shift, x, y);
}

void CommandBox::MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
    if ((button & vbLeftButton) && m_Pressed) {
        m_Pressed = false;
        Redraw();
    }
    m_LastButton = button;
    UserControl.RaiseEvent("MouseUp", button, shift, x, y);
}

void CommandBox::Click() {
    if (m_LastButton & vbLeftButton) RaiseClick();
}

void CommandBox::DblClick() {
    UserControl.RaiseEvent("DblClick");
}

void CommandBox::KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    if (keyCode == KeyEnter) {
        RaiseClick();
    } else if (keyCode == KeySpace) {
        if (!m_Pressed) {
            m_Pressed = true;
            Redraw();
        }
    } else {
        std::int16_t code = keyCode;
        UserControl.RaiseEvent("KeyDown", code, shift);
    }
}

void CommandBox::KeyPress(std::int16_t& keyAscii) {
    std::int16_t ascii = keyAscii;
    UserControl.RaiseEvent("KeyPress", ascii);
}

void CommandBox::KeyUp(std::int16_t& keyCode, std::int16_t shift) {
    m_Pressed = false;
    if (keyCode == KeyEnter) return;
    Redraw();
    if (keyCode == KeySpace) RaiseClick();
    std::int16_t code = keyCode;
    UserControl.RaiseEvent("KeyUp", code, shift);
}

void CommandBox::AccessKeyPress(std::int16_t) {
    if (UserControl.Enabled()) RaiseClick();
}

void CommandBox::GotFocus() {
    m_HasFocus = true;
    Redraw();
}

void CommandBox::LostFocus() {
    m_HasFocus = false;
    Redraw();
}

void CommandBox::AmbientChanged(std::string_view propertyName) {
    if (propertyName != "DisplayAsDefault") return; // exactly, letter case included
    ComputeInset();
    Layout();
}

// ---------------------------------------------------------------------------------------
// Hover

bool CommandBox::IsMouseOver() {
    ui::POINT cursor{};
    ui::GetCursorPos(&cursor);
    const ui::HWND own = UserControl.hWnd();
    return own && ui::WindowFromPoint(cursor) == own;
}

void CommandBox::CheckHover() {
    if (m_Terminating) {
        StopHoverTracking();
        return;
    }
    if (!IsMouseOver()) {
        if (m_State == StateHot) {
            m_State = StateNormal;
            Redraw();
        }
        StopHoverTracking();
    } else if (m_State == StateNormal) {
        m_State = StateHot;
        Redraw();
    }
}

void CommandBox::StartHoverTracking() {
    if (!TimerProc || TimerProc->TimerEnabled()) return;
    CheckHover();
    // Enabled even when the check just stopped it: one more tick then stops it for good.
    TimerProc->setTimerEnabled(true);
}

void CommandBox::StopHoverTracking() {
    if (TimerProc) TimerProc->setTimerEnabled(false);
}

bool CommandBox::HoverTracking() const noexcept {
    return TimerProc && TimerProc->TimerEnabled();
}

} // namespace tavelo::commandbox
