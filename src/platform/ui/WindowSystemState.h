#pragma once
// Inside the window system (not for use outside src/platform/ui): the handle table, the queue,
// focus, activation, capture, timers, modal loops and the screen, in one object per process.
#include "platform/ui/Backend.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Timers.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tavelo::platform::ui {

class Control;
class Form;

class WindowSystem {
  public:
    static WindowSystem& Get();

    void Start(std::unique_ptr<Backend> backend);
    Backend& backend() { return *backend_; }

    // Handles.
    HWND Register(Window& window);
    void Unregister(Window& window);
    Window* Lookup(HWND hwnd) const noexcept {
        if (!hwnd) return nullptr;
        auto it = windows_.find(hwnd.value);
        return it == windows_.end() ? nullptr : it->second;
    }
    // Calls the window's current procedure with the window kept alive.
    LRESULT Deliver(Window& window, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT StandardWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Top-level windows, bottom to top.
    const std::vector<Window*>& TopLevels() const noexcept { return topLevels_; }
    void BringToFront(Window& top);
    void SendToBack(Window& top);

    // Queue.
    void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void PostInput(const InputEvent& event);
    bool DispatchOne();
    std::size_t DoEvents();
    std::size_t Pending() const noexcept { return queue_.size(); }
    void RunModal(const std::function<bool()>& done);
    int modalDepth = 0;
    IdleHook idleHook;
    std::vector<Form*> modalForms; // innermost last

    // Focus, activation, capture.
    HWND focus, active, capture;
    HWND SetFocusTo(HWND hwnd);
    HWND Activate(HWND hwnd);
    HWND SetCaptureTo(HWND hwnd);
    // A user's focus move (Tab, click, access key, the SetFocus method): validates the control
    // that has the focus first. False when Validate cancelled.
    bool MoveFocusValidated(Control& target);
    // The control that receives the focus when `c` is focused: itself, or the first control of
    // its tab order inside it when it contains focusable controls.
    Control* FocusTargetFor(Control& c);
    // Focusable controls of a container in tab order (depth first by TabIndex).
    void CollectTabOrder(Window& container, std::vector<Control*>& out, bool tabStopsOnly);
    // The next/previous tab stop of the form `from` lies on; nullptr when none.
    Control* NextTabStop(Control* from, Window& form, bool forward);
    // When the window holding the focus, the capture or the activation goes.
    void WindowGoing(Window& window);
    // Activates the innermost modal form, else the topmost shown window, when none is active.
    void ActivateTopmost();

    // Mouse and keys.
    POINT cursor;
    int shiftState = 0;
    int buttonsDown = 0;
    HWND pressOwner;
    HWND lastClickWindow;
    std::uint64_t lastClickTime = 0;
    POINT lastClickPoint;
    Window* HitTest(POINT screen, bool throughWindowless);

    // Timers.
    UINT_PTR SetTimerFor(HWND hwnd, UINT_PTR id, UINT elapse);
    bool KillTimerFor(HWND hwnd, UINT_PTR id);
    void KillTimersOf(HWND hwnd);
    void AdvanceClock(std::uint32_t milliseconds);
    // How long an interactive loop may wait for input before the next timer is due.
    int MillisecondsToNextTimer() const noexcept;
    std::uint64_t Now() const noexcept { return backend_->NowMilliseconds(); }

    // Screen.
    void Invalidate(Window& window);        // needs WM_PAINT, and recomposition
    void MarkDirty(const RECT& screenRect); // recomposition only
    void UpdateWindows();
    void ComposeAll();
    std::uint32_t* ScreenPixels() const noexcept { return screenPixels_; }
    int ScreenWidth() const noexcept { return screenWidth_; }
    int ScreenHeight() const noexcept { return screenHeight_; }
    HDC ScreenDC();
    bool anyInvalid = false;

  private:
    WindowSystem();
    void Clear();
    void CreateScreen();
    void RouteInput(const InputEvent& event);
    void RouteKey(const InputEvent& event);
    void RouteMouse(const InputEvent& event);
    void RouteWheel(const InputEvent& event);
    void RouteDesktop(const InputEvent& event);
    void ActivateFromDesktop(HWND hwnd);
    // Tells the backend what each top-level window shows when that changed.
    void SyncNativeStates();
    bool TryAccessKey(Window& form, int character);
    // The default or cancel button that takes a key going down (or its character), if any.
    std::shared_ptr<Control> DefaultKeyButton(Window& top, Window& target, const InputEvent& event);
    void PaintTree(Window& w);
    void Compose(const RECT& clip);
    void ComposeTree(Window& w, int originX, int originY, RECT clip);
    void FireDueTimers(std::uint64_t upTo);

    struct QueuedMessage {
        bool isInput = false;
        HWND hwnd;
        UINT msg = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        InputEvent input;
    };
    struct TimerEntry {
        HWND hwnd;
        UINT_PTR id = 0;
        UINT elapse = 1;
        std::uint64_t due = 0;
        std::uint64_t order = 0;
    };

    std::unique_ptr<Backend> backend_;
    std::unordered_map<std::uint32_t, Window*> windows_;
    std::uint32_t nextHandle_ = 2; // 0 is no window, 1 the desktop
    std::vector<Window*> topLevels_;
    std::vector<std::shared_ptr<Window>> loadedTopLevels_; // kept alive while created
    std::vector<std::shared_ptr<Window>> graveyard_;       // released at the next dispatch
    std::deque<QueuedMessage> queue_;
    std::vector<TimerEntry> timers_;
    std::uint64_t timerOrder_ = 0;
    HBITMAP screenBitmap_;
    std::uint32_t* screenPixels_ = nullptr;
    HDC screenDC_;
    int screenWidth_ = 0, screenHeight_ = 0;
    bool dirty_ = false;
    bool composing_ = false;
    bool clearing_ = false;
    bool focusAway_ = false; // the desktop gave the focus to another program
    RECT dirtyRect_{};
    std::vector<InputEvent> pumped_;
    std::unordered_map<std::uint32_t, NativeWindowState> nativeStates_; // as last sent
};

// A memory context over a window's whole surface (frame included), for the window's own
// painting; released at the end of the scope.
class WholeSurfaceDC {
  public:
    explicit WholeSurfaceDC(Window& w);
    ~WholeSurfaceDC();
    WholeSurfaceDC(const WholeSurfaceDC&) = delete;
    WholeSurfaceDC& operator=(const WholeSurfaceDC&) = delete;
    HDC get() const noexcept { return dc_; }

  private:
    HDC dc_;
    gdi::HGDIOBJ previous_;
};

// A 32-bit top-down DIB section of width x height; *pixels receives its memory. Throws
// RuntimeError 7 when it cannot be made.
HBITMAP CreateSurfaceBitmap(int width, int height, std::uint32_t** pixels);

// 0x00BBGGRR (or a system OLE colour) to the 32-bit surface pixel 0x00RRGGBB.
std::uint32_t ToPixel(std::uint32_t colour) noexcept;
// The other way: a surface pixel to an RGB value, red in the low byte.
std::int32_t FromPixel(std::uint32_t pixel) noexcept;
// Fills a rectangle (window coordinates, clipped) of a window's surface.
void FillSurface(Window& w, RECT r, std::uint32_t colour);
// The classic 3-D edges: raised (button) or sunken (text box), 2 pixels each, around r.
void DrawEdge3D(Window& w, RECT r, bool sunken);

} // namespace tavelo::platform::ui
