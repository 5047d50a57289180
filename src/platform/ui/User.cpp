// The USER calls by handle: thin doors onto the window objects and the window system.
#include "platform/ui/MessageQueue.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timers.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSystemState.h"

namespace tavelo::platform::ui {

namespace {
// Offers window operations to callers that hold only a handle. Calls on a window look the handle
// up anew, answer zero, FALSE or a null handle when it is unknown, and otherwise pass the work to
// the Window object. Focus, capture, activation, cursor, queue, timers and clock belong to the one
// WindowSystem, which these functions read or change directly. Several calls run window procedures
// before they return, so old values are read before a change is made.
WindowSystem& System() {
    return WindowSystem::Get();
}
Window* Find(HWND hwnd) {
    return System().Lookup(hwnd);
}
} // namespace

BOOL IsWindow(HWND hwnd) noexcept {
    return Find(hwnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) noexcept {
    Window* w = Find(hwnd);
    return w && w->Parent() ? w->Parent()->hWnd() : HWND{};
}

// Needs the whole chain of parents to be shown, whereas ShowWindow below reports the window's own
// flag; the two can differ for a child of a hidden window.
BOOL IsWindowVisible(HWND hwnd) noexcept {
    Window* w = Find(hwnd);
    return w && w->IsShownOnScreen() ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) noexcept {
    Window* w = Find(hwnd);
    return w && w->IsEnabledFlag() ? TRUE : FALSE;
}

// The result is the state before the call, TRUE if the window was disabled. It is read first
// because SetEnabledFlag changes the style and delivers WM_ENABLE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = w->IsEnabledFlag() ? FALSE : TRUE;
    w->SetEnabledFlag(enable != FALSE);
    return wasDisabled;
}

// Zero hides and any other value shows; no show command has a further effect. The result is the
// earlier visibility, not success.
BOOL ShowWindow(HWND hwnd, int show) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL was = w->IsVisibleFlag() ? TRUE : FALSE;
    w->SetVisibleFlag(show != 0);
    return was;
}

// Position is relative to the parent, or to the screen for a top-level window. The repaint
// argument is ignored, since SetWindowPixels marks the changed areas itself.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    w->SetWindowPixels(x, y, width, height);
    return TRUE;
}

// Ends the window and its children but does not delete the object, which its owners may still
// hold.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    w->Destroy();
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) noexcept {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->ScreenRect();
    return TRUE;
}

// Shifted so that the corner is 0,0, with a negative extent reported as 0.
BOOL GetClientRect(HWND hwnd, RECT* rect) noexcept {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    const RECT c = w->ClientRect();
    *rect = RECT{0, 0, std::max<LONG>(0, c.right - c.left), std::max<LONG>(0, c.bottom - c.top)};
    return TRUE;
}

// Changes the point in place. For a child at 10,20 in a top-level window at 100,50, the client
// point 5,5 becomes 115,75; ScreenToClient undoes this.
BOOL ClientToScreen(HWND hwnd, POINT* point) noexcept {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = w->ClientOriginOnScreen();
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) noexcept {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = w->ClientOriginOnScreen();
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// An unknown handle or index gives 0, which a caller cannot tell from a stored 0.
LONG_PTR GetWindowLongA(HWND hwnd, int index) noexcept {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->Style());
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->CurrentProc());
    case GWL_USERDATA:
        return w->UserData();
    default:
        return 0;
    }
}

// Returns the previous value. For GWL_WNDPROC that is the procedure a replacement should pass to
// CallWindowProcA for messages it does not handle itself.
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: {
        // Read before SetStyle, which replaces the style and may run handlers through the messages
        // it delivers.
        const LONG old = w->Style();
        w->SetStyle(static_cast<LONG>(value));
        return static_cast<LONG_PTR>(old);
    }
    case GWL_WNDPROC: {
        // A null procedure would leave the window deaf; refuse it.
        if (value == 0) return 0;
        const LONG_PTR old = reinterpret_cast<LONG_PTR>(w->CurrentProc());
        w->SetProc(reinterpret_cast<WNDPROC>(value));
        return old;
    }
    case GWL_USERDATA: {
        const LONG_PTR old = w->UserData();
        w->SetUserData(value);
        return old;
    }
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// Takes the procedure in the form SetWindowLongA returns it, so callers need no cast; a zero ends
// in the null test above.
LONG_PTR CallWindowProcA(LONG_PTR proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(reinterpret_cast<WNDPROC>(proc), hwnd, msg, wParam, lParam);
}

// Calls the object's own WindowProc, not the installed procedure, so a replacement procedure can
// end here without calling itself.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    // Holds a shared window alive in case a handler drops the last other reference to it.
    auto keep = w->weak_from_this().lock();
    return w->WindowProc(msg, wParam, lParam);
}

// A point over no window belongs to the desktop, so the result is the desktop's handle, not null.
HWND WindowFromPoint(POINT point) noexcept {
    Window* w = System().HitTest(point, true);
    return w ? w->hWnd() : gdi::GetDesktopWindow();
}

BOOL GetCursorPos(POINT* point) noexcept {
    if (!point) return FALSE;
    *point = System().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    System().cursor = POINT{x, y};
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    return System().SetCaptureTo(hwnd);
}

BOOL ReleaseCapture() {
    System().SetCaptureTo(HWND{});
    return TRUE;
}

HWND GetCapture() noexcept {
    return System().capture;
}

HWND SetFocus(HWND hwnd) {
    return System().SetFocusTo(hwnd);
}

HWND GetFocus() noexcept {
    return System().focus;
}

// A hidden or unknown window is refused with a null handle, and the active window stays as it was.
HWND SetActiveWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->IsShownOnScreen()) return HWND{};
    return System().Activate(hwnd);
}

HWND GetActiveWindow() noexcept {
    return System().active;
}

// Works only on a text box that has the focus. The flag is not a count: one ShowCaret undoes
// several HideCaret calls, and gaining or losing the focus clears it too.
BOOL HideCaret(HWND hwnd) {
    auto* box = dynamic_cast<TextBox*>(Find(hwnd));
    if (!box || !box->HasFocus()) return FALSE;
    box->caretHidden_ = true;
    box->Invalidate();
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    auto* box = dynamic_cast<TextBox*>(Find(hwnd));
    if (!box || !box->HasFocus()) return FALSE;
    box->caretHidden_ = false;
    box->Invalidate();
    return TRUE;
}

// The rectangle is ignored and the whole window is marked for painting.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    w->Invalidate();
    return TRUE;
}

// The handle is only checked; the update request itself names no window.
BOOL UpdateWindow(HWND hwnd) {
    if (!Find(hwnd)) return FALSE;
    System().UpdateWindows();
    return TRUE;
}

// ---- Queue ----------------------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    return w ? System().Deliver(*w, msg, wParam, lParam) : 0;
}

// Unknown handles are refused here, before anything is queued. Unlike SendMessageA, no result of
// the message comes back.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Find(hwnd)) return FALSE;
    System().Post(hwnd, msg, wParam, lParam);
    return TRUE;
}

std::size_t DoEvents() {
    return System().DoEvents();
}
std::size_t PendingMessages() noexcept {
    return System().Pending();
}
bool DispatchOne() {
    return System().DispatchOne();
}

// Returns the previous hook so that a caller can put it back when finished.
IdleHook SetIdleHook(IdleHook hook) {
    IdleHook old = std::move(System().idleHook);
    System().idleHook = std::move(hook);
    return old;
}

void RunModalLoop(const std::function<bool()>& done) {
    System().RunModal(done);
}
int ModalDepth() noexcept {
    return System().modalDepth;
}

// ---- Time -----------------------------------------------------------------------------------

DWORD GetTickCount() noexcept {
    return static_cast<DWORD>(System().Now() & 0xFFFFFFFFu);
}

// The remainder carries the time past midnight: a start at 86399500 ms plus 1500 ms on the clock
// is 86401000, which leaves 1000 and gives 1.0.
double SecondsSinceMidnight() noexcept {
    const std::uint64_t ms =
        (System().backend().StartMillisecondsOfDay() + System().Now()) % (24ull * 3600 * 1000);
    return static_cast<double>(ms) / 1000.0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse) {
    return System().SetTimerFor(hwnd, id, elapse);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    return System().KillTimerFor(hwnd, id) ? TRUE : FALSE;
}

} // namespace tavelo::platform::ui
