#pragma once
// The popup's window hook: its window procedure is replaced by HookWindowProc, which closes
// the popup when the popup loses activation because the user activated another window (a
// press elsewhere is caught by the mouse capture instead). Only one window is hooked at a
// time; hooking another first unhooks the previous one.
#include "platform/ui/Form.h"
#include "platform/ui/Messages.h"

#include <memory>

namespace tavelo::calendar::smodHOOK {

namespace ui = platform::ui;

// The procedure HookForm replaced; 0 while no window is hooked.
extern ui::LONG_PTR m_PrevWndProc;
// The hooked popup (held weakly: the hook never keeps a form alive).
extern std::weak_ptr<ui::Form> m_HookedForm;

void HookForm(ui::Form& form);
void UnhookForm();
ui::LRESULT HookWindowProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);

} // namespace tavelo::calendar::smodHOOK
