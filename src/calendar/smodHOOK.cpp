#include "calendar/smodHOOK.h"

#include "platform/ui/Window.h"

namespace tavelo::calendar::smodHOOK {

ui::LONG_PTR m_PrevWndProc = 0;
std::weak_ptr<ui::Form> m_HookedForm;

void HookForm(ui::Form& form) {
    if (m_PrevWndProc != 0) UnhookForm();
    m_PrevWndProc = ui::SetWindowLongA(form.hWnd(), ui::GWL_WNDPROC,
                                       reinterpret_cast<ui::LONG_PTR>(&HookWindowProc));
    m_HookedForm = std::static_pointer_cast<ui::Form>(form.shared_from_this());
}

void UnhookForm() {
    if (m_PrevWndProc == 0) return;
    if (auto form = m_HookedForm.lock())
        ui::SetWindowLongA(form->hWnd(), ui::GWL_WNDPROC, m_PrevWndProc);
    m_HookedForm.reset();
    m_PrevWndProc = 0;
}

ui::LRESULT HookWindowProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::LONG_PTR previous = m_PrevWndProc;
    if (msg == ui::WM_NCACTIVATE && wParam == 0) {
        // Another window took the activation: the popup closes without handing a date back.
        if (auto form = m_HookedForm.lock()) form->Unload();
        UnhookForm();
        // Closed and destroyed: nothing is left to hear the message.
        if (!ui::IsWindow(hwnd)) return 0;
    }
    // A window left with this procedure after its hook was taken down keeps its own handling.
    if (previous == 0) return ui::DefWindowProcA(hwnd, msg, wParam, lParam);
    return ui::CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

} // namespace tavelo::calendar::smodHOOK
