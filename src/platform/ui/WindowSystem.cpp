// The window system's state and its queue: handles, routing of input, focus, activation,
// capture, timers, modal loops.
#include "platform/ui/WindowSystemState.h"

#include "platform/automation/RuntimeError.h"
#include "platform/gdi/CodePage.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tavelo::platform::ui {

namespace {

using automation::RuntimeError;

constexpr std::size_t kDoEventsBound = 200000; // dispatches before DoEvents gives up
// Counts idle hook calls in RunModal that neither queue anything nor move the clock. The 1000th is
// still tolerated and the 1001st raises the error.
constexpr int kIdleWithoutProgressBound = 1000;
// Both double-click limits are inclusive, and the distance applies to each axis on its own: a
// second press 500 ms later and 2 pixels off in both x and y still pairs with the first.
constexpr std::uint64_t kDoubleClickMilliseconds = 500;
constexpr int kDoubleClickDistance = 2;
// An interactive loop wakes at least this often even with nothing due.
constexpr int kLongestWaitMilliseconds = 1000;

// RouteMouse updates buttonsDown before it calls this, so a press message carries its own button's
// flag and a release message no longer does.
WPARAM MouseKeyFlags(int buttons, int shift) {
    WPARAM w = 0;
    if (buttons & vbLeftButton) w |= MK_LBUTTON;
    if (buttons & vbRightButton) w |= MK_RBUTTON;
    if (buttons & vbMiddleButton) w |= MK_MBUTTON;
    if (shift & vbShiftMask) w |= MK_SHIFT;
    if (shift & vbCtrlMask) w |= MK_CONTROL;
    return w;
}

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Ancestors of w, w itself first, as strong references (the chain must survive handlers).
std::vector<std::shared_ptr<Window>> Chain(Window* w) {
    // A null w gives an empty chain, which callers rely on when nothing was focused. A window not
    // owned by a shared_ptr is left out, since there is nothing to lock.
    std::vector<std::shared_ptr<Window>> out;
    for (; w; w = w->Parent())
        if (auto s = w->weak_from_this().lock()) out.push_back(std::move(s));
    return out;
}

bool InChain(const std::vector<std::shared_ptr<Window>>& chain, const Window* w) {
    return std::any_of(chain.begin(), chain.end(), [&](auto& s) { return s.get() == w; });
}

} // namespace

WindowSystem& WindowSystem::Get() {
    // Never destroyed: windows owned by static objects may still unregister at exit.
    static WindowSystem* system = new WindowSystem();
    return *system;
}

WindowSystem::WindowSystem() {
    // Windows can be created before StartWindowSystem has chosen a backend, because the system
    // begins with a headless one.
    Start(CreateBackend("headless"));
}

void WindowSystem::Start(std::unique_ptr<Backend> backend) {
    // The old windows go first, while the old backend is still there for calls their handlers
    // make. CreateScreen comes last because it asks the new backend for its size. On the very
    // first start there is no backend yet, but no windows either.
    Clear();
    backend_ = std::move(backend);
    CreateScreen();
}

void WindowSystem::Clear() {
    // Destroy from the top down; copies, since destruction edits the lists. Nothing is
    // activated on the way: the whole screen goes.
    clearing_ = true;
    // Emptied before the windows go, so that destroying them finds no focus, activation or capture
    // to hand over. Handlers can set them again on the way, hence the second reset after the loop.
    active = focus = capture = HWND{};
    auto tops = topLevels_;
    // One window's destruction may run a handler that destroys another in the copied list. Such a
    // window is no longer found by its handle and is skipped; graveyard_ holds its reference until
    // further down.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (Lookup((*it)->hWnd()) == *it) (*it)->Destroy();
    queue_.clear();
    timers_.clear();
    focus = active = capture = pressOwner = lastClickWindow = HWND{};
    buttonsDown = shiftState = 0;
    cursor = POINT{};
    lastClickTime = 0;
    focusAway_ = false;
    modalForms.clear();
    idleHook = nullptr;
    graveyard_.clear();
    // Moved to a local before release: a destructor that gets to Unregister then searches an empty
    // loadedTopLevels_, not a vector that is in the middle of being cleared.
    auto keep = std::move(loadedTopLevels_);
    loadedTopLevels_.clear();
    keep.clear();
    clearing_ = false;
}

void WindowSystem::CreateScreen() {
    // A backend that reports a size of 0 or less still gets a 1 x 1 bitmap.
    screenWidth_ = std::max(1, backend_->ScreenWidth());
    screenHeight_ = std::max(1, backend_->ScreenHeight());
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap = CreateSurfaceBitmap(screenWidth_, screenHeight_, &pixels);
    // The cached screen context belongs to the old bitmap, so it is released before the swap;
    // ScreenDC makes a new one on demand. The old bitmap is deleted only after GDI has been given
    // the new one, so GDI is not left pointing at a deleted object.
    if (screenDC_) gdi::ReleaseDC(gdi::GetDesktopWindow(), screenDC_);
    screenDC_ = HDC{};
    gdi::SetScreenBitmap(bitmap);
    // Handle 1 stands for the desktop and 0 for no window, which is why Register restarts its
    // counter at 2 after a wrap.
    gdi::SetDesktopWindow(HWND{1});
    if (screenBitmap_) gdi::DeleteObject(screenBitmap_);
    screenBitmap_ = bitmap;
    screenPixels_ = pixels;
    // The window is looked up on each request, so a handle that has since been destroyed yields no
    // surface.
    gdi::SetWindowSurfaceProvider([](HWND hwnd) -> std::optional<gdi::WindowSurface> {
        Window* w = WindowSystem::Get().Lookup(hwnd);
        if (!w || !w->SurfaceBitmap()) return std::nullopt;
        const RECT c = w->ClientRect();
        // A client area whose borders leave no room becomes empty instead of inverted: left 2 and
        // right -1 give a clip from 2 to 2.
        RECT clip{c.left, c.top, std::max(c.left, c.right), std::max(c.top, c.bottom)};
        // Whoever draws through the window's context changes what the screen must show.
        WindowSystem::Get().MarkDirty(w->ScreenRect());
        return gdi::WindowSurface{w->SurfaceBitmap(), POINT{c.left, c.top}, clip};
    });
    dirty_ = false; // what was dirty belonged to the old screen
    MarkDirty(RECT{0, 0, screenWidth_, screenHeight_});
}

HDC WindowSystem::ScreenDC() {
    if (!screenDC_) screenDC_ = gdi::GetDC(gdi::GetDesktopWindow());
    return screenDC_;
}

// ---- Handles --------------------------------------------------------------------------------

HWND WindowSystem::Register(Window& window) {
    const HWND hwnd{nextHandle_++};
    if (nextHandle_ == 0) nextHandle_ = 2; // after four billion windows, start over
    windows_[hwnd.value] = &window;
    // topLevels_ is the z-order, last on top, and holds plain pointers. loadedTopLevels_ holds the
    // strong references that keep a top-level window alive while it is created, even if the code
    // that made it lets go of its own.
    if (!window.Parent()) {
        topLevels_.push_back(&window);
        if (auto strong = window.weak_from_this().lock()) loadedTopLevels_.push_back(strong);
    }
    return hwnd;
}

void WindowSystem::Unregister(Window& window) {
    // Needs the window's handle to be still set, since the maps are keyed by it. Messages already
    // queued for the handle stay there; DispatchOne drops them when the lookup fails.
    windows_.erase(window.hWnd().value);
    nativeStates_.erase(window.hWnd().value);
    std::erase(topLevels_, &window);
    auto it = std::find_if(loadedTopLevels_.begin(), loadedTopLevels_.end(),
                           [&](auto& s) { return s.get() == &window; });
    if (it != loadedTopLevels_.end()) {
        // Released at the next dispatch, never under the feet of the caller.
        graveyard_.push_back(std::move(*it));
        loadedTopLevels_.erase(it);
    }
}

LRESULT WindowSystem::Deliver(Window& window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Holds the window through the handler, which may destroy it or run a nested DispatchOne that
    // empties graveyard_.
    auto keep = window.weak_from_this().lock();
    const HWND hwnd = window.hWnd();
    if (!hwnd) return 0;
    // A procedure set with SetProc sees the message first and decides whether the window's own
    // handling runs at all.
    if (WNDPROC proc = window.CurrentProc()) return proc(hwnd, msg, wParam, lParam);
    return window.WindowProc(msg, wParam, lParam);
}

LRESULT WindowSystem::StandardWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Goes straight to WindowProc and not through Deliver: a replacement procedure that chains to
    // this one would otherwise be called again by Deliver, without end.
    Window* w = Get().Lookup(hwnd);
    if (!w) return 0;
    auto keep = w->weak_from_this().lock();
    return w->WindowProc(msg, wParam, lParam);
}

void WindowSystem::BringToFront(Window& top) {
    auto it = std::find(topLevels_.begin(), topLevels_.end(), &top);
    // An unknown window or one already on top changes nothing and causes no repaint. Otherwise
    // only its own rectangle can look different, as it is merely uncovered there.
    if (it == topLevels_.end() || it + 1 == topLevels_.end()) return;
    topLevels_.erase(it);
    topLevels_.push_back(&top);
    MarkDirty(top.ScreenRect());
}

void WindowSystem::SendToBack(Window& top) {
    auto it = std::find(topLevels_.begin(), topLevels_.end(), &top);
    if (it == topLevels_.end() || it == topLevels_.begin()) return;
    topLevels_.erase(it);
    topLevels_.insert(topLevels_.begin(), &top);
    MarkDirty(RECT{0, 0, screenWidth_, screenHeight_});
}

// ---- Queue ----------------------------------------------------------------------------------

void WindowSystem::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The handle is not checked here but at dispatch, so a message may outlive its window and is
    // then dropped.
    QueuedMessage m;
    m.hwnd = hwnd;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    queue_.push_back(m);
}

// Input shares one queue with posted messages, so it is handled strictly in order of arrival:
// whatever was posted before a key press is dealt with before that key.
void WindowSystem::PostInput(const InputEvent& event) {
    QueuedMessage m;
    m.isInput = true;
    m.input = event;
    queue_.push_back(m);
}

// Handles one queued item and returns false only when there is nothing to do. The backend is asked
// for events just when the queue has run dry, so new input cannot overtake waiting messages. An
// item whose window is gone still counts as handled.
bool WindowSystem::DispatchOne() {
    graveyard_.clear();
    if (queue_.empty()) {
        pumped_.clear();
        backend_->PumpEvents(pumped_);
        for (auto& e : pumped_)
            PostInput(e);
        // With a virtual backend timers do not fire from here; AdvanceClock delivers them, so that
        // time moves only when told to.
        if (!backend_->IsVirtual()) FireDueTimers(Now());
        if (queue_.empty()) return false;
    }
    // Copied and removed before it is handled, because the handler may call DoEvents, which takes
    // further items from the same queue.
    QueuedMessage m = queue_.front();
    queue_.pop_front();
    if (m.isInput)
        RouteInput(m.input);
    else if (Window* w = Lookup(m.hwnd))
        Deliver(*w, m.msg, m.wParam, m.lParam);
    return true;
}

std::size_t WindowSystem::DoEvents() {
    std::size_t n = 0;
    // The bound ends the call when handlers keep posting new messages, as one that reposts itself
    // would. What is left waits for the next call. The screen is updated once, after the whole
    // burst.
    while (n < kDoEventsBound && DispatchOne())
        ++n;
    UpdateWindows();
    return n;
}

void WindowSystem::RunModal(const std::function<bool()>& done) {
    // Counts nested modal loops; the destructor restores the depth also when a handler or one of
    // the errors below throws.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(modalDepth);
    int idleWithoutProgress = 0;
    // The condition is tested before every dispatch, so once it holds, the remaining messages stay
    // queued for the loop outside this one.
    while (!done()) {
        if (DispatchOne()) {
            idleWithoutProgress = 0;
            continue;
        }
        UpdateWindows();
        // Painting can run handlers that end the loop. Without this second test it would first
        // wait for an event or timer, or ask the hook for input nobody needs.
        if (done()) break;
        if (!backend_->IsVirtual()) {
            backend_->WaitForEvents(MillisecondsToNextTimer());
            continue;
        }
        if (!idleHook)
            throw RuntimeError(5, "A modal loop is idle: the message queue is empty and no idle "
                                  "hook supplies input (headless)");
        IdleHook hook = idleHook; // the hook may replace itself
        const std::uint64_t before = Now();
        if (!hook())
            throw RuntimeError(5, "A modal loop is idle: the idle hook has no more input to give");
        // A hook makes progress by queueing something or by moving the clock. The count goes back
        // to 0 only when a message is dispatched, so calls that only move the clock leave it as it
        // was.
        if (queue_.empty() && Now() == before && ++idleWithoutProgress > kIdleWithoutProgressBound)
            throw RuntimeError(5, "A modal loop is idle: the idle hook keeps reporting progress "
                                  "but queues nothing");
    }
}

// ---- Input routing --------------------------------------------------------------------------

void WindowSystem::RouteInput(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
    case InputEvent::Kind::Char:
        RouteKey(event);
        break;
    case InputEvent::Kind::Activate:
    case InputEvent::Kind::Move:
    case InputEvent::Kind::Close:
    case InputEvent::Kind::Expose:
        RouteDesktop(event);
        break;
    case InputEvent::Kind::MouseWheel:
        RouteWheel(event);
        break;
    // What is not listed above is mouse input. RouteMouse sends anything that is neither a press
    // nor a release as WM_MOUSEMOVE.
    default:
        RouteMouse(event);
        break;
    }
}

// The most recently added form that is loaded and visible. A hidden one no longer blocks the
// others: with A and then B in the list and B hidden, A is the modal form.
static Form* InnermostModal(const std::vector<Form*>& modal) {
    for (auto it = modal.rbegin(); it != modal.rend(); ++it)
        if ((*it)->IsLoaded() && (*it)->IsVisibleFlag()) return *it;
    return nullptr;
}

void WindowSystem::RouteKey(const InputEvent& event) {
    shiftState = event.shift;
    // Keys go to the focused window, or to the active one when nothing has the focus. If that lies
    // outside the innermost modal form, the key is dropped.
    Window* target = Lookup(focus);
    if (!target) target = Lookup(active);
    if (!target) return;
    Window* top = target->TopLevel();
    if (Form* modal = InnermostModal(modalForms); modal && top != modal) return;
    auto keep = target->weak_from_this().lock();
    const bool alt = (event.shift & vbAltMask) != 0;
    switch (event.kind) {
    case InputEvent::Kind::KeyDown: {
        // Tab moves forward and Shift+Tab back. The key is used up as soon as the form has a tab
        // stop, even if validation then refuses the move; in a form without one it goes on as an
        // ordinary key.
        if (event.key == VK_TAB && !(event.shift & (vbCtrlMask | vbAltMask))) {
            Control* current = dynamic_cast<Control*>(target);
            if (Control* next = NextTabStop(current, *top, !(event.shift & vbShiftMask))) {
                if (next != current) MoveFocusValidated(*next);
                return;
            }
        }
        // The range test comes first because std::isalnum is undefined for values that do not fit
        // an unsigned char. A combination that no control claims goes on as WM_SYSKEYDOWN.
        if (alt && event.key > 0 && event.key < 128 && std::isalnum(event.key) &&
            TryAccessKey(*top, std::toupper(event.key)))
            return;
        // The returned shared_ptr keeps the button alive while its handler runs, even if that
        // unloads the form.
        if (auto button = DefaultKeyButton(*top, *target, event)) {
            button->RaiseDefaultKey(event.key);
            return;
        }
        const LPARAM repeat = event.repeat ? KF_REPEAT_BIT : 0;
        Deliver(*target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(event.key), repeat);
        break;
    }
    case InputEvent::Kind::KeyUp:
        Deliver(*target, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(event.key), 0);
        break;
    default: {
        auto* control = dynamic_cast<Control*>(target);
        const bool takesChars = control && control->WantsCharacters();
        // When the focused control takes no characters, a plain letter or digit works as an access
        // key without Alt: with the focus on such a control, typing s reaches the control that
        // matches S.
        if (!takesChars && event.key > 0 && event.key < 128 && std::isalnum(event.key) &&
            TryAccessKey(*top, std::toupper(event.key)))
            return;
        // The character of a key the default or cancel button took goes nowhere either.
        if (DefaultKeyButton(*top, *target, event)) return;
        Deliver(*target, WM_CHAR, static_cast<WPARAM>(event.key & 0xFF), 0);
        break;
    }
    }
}

std::shared_ptr<Control> WindowSystem::DefaultKeyButton(Window& top, Window& target,
                                                        const InputEvent& event) {
    // Shift does not matter here, but Ctrl or Alt rules the button out. The test serves key and
    // character events alike, because VK_RETURN and VK_ESCAPE have the same values, 13 and 27, as
    // the characters those keys produce.
    if (event.shift & (vbCtrlMask | vbAltMask)) return nullptr;
    if (event.key != VK_RETURN && event.key != VK_ESCAPE) return nullptr;
    auto* form = dynamic_cast<Form*>(&top);
    return form ? form->ButtonForKey(&target, event.key) : nullptr;
}

void WindowSystem::RouteDesktop(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::Activate) {
        ActivateFromDesktop(event.window);
        return;
    }
    Window* w = Lookup(event.window);
    // Desktop events concern top-level windows; one for a child or a vanished window is ignored.
    if (!w || w->Parent()) return;
    auto keep = w->weak_from_this().lock();
    switch (event.kind) {
    case InputEvent::Kind::Move:
        // A report of the position the window already has, as after a move made by the program
        // itself, stops here.
        if (w->X() == event.x && w->Y() == event.y) return;
        w->SetWindowPixels(event.x, event.y, w->PixelWidth(), w->PixelHeight());
        // The move may have run a handler that destroyed the window, so it is checked again before
        // its scaled position is derived from the pixels.
        if (auto* c = dynamic_cast<Control*>(w); c && c->IsCreated()) c->RescaleFromPixels();
        break;
    case InputEvent::Kind::Close:
        // While a modal form runs, the others cannot be closed from outside either.
        if (Form* modal = InnermostModal(modalForms); modal && w != modal) return;
        Deliver(*w, WM_CLOSE, 0, 0);
        break;
    default:
        MarkDirty(w->ScreenRect());
        break;
    }
}

void WindowSystem::ActivateFromDesktop(HWND hwnd) {
    // Remembered beyond this call: until one of our windows is activated from the desktop again,
    // ActivateTopmost does nothing.
    focusAway_ = !hwnd;
    if (!hwnd) {
        // Another program took the focus: ours all lose activation (a popup closes on that).
        Activate(HWND{});
        return;
    }
    Window* w = Lookup(hwnd);
    if (!w || w->Parent() || !w->IsShownOnScreen()) return;
    // While a modal form runs, the focus belongs to it.
    if (Form* modal = InnermostModal(modalForms)) w = modal;
    if (w->hWnd() != active) Activate(w->hWnd());
}

bool WindowSystem::TryAccessKey(Window& form, int character) {
    std::vector<Control*> all;
    // Every visible, enabled control of the form, in tab order (labels and frames included).
    std::function<void(Window&)> walk = [&](Window& container) {
        std::vector<Control*> kids;
        for (auto& child : container.Children())
            if (auto* c = dynamic_cast<Control*>(child.get()))
                if (c->IsVisibleFlag() && c->IsEnabledFlag()) kids.push_back(c);
        // Stable, so controls with equal TabIndex keep their order among the siblings. Each
        // container comes before what it holds, and the first match in this order wins. What lies
        // in a hidden or disabled container is never reached.
        std::stable_sort(kids.begin(), kids.end(),
                         [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
        for (Control* c : kids) {
            all.push_back(c);
            walk(*c);
        }
    };
    walk(form);
    for (Control* c : all) {
        // Callers pass the character already in upper case.
        if (c->MatchesAccessKey(static_cast<char>(character))) {
            auto keep = c->weak_from_this().lock();
            c->RaiseAccessKey();
            return true;
        }
    }
    return false;
}

// Takes the topmost shown top-level window at the point, then keeps stepping into its topmost
// child there until none is left. Hidden or disabled children are passed over, so the point falls
// to a sibling beneath or to the container.
Window* WindowSystem::HitTest(POINT screen, bool throughWindowless) {
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
        Window* w = *it;
        if (!w->IsShownOnScreen() || !Contains(w->ScreenRect(), screen)) continue;
        Window* found = w;
        for (;;) {
            Window* next = nullptr;
            const auto& kids = found->Children();
            for (auto k = kids.rbegin(); k != kids.rend(); ++k) {
                Window* c = k->get();
                if (!c->IsCreated() || !c->IsVisibleFlag() || !c->IsEnabledFlag()) continue;
                if (throughWindowless && c->IsWindowless()) continue;
                if (Contains(c->ScreenRect(), screen)) {
                    next = c;
                    break;
                }
            }
            if (!next) break;
            found = next;
        }
        // A disabled top-level window still covers what is behind it: the point hits nothing, not
        // the next window down.
        if (!w->IsEnabledFlag()) return nullptr;
        return found;
    }
    return nullptr;
}

void WindowSystem::RouteMouse(const InputEvent& event) {
    cursor = POINT{event.x, event.y};
    shiftState = event.shift;
    const bool down = event.kind == InputEvent::Kind::MouseDown;
    const bool up = event.kind == InputEvent::Kind::MouseUp;
    // The target is the capturing window, else the one where the press began while a button is
    // held, else the one under the pointer. buttonsDown still has its value from before this
    // event, so the release of the last button goes to the window that got the press.
    Window* target = Lookup(capture);
    const bool captured = target != nullptr;
    if (!target && buttonsDown) target = Lookup(pressOwner);
    if (!target) target = HitTest(cursor, false);
    if (down) buttonsDown |= event.button;
    if (up) buttonsDown &= ~event.button;
    // Runs on every way out, and only after the message has been handled, so the press owner stays
    // known while the last release is being delivered.
    struct ClearOwner {
        WindowSystem& s;
        ~ClearOwner() {
            if (!s.buttonsDown) s.pressOwner = HWND{};
        }
    } clearOwner{*this};
    if (!target) return;
    // A window with the capture gets its mouse messages even when it lies outside the modal form.
    if (!captured) {
        if (Form* modal = InnermostModal(modalForms); modal && target->TopLevel() != modal) return;
    }
    auto keep = target->weak_from_this().lock();
    // The press activates its form before it is delivered. Handlers that run on activation may
    // destroy the target, in which case the press is lost.
    if (down && !captured) {
        Window* top = target->TopLevel();
        if (top->hWnd() != active) {
            Activate(top->hWnd());
            if (!target->IsCreated()) return;
        }
        pressOwner = target->hWnd();
    }
    // Read after activation, whose handlers may have moved the window. The result may be negative
    // when the pointer is outside: origin (100, 50) and pointer (110, 45) give (10, -5).
    const POINT origin = target->ClientOriginOnScreen();
    const LPARAM lParam = MAKELPARAM(event.x - origin.x, event.y - origin.y);
    const WPARAM wParam = MouseKeyFlags(buttonsDown, event.shift);
    UINT msg = WM_MOUSEMOVE;
    if (down || up) {
        const int b = event.button;
        msg = b == vbLeftButton    ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
              : b == vbRightButton ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                   : (down ? WM_MBUTTONDOWN : WM_MBUTTONUP);
    }
    if (down && event.button == vbLeftButton) {
        const std::uint64_t now = Now() + 1; // 0 stays "no click yet"
        if (lastClickWindow == target->hWnd() && lastClickTime != 0 &&
            now - lastClickTime <= kDoubleClickMilliseconds &&
            std::abs(cursor.x - lastClickPoint.x) <= kDoubleClickDistance &&
            std::abs(cursor.y - lastClickPoint.y) <= kDoubleClickDistance) {
            msg = WM_LBUTTONDBLCLK;
            // Forgetting the time makes a third quick press a single click that starts a new pair,
            // not a second double click.
            lastClickTime = 0;
        } else {
            lastClickWindow = target->hWnd();
            lastClickTime = now;
            lastClickPoint = cursor;
        }
    }
    Deliver(*target, msg, wParam, lParam);
}

void WindowSystem::RouteWheel(const InputEvent& event) {
    cursor = POINT{event.x, event.y};
    shiftState = event.shift;
    if (event.wheel == 0) return;
    // The wheel scrolls what the mouse is over, not what has the keyboard; over the bare
    // screen (or a disabled form) it falls back to the focused window.
    Window* target = Lookup(capture);
    if (!target) target = HitTest(cursor, false);
    if (!target) target = Lookup(focus);
    if (!target) target = Lookup(active);
    if (!target) return;
    if (Form* modal = InnermostModal(modalForms); modal && target->TopLevel() != modal) return;
    auto keep = target->weak_from_this().lock();
    // Unlike the other mouse messages, the wheel message carries screen coordinates.
    Deliver(*target, WM_MOUSEWHEEL,
            MAKEWHEELWPARAM(MouseKeyFlags(buttonsDown, event.shift), event.wheel),
            MAKELPARAM(event.x, event.y));
}

// ---- Focus and activation -------------------------------------------------------------------

HWND WindowSystem::SetFocusTo(HWND hwnd) {
    const HWND old = focus;
    // Clearing the focus: focus is emptied before the messages go out, so handlers already see no
    // focused window. The exit event then climbs from the control through all its containers.
    if (!hwnd) {
        if (!old) return HWND{};
        Window* o = Lookup(old);
        auto chain = Chain(o);
        focus = HWND{};
        if (o) Deliver(*o, WM_KILLFOCUS, 0, 0);
        for (auto& w : chain)
            if (auto* c = dynamic_cast<Control*>(w.get()); c && c->IsCreated()) c->RaiseExitFocus();
        return old;
    }
    Window* w = Lookup(hwnd);
    if (!w || w->IsGoing() || !w->IsShownOnScreen() || !w->IsEnabledForInput()) return HWND{};
    if (focus == hwnd) return hwnd;
    auto keep = w->weak_from_this().lock();
    Window* top = w->TopLevel();
    // Activation comes before focus. Its handlers may destroy w, activate another window or set
    // the focus to w themselves; the tests below cover the three cases.
    if (top->hWnd() != active) {
        Activate(top->hWnd());
        if (!w->IsCreated() || active != top->hWnd()) return HWND{};
        if (focus == hwnd) return old;
    }
    // Read again, as Activate takes the focus away from the form that lost activation.
    const HWND previous = focus;
    Window* o = Lookup(previous);
    auto oldChain = Chain(o);
    // Both chains are taken before any handler runs. Only containers that are not in both get
    // events: from A in Frame1 to B in Frame2 of one form, A and Frame1 exit, then Frame2 and B
    // enter, while the form hears nothing.
    auto newChain = Chain(w);
    focus = hwnd;
    if (Form* f = dynamic_cast<Form*>(top)) f->lastFocus_ = hwnd;
    if (o) {
        Deliver(*o, WM_KILLFOCUS, static_cast<WPARAM>(hwnd.value), 0);
        for (auto& a : oldChain)
            if (!InChain(newChain, a.get()))
                if (auto* c = dynamic_cast<Control*>(a.get()); c && c->IsCreated())
                    c->RaiseExitFocus();
        if (focus != hwnd) return previous; // a handler moved the focus on
    }
    // Backwards, so that the outermost container enters first and the control itself last.
    // WM_SETFOCUS follows only if no enter handler moved the focus or destroyed the window.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!InChain(oldChain, it->get()))
            if (auto* c = dynamic_cast<Control*>(it->get()); c && c->IsCreated())
                c->RaiseEnterFocus();
    if (focus == hwnd && w->IsCreated())
        Deliver(*w, WM_SETFOCUS, static_cast<WPARAM>(previous.value), 0);
    return previous;
}

HWND WindowSystem::Activate(HWND hwnd) {
    // Any window stands for its top-level window. An unknown handle, or a window being destroyed,
    // leaves nothing active.
    Window* w = Lookup(hwnd);
    if (w) w = w->TopLevel();
    if (w && w->IsGoing()) w = nullptr;
    const HWND target = w ? w->hWnd() : HWND{};
    const HWND old = active;
    if (target == old) return old;
    auto keepNew = w ? w->weak_from_this().lock() : nullptr;
    // Set before any message is sent, so a differing value later on means that a handler activated
    // something else. The remaining steps are then skipped, since that nested call has done its
    // own.
    active = target;
    if (Window* o = Lookup(old)) {
        auto keepOld = o->weak_from_this().lock();
        Deliver(*o, WM_NCACTIVATE, FALSE, static_cast<LPARAM>(target.value));
        if (o->IsCreated())
            Deliver(*o, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(target.value));
        // The focus leaves the form that lost activation (it remembers where it was).
        if (Window* f = Lookup(focus); f && f->TopLevel() == o && active == target)
            SetFocusTo(HWND{});
    }
    if (active == target) backend_->ActivateNativeWindow(target);
    if (active != target || !w || !w->IsCreated()) return old;
    BringToFront(*w);
    Deliver(*w, WM_NCACTIVATE, TRUE, static_cast<LPARAM>(old.value));
    if (w->IsCreated() && active == target)
        Deliver(*w, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(old.value));
    return old;
}

HWND WindowSystem::SetCaptureTo(HWND hwnd) {
    const HWND old = capture;
    if (hwnd && (!Lookup(hwnd) || Lookup(hwnd)->IsGoing())) return old;
    capture = hwnd;
    // The backend only needs to know whether the mouse is captured at all; passing the capture
    // from one window to another does not involve it.
    if (static_cast<bool>(old) != static_cast<bool>(hwnd))
        backend_->SetMouseCapture(static_cast<bool>(hwnd));
    // The loser learns the new owner's handle from lParam, or 0 after a plain release.
    if (old && old != hwnd)
        if (Window* o = Lookup(old))
            Deliver(*o, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd.value));
    return old;
}

void WindowSystem::CollectTabOrder(Window& container, std::vector<Control*>& out,
                                   bool tabStopsOnly) {
    // Builds the order depth first, siblings by TabIndex. With tabStopsOnly, a control whose
    // TabStop is false drops out together with everything inside it.
    std::vector<Control*> kids;
    for (auto& child : container.Children())
        if (auto* c = dynamic_cast<Control*>(child.get()))
            if (c->IsCreated() && c->IsVisibleFlag() && c->IsEnabledFlag() &&
                (!tabStopsOnly || c->TabStop()))
                kids.push_back(c);
    std::stable_sort(kids.begin(), kids.end(),
                     [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (Control* c : kids) {
        const std::size_t before = out.size();
        CollectTabOrder(*c, out, tabStopsOnly);
        // A container is listed itself only when nothing inside it was: a frame with two usable
        // buttons adds those two, an empty one adds itself if it can take the focus.
        if (out.size() == before && c->CanTakeFocus()) out.push_back(c);
    }
}

Control* WindowSystem::FocusTargetFor(Control& c) {
    // Prefers the first tab stop inside c, then the first control inside that can take the focus
    // at all, and c itself only when it holds neither.
    std::vector<Control*> inside;
    CollectTabOrder(c, inside, true);
    if (inside.empty()) CollectTabOrder(c, inside, false);
    if (!inside.empty()) return inside.front();
    return c.CanTakeFocus() ? &c : nullptr;
}

Control* WindowSystem::NextTabStop(Control* from, Window& form, bool forward) {
    // The search walks all focusable controls, not just the stops, so it can start from a focused
    // control that is no tab stop and still find its neighbour.
    std::vector<Control*> all, stops;
    CollectTabOrder(form, all, false);
    CollectTabOrder(form, stops, true);
    if (stops.empty()) return nullptr;
    auto pos = std::find(all.begin(), all.end(), from);
    if (pos == all.end()) return forward ? stops.front() : stops.back();
    const std::size_t n = all.size();
    std::size_t i = static_cast<std::size_t>(pos - all.begin());
    for (std::size_t step = 1; step <= n; ++step) {
        // Adding n keeps the unsigned value from going below 0: with n = 4, going back one step
        // from 0 gives (0 + 4 - 1) % 4 = 3. The last step returns to the start, so a lone stop
        // finds itself.
        const std::size_t j = forward ? (i + step) % n : (i + n - step % n) % n;
        if (std::find(stops.begin(), stops.end(), all[j]) != stops.end()) return all[j];
    }
    return nullptr;
}

bool WindowSystem::MoveFocusValidated(Control& target) {
    Control* dest = FocusTargetFor(target);
    if (!dest || !dest->CanFocusNow()) return false;
    auto keepDest = dest->weak_from_this().lock();
    auto* current = dynamic_cast<Control*>(Lookup(focus));
    // Validation is asked for only when the focus moves within one top-level window and the
    // destination wants it. The handler can refuse, or hide or disable the destination, so that is
    // checked again afterwards.
    if (current && current != dest && dest->CausesValidation() &&
        current->TopLevel() == dest->TopLevel()) {
        auto keepCurrent = current->weak_from_this().lock();
        bool cancel = false;
        current->RaiseValidate(cancel);
        if (cancel || !dest->CanFocusNow()) return false;
    }
    SetFocusTo(dest->hWnd());
    // Focus and exit handlers may have sent the focus elsewhere, so the answer comes from where it
    // ended up.
    return focus == dest->hWnd();
}

static bool Within(Window* w, const Window& root) {
    for (; w; w = w->Parent())
        if (w == &root) return true;
    return false;
}

void WindowSystem::WindowGoing(Window& window) {
    // Must run while the handles can still be looked up and the parent links are intact;
    // afterwards Within finds nothing and old handles would stay behind. A reference to any
    // descendant counts too. Focus and capture are dropped here without a message.
    if (Within(Lookup(focus), window)) focus = HWND{};
    if (Within(Lookup(capture), window)) {
        capture = HWND{};
        backend_->SetMouseCapture(false);
    }
    if (Within(Lookup(pressOwner), window)) pressOwner = HWND{};
    if (Within(Lookup(lastClickWindow), window)) lastClickWindow = HWND{};
    if (Within(Lookup(active), window)) active = HWND{};
}

void WindowSystem::ActivateTopmost() {
    // While another program has the focus, a window going away hands activation to nobody.
    if (active || clearing_ || focusAway_) return;
    // A running modal form takes activation ahead of any window that lies higher on the screen.
    if (Form* modal = InnermostModal(modalForms)) {
        Activate(modal->hWnd());
        return;
    }
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it)
        if ((*it)->IsShownOnScreen() && (*it)->IsEnabledFlag() && !(*it)->IsGoing()) {
            Activate((*it)->hWnd());
            return;
        }
}

void WindowSystem::SyncNativeStates() {
    if (backend_->IsVirtual()) return; // nothing shows the windows but the virtual screen
    for (Window* w : topLevels_) {
        if (!w->IsCreated()) continue;
        NativeWindowState state;
        state.visible = w->IsVisibleFlag();
        if (auto* f = dynamic_cast<Form*>(w)) {
            state.title = gdi::SystemCodePageToUtf8(f->Caption());
            state.captionBar = f->CaptionBarRect();
            // A borderless form shown over another one is that one's popup.
            state.popup = f->BorderStyle() == 0 &&
                          std::any_of(topLevels_.begin(), topLevels_.end(),
                                      [&](Window* o) { return o != w && o->IsShownOnScreen(); });
        } else {
            state.title = gdi::SystemCodePageToUtf8(w->Name());
        }
        // Keeps the state last sent for each window, so the backend is called for a new window or
        // a real change and not on every pass.
        auto [it, fresh] = nativeStates_.try_emplace(w->hWnd().value, state);
        const NativeWindowState& last = it->second;
        const RECT &a = last.captionBar, &b = state.captionBar;
        if (!fresh && last.visible == state.visible && last.popup == state.popup &&
            last.title == state.title && a.left == b.left && a.top == b.top && a.right == b.right &&
            a.bottom == b.bottom)
            continue;
        it->second = state;
        backend_->SetNativeWindowState(w->hWnd(), state);
    }
}

// ---- Timers ---------------------------------------------------------------------------------

UINT_PTR WindowSystem::SetTimerFor(HWND hwnd, UINT_PTR id, UINT elapse) {
    if (!Lookup(hwnd)) return 0;
    // An interval of 0 would keep a timer due forever, and AdvanceClock would never get past it.
    elapse = std::max<UINT>(elapse, 1);
    // Setting an id the window already uses restarts that timer with a full interval instead of
    // adding a second one.
    for (auto& t : timers_)
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = Now() + elapse;
            t.order = ++timerOrder_;
            return id;
        }
    timers_.push_back(TimerEntry{hwnd, id, elapse, Now() + elapse, ++timerOrder_});
    return id;
}

bool WindowSystem::KillTimerFor(HWND hwnd, UINT_PTR id) {
    // Removes the timer alone; a WM_TIMER already in the queue is still delivered.
    const auto n = std::erase_if(timers_, [&](auto& t) { return t.hwnd == hwnd && t.id == id; });
    return n != 0;
}

void WindowSystem::KillTimersOf(HWND hwnd) {
    std::erase_if(timers_, [&](auto& t) { return t.hwnd == hwnd; });
}

int WindowSystem::MillisecondsToNextTimer() const noexcept {
    std::uint64_t wait = kLongestWaitMilliseconds;
    const std::uint64_t now = Now();
    // An overdue timer gives 0, so the loop does not wait. At time 5000, a timer due at 5200 gives
    // 200; without timers the wait is 1000.
    for (auto& t : timers_)
        wait = std::min(wait, t.due > now ? t.due - now : 0);
    return static_cast<int>(wait);
}

void WindowSystem::FireDueTimers(std::uint64_t upTo) {
    // Real clock: one WM_TIMER per due timer, as the classic queue coalesces late ticks.
    for (auto& t : timers_)
        if (t.due <= upTo) {
            // Counts from now, not from the missed time, so late ticks are not made up for: with
            // interval 100, due at 1000 and checked at 1350, one message is posted and the next is
            // due at 1450.
            t.due = upTo + t.elapse;
            Post(t.hwnd, WM_TIMER, t.id, 0);
        }
}

void WindowSystem::AdvanceClock(std::uint32_t milliseconds) {
    auto* headless = dynamic_cast<HeadlessBackend*>(backend_.get());
    if (!headless) throw RuntimeError(5, "the clock can only be advanced headless");
    // Steps the clock from one due time to the next instead of jumping, so handlers see the time
    // they were due at. From 0, advancing 250 with a 100 ms timer fires at 100 and 200 and ends at
    // 250.
    const std::uint64_t target = Now() + milliseconds;
    for (;;) {
        // Searched afresh each round, because handlers may add or remove timers. Equal due times
        // go by order, so the timer set or fired longest ago comes first.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->due <= target && (next == timers_.end() || it->due < next->due ||
                                      (it->due == next->due && it->order < next->order)))
                next = it;
        if (next == timers_.end()) break;
        // The maximum keeps an overdue timer from setting the clock back.
        headless->SetNow(std::max(next->due, Now()));
        // Copied, and the timer set for its next tick, before the handler runs: it may change
        // timers_ and leave the iterator invalid.
        const HWND hwnd = next->hwnd;
        const UINT_PTR id = next->id;
        next->due += next->elapse;
        next->order = ++timerOrder_;
        if (Window* w = Lookup(hwnd)) Deliver(*w, WM_TIMER, id, 0);
        // Messages the tick gave rise to are handled at this point in time, before the clock moves
        // on.
        DoEvents();
    }
    headless->SetNow(target);
    DoEvents();
}

} // namespace tavelo::platform::ui

namespace tavelo::platform::ui {

void StartWindowSystem(std::unique_ptr<Backend> backend) {
    // Refused before Start is called, which would already have destroyed all windows.
    if (!backend) throw automation::RuntimeError(5, "Invalid procedure call: no backend");
    WindowSystem::Get().Start(std::move(backend));
}

void ResetWindowSystem(int screenWidth, int screenHeight) {
    // Discards all windows, timers and queued input along with the old backend.
    WindowSystem::Get().Start(CreateBackend("headless", screenWidth, screenHeight));
}

// The reference holds until the next StartWindowSystem or ResetWindowSystem, which replaces the
// backend.
Backend& CurrentBackend() {
    return WindowSystem::Get().backend();
}

} // namespace tavelo::platform::ui
