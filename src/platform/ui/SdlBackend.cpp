// Real windows through SDL2. Built only with SDL2.
#if TAVELO_HAVE_SDL2
#include "platform/ui/SdlBackend.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/SdlKeyMap.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace tavelo::platform::ui {

namespace {

using Clock = std::chrono::steady_clock;

// The desktop moves the focus from one of our windows to another through "none"; only a loss
// that lasts this long means another program has it.
constexpr std::uint64_t kFocusLossGraceMilliseconds = 100;
constexpr const char* kHandleKey = "tavelo.hwnd";

[[noreturn]] void Fail(const std::string& what) {
    throw automation::RuntimeError(5, "Invalid procedure call: " + what + ": " + SDL_GetError());
}

int ScaleFromEnvironmentOrDisplay() {
    if (const char* env = std::getenv("TAVELO_SCALE"); env && *env) {
        const int s = std::atoi(env);
        if (s >= 1 && s <= 4) return s;
    }
    float hdpi = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) != 0 || !std::isfinite(hdpi)) return 1;
    return std::clamp(static_cast<int>(std::floor(hdpi / 96.0f + 0.25f)), 1, 4);
}

std::uint64_t MillisecondsOfDayNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return (static_cast<std::uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) *
           1000;
}

int ButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return vbLeftButton;
    case SDL_BUTTON_RIGHT:
        return vbRightButton;
    case SDL_BUTTON_MIDDLE:
        return vbMiddleButton;
    default:
        return 0;
    }
}

// Notches of the wheel as a delta of WHEEL_DELTA each, positive away from the user: a desktop
// with "natural" scrolling reports them the other way round, and says so.
int WheelDelta(Sint32 notches, bool flipped) {
    const std::int64_t delta = static_cast<std::int64_t>(notches) * WHEEL_DELTA;
    return static_cast<int>(std::clamp<std::int64_t>(flipped ? -delta : delta, -32768, 32767));
}

struct NativeWindow {
    HWND hwnd;
    gdi::RECT rect{};        // screen pixels
    NativeWindowState state; // as the window system last described it
    SDL_Window* sdl = nullptr;
    bool popupKind = false;            // what the SDL window was made as
    bool needsWhole = true;            // its surface lost what it showed
    int scale = 1;                     // device pixels per screen pixel, for the hit test
    std::vector<SDL_Point> placements; // our moves the desktop has not reported yet, oldest first
    std::vector<gdi::RECT> lastPresented;
};

// Dragging the caption bar moves the window; the desktop does the dragging.
SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* point, void* data) {
    const auto* w = static_cast<const NativeWindow*>(data);
    const gdi::RECT& bar = w->state.captionBar;
    const int x = point->x / w->scale, y = point->y / w->scale;
    const bool inBar = x >= bar.left && x < bar.right && y >= bar.top && y < bar.bottom;
    return inBar ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

} // namespace

struct SdlBackend::Impl {
    std::map<std::uint32_t, NativeWindow> windows; // by handle; nodes stay put for the hit test
    int scale = 1;
    int originX = 0, originY = 0; // device pixels of screen (0, 0) on the desktop
    int width = 1024, height = 768;
    Clock::time_point start = Clock::now();
    std::uint64_t startOfDay = 0;
    HWND wantActive;
    std::uint32_t focusedId = 0; // SDL window with the desktop's focus, 0 for none of ours
    HWND reportedFocus;          // what the window system was last told
    std::uint64_t focusLostAt = 0;
    unsigned keyModifiers = 0; // of the last key event, for the text it typed

    std::uint64_t Now() const {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

    NativeWindow* Find(HWND hwnd) {
        auto it = windows.find(hwnd.value);
        return it == windows.end() ? nullptr : &it->second;
    }

    NativeWindow* FindById(Uint32 id) {
        SDL_Window* sdl = id ? SDL_GetWindowFromID(id) : nullptr;
        if (!sdl) return nullptr;
        const auto value = static_cast<std::uint32_t>(
            reinterpret_cast<std::uintptr_t>(SDL_GetWindowData(sdl, kHandleKey)));
        NativeWindow* w = Find(HWND{value});
        return w && w->sdl == sdl ? w : nullptr;
    }

    void Place(NativeWindow& w) {
        const SDL_Point at{originX + w.rect.left * scale, originY + w.rect.top * scale};
        SDL_SetWindowPosition(w.sdl, at.x, at.y);
        if (w.placements.size() >= 8) w.placements.erase(w.placements.begin());
        w.placements.push_back(at);
    }

    void Make(NativeWindow& w) {
        const int cx = std::max<int>(1, w.rect.right - w.rect.left);
        const int cy = std::max<int>(1, w.rect.bottom - w.rect.top);
        const Uint32 plain = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
        const Uint32 popup = SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        auto make = [&](Uint32 flags) {
            return SDL_CreateWindow(w.state.title.c_str(), originX + w.rect.left * scale,
                                    originY + w.rect.top * scale, cx * scale, cy * scale, flags);
        };
        w.popupKind = w.state.popup;
        w.sdl = make(w.popupKind ? plain | popup : plain);
        if (!w.sdl && w.popupKind) {
            // Some desktops make popups only for a parent window; a plain one still works.
            w.popupKind = false;
            w.sdl = make(plain);
        }
        if (!w.sdl) Fail("cannot create a window");
        w.scale = scale;
        w.needsWhole = true;
        w.placements.clear();
        SDL_SetWindowData(w.sdl, kHandleKey,
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(w.hwnd.value)));
        if (!w.popupKind) SDL_SetWindowHitTest(w.sdl, &HitTest, &w);
    }

    void Unmake(NativeWindow& w) {
        if (!w.sdl) return;
        if (focusedId == SDL_GetWindowID(w.sdl)) focusedId = 0;
        SDL_DestroyWindow(w.sdl);
        w.sdl = nullptr;
    }

    void Raise(NativeWindow& w) {
        // A popup never takes the desktop's focus: the window under it keeps the keyboard.
        if (!w.sdl || w.popupKind || !w.state.visible || focusedId == SDL_GetWindowID(w.sdl))
            return;
        SDL_RaiseWindow(w.sdl);
#if SDL_VERSION_ATLEAST(2, 0, 5)
        // Raising only asks a window manager to hand over the keyboard; without one (a bare
        // X server) nobody would, so the window takes it itself.
        SDL_SetWindowInputFocus(w.sdl);
#endif
    }

    // Screen pixels of a point in an SDL window's coordinates.
    bool ToScreen(Uint32 windowId, int x, int y, InputEvent& e) {
        NativeWindow* w = FindById(windowId);
        if (!w) return false;
        e.x = w->rect.left + static_cast<int>(std::floor(static_cast<double>(x) / scale));
        e.y = w->rect.top + static_cast<int>(std::floor(static_cast<double>(y) / scale));
        return true;
    }

    void WindowEvent(const SDL_WindowEvent& ev, std::vector<InputEvent>& out) {
        NativeWindow* w = FindById(ev.windowID);
        if (!w) return;
        InputEvent e;
        e.window = w->hwnd;
        switch (ev.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusedId = ev.windowID;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focusedId == ev.windowID) focusedId = 0;
            break;
        case SDL_WINDOWEVENT_MOVED: {
            // A report of one of our own moves is no news (an older one is stale); any other
            // position is where the user or the desktop put the window.
            auto& p = w->placements;
            const auto ours = std::find_if(p.begin(), p.end(), [&](const SDL_Point& q) {
                return q.x == ev.data1 && q.y == ev.data2;
            });
            if (ours != p.end()) {
                p.erase(p.begin(), ours + 1);
                break;
            }
            p.clear();
            const int x = static_cast<int>(std::floor(double(ev.data1 - originX) / scale));
            const int y = static_cast<int>(std::floor(double(ev.data2 - originY) / scale));
            if (x == w->rect.left && y == w->rect.top) break;
            const int cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
            w->rect = gdi::RECT{x, y, x + cx, y + cy};
            e.kind = InputEvent::Kind::Move;
            e.x = x;
            e.y = y;
            out.push_back(e);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_EXPOSED:
            w->needsWhole = true;
            e.kind = InputEvent::Kind::Expose;
            out.push_back(e);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            e.kind = InputEvent::Kind::Close;
            out.push_back(e);
            break;
        default:
            break;
        }
    }

    // The desktop's focus as activations: a change to one of ours at once, a loss only when
    // it lasts.
    void ReportFocus(std::vector<InputEvent>& out) {
        HWND now;
        if (NativeWindow* w = FindById(focusedId)) now = w->hwnd;
        InputEvent e;
        e.kind = InputEvent::Kind::Activate;
        if (now) {
            focusLostAt = 0;
            if (now == reportedFocus) return;
            reportedFocus = e.window = now;
            out.push_back(e);
            return;
        }
        if (!reportedFocus) return;
        if (!focusLostAt) focusLostAt = Now() + 1;
        if (Now() + 1 - focusLostAt < kFocusLossGraceMilliseconds) return;
        focusLostAt = 0;
        reportedFocus = HWND{};
        out.push_back(e);
    }
};

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {
    // The host keeps its own signal handling; SDL would turn Ctrl+C into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string reason = SDL_GetError();
        SDL_Quit(); // what SDL started on the way
        throw automation::RuntimeError(5, "Invalid procedure call: cannot open the display: " +
                                              reason);
    }
    Impl& m = *impl_;
    m.scale = ScaleFromEnvironmentOrDisplay();
    SDL_Rect all{0, 0, 0, 0};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) SDL_UnionRect(&all, &r, &all);
    }
    if (all.w > 0 && all.h > 0) {
        m.originX = all.x;
        m.originY = all.y;
        m.width = std::max(1, all.w / m.scale);
        m.height = std::max(1, all.h / m.scale);
    }
    m.startOfDay = MillisecondsOfDayNow();
    SDL_StartTextInput();
}

SdlBackend::~SdlBackend() {
    for (auto& [value, w] : impl_->windows)
        impl_->Unmake(w);
    impl_->windows.clear();
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void SdlBackend::CreateNativeWindow(HWND hwnd, const gdi::RECT& screenRect) {
    // The SDL window comes with the first show, when its kind is known.
    NativeWindow& w = impl_->windows[hwnd.value];
    w.hwnd = hwnd;
    w.rect = screenRect;
}

void SdlBackend::DestroyNativeWindow(HWND hwnd) {
    auto it = impl_->windows.find(hwnd.value);
    if (it == impl_->windows.end()) return;
    impl_->Unmake(it->second);
    impl_->windows.erase(it);
    if (impl_->reportedFocus == hwnd) impl_->reportedFocus = HWND{};
}

void SdlBackend::SetNativeWindowRect(HWND hwnd, const gdi::RECT& screenRect) {
    NativeWindow* w = impl_->Find(hwnd);
    if (!w) return;
    const gdi::RECT old = w->rect;
    w->rect = screenRect;
    if (!w->sdl) return;
    const int s = impl_->scale;
    if (old.left != screenRect.left || old.top != screenRect.top) impl_->Place(*w);
    const int cx = screenRect.right - screenRect.left, cy = screenRect.bottom - screenRect.top;
    if (cx != old.right - old.left || cy != old.bottom - old.top) {
        SDL_SetWindowSize(w->sdl, std::max(1, cx) * s, std::max(1, cy) * s);
        w->needsWhole = true;
    }
}

void SdlBackend::SetNativeWindowState(HWND hwnd, const NativeWindowState& state) {
    NativeWindow* w = impl_->Find(hwnd);
    if (!w) return;
    const bool wasVisible = w->state.visible;
    w->state = state;
    // The kind of an SDL window is fixed when it is made; it changes when the window is shown
    // again, never under the user's eyes.
    if (w->sdl && !wasVisible && state.visible && state.popup != w->popupKind) impl_->Unmake(*w);
    if (!state.visible) {
        if (w->sdl) SDL_HideWindow(w->sdl);
        return;
    }
    if (!w->sdl) impl_->Make(*w);
    SDL_SetWindowTitle(w->sdl, state.title.c_str());
    if (!wasVisible || !(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN)) {
        impl_->Place(*w);
        SDL_ShowWindow(w->sdl);
        w->needsWhole = true;
    }
    if (impl_->wantActive == hwnd) impl_->Raise(*w);
}

void SdlBackend::ActivateNativeWindow(HWND hwnd) {
    impl_->wantActive = hwnd;
    if (NativeWindow* w = impl_->Find(hwnd)) impl_->Raise(*w);
}

void SdlBackend::SetMouseCapture(bool on) {
    // Fails while the desktop's focus is elsewhere; the window system still routes what
    // reaches our windows to the capturing one.
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::Present(gdi::HDC screen, const std::vector<gdi::RECT>& dirty) {
    gdi::BITMAP bm{};
    const gdi::HGDIOBJ bitmap = gdi::GetCurrentObject(screen, gdi::OBJ_BITMAP);
    if (!bitmap || gdi::GetObjectA(bitmap, static_cast<int>(sizeof bm), &bm) == 0 || !bm.bmBits ||
        bm.bmBitsPixel != 32)
        return;
    const int sw = bm.bmWidth, sh = std::abs(bm.bmHeight);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(bm.bmBits, sw, sh, 32, bm.bmWidthBytes,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const SDL_Rect screenArea{0, 0, sw, sh};
    const int s = impl_->scale;
    for (auto& [value, w] : impl_->windows) {
        if (!w.sdl || !w.state.visible) continue;
        SDL_Surface* target = SDL_GetWindowSurface(w.sdl);
        if (!target) continue;
        const SDL_Rect area{w.rect.left, w.rect.top, w.rect.right - w.rect.left,
                            w.rect.bottom - w.rect.top};
        std::vector<SDL_Rect> parts;
        if (w.needsWhole) {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            parts.push_back(area);
        } else {
            for (const gdi::RECT& d : dirty)
                parts.push_back(SDL_Rect{d.left, d.top, d.right - d.left, d.bottom - d.top});
        }
        std::vector<SDL_Rect> sent;
        w.lastPresented.clear();
        for (SDL_Rect part : parts) {
            SDL_Rect r;
            if (!SDL_IntersectRect(&part, &area, &r) || !SDL_IntersectRect(&r, &screenArea, &r))
                continue;
            SDL_Rect to{(r.x - area.x) * s, (r.y - area.y) * s, r.w * s, r.h * s};
            const int failed = s == 1 ? SDL_BlitSurface(source, &r, target, &to)
                                      : SDL_BlitScaled(source, &r, target, &to);
            if (failed) continue;
            sent.push_back(to);
            w.lastPresented.push_back(
                gdi::RECT{r.x - area.x, r.y - area.y, r.x - area.x + r.w, r.y - area.y + r.h});
        }
        if (w.needsWhole) {
            w.needsWhole = false;
            SDL_UpdateWindowSurface(w.sdl);
        } else if (!sent.empty()) {
            SDL_UpdateWindowSurfaceRects(w.sdl, sent.data(), static_cast<int>(sent.size()));
        }
    }
    SDL_FreeSurface(source);
}

void SdlBackend::PumpEvents(std::vector<InputEvent>& out) {
    Impl& m = *impl_;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            m.keyModifiers = ev.key.keysym.mod;
            sdl::KeyEvent key;
            key.down = ev.type == SDL_KEYDOWN;
            key.repeat = ev.key.repeat != 0;
            key.keycode = ev.key.keysym.sym;
            key.scancode = ev.key.keysym.scancode;
            key.modifiers = ev.key.keysym.mod;
            sdl::TranslateKey(key, out);
            break;
        }
        case SDL_TEXTINPUT:
            sdl::TranslateText(ev.text.text, m.keyModifiers, out);
            break;
        case SDL_MOUSEMOTION: {
            InputEvent e;
            e.kind = InputEvent::Kind::MouseMove;
            e.shift = sdl::ShiftFromModifiers(SDL_GetModState());
            if (m.ToScreen(ev.motion.windowID, ev.motion.x, ev.motion.y, e)) out.push_back(e);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            InputEvent e;
            e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown
                                                    : InputEvent::Kind::MouseUp;
            e.button = ButtonOf(ev.button.button);
            e.shift = sdl::ShiftFromModifiers(SDL_GetModState());
            if (e.button && m.ToScreen(ev.button.windowID, ev.button.x, ev.button.y, e))
                out.push_back(e);
            break;
        }
        case SDL_MOUSEWHEEL: {
            InputEvent e;
            e.kind = InputEvent::Kind::MouseWheel;
            e.wheel = WheelDelta(ev.wheel.y, ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED);
            e.shift = sdl::ShiftFromModifiers(SDL_GetModState());
#if SDL_VERSION_ATLEAST(2, 26, 0)
            const int x = ev.wheel.mouseX, y = ev.wheel.mouseY;
#else
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
#endif
            if (e.wheel && m.ToScreen(ev.wheel.windowID, x, y, e)) out.push_back(e);
            break;
        }
        case SDL_WINDOWEVENT:
            m.WindowEvent(ev.window, out);
            break;
        default:
            break;
        }
    }
    m.ReportFocus(out);
}

std::uint64_t SdlBackend::NowMilliseconds() const noexcept {
    return impl_->Now();
}

std::uint64_t SdlBackend::StartMillisecondsOfDay() const noexcept {
    return impl_->startOfDay;
}

void SdlBackend::WaitForEvents(int timeoutMilliseconds) {
    Impl& m = *impl_;
    int timeout = std::max(0, timeoutMilliseconds);
    if (m.focusLostAt) {
        // Wake when a pending loss of focus becomes a deactivation.
        const std::uint64_t due = m.focusLostAt - 1 + kFocusLossGraceMilliseconds;
        const std::uint64_t now = m.Now();
        timeout = std::min<int>(timeout, now >= due ? 0 : static_cast<int>(due - now));
    }
    if (timeout > 0) SDL_WaitEventTimeout(nullptr, timeout);
}

int SdlBackend::ScreenWidth() const noexcept {
    return impl_->width;
}
int SdlBackend::ScreenHeight() const noexcept {
    return impl_->height;
}
int SdlBackend::PixelScale() const noexcept {
    return impl_->scale;
}

void SdlBackend::SetClipboardText(std::string_view utf8) {
    SDL_SetClipboardText(std::string(utf8).c_str());
}

std::string SdlBackend::ClipboardText() {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

std::uint32_t SdlBackend::NativeWindowId(HWND hwnd) const noexcept {
    NativeWindow* w = impl_->Find(hwnd);
    return w && w->sdl ? SDL_GetWindowID(w->sdl) : 0;
}

std::vector<gdi::RECT> SdlBackend::LastPresented(HWND hwnd) const {
    NativeWindow* w = impl_->Find(hwnd);
    return w ? w->lastPresented : std::vector<gdi::RECT>{};
}

} // namespace tavelo::platform::ui
#endif
