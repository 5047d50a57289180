#pragma once
// The contract between the window system and whatever shows its windows: create and destroy a
// native window, set its rectangle and state, present a composed frame (with the rectangles that
// changed), pump the input that arrived, wait for it, tell the time and keep the clipboard.
// Input enters as data (InputEvent); output leaves as pixels. The headless backend keeps a
// virtual screen, a virtual clock and an in-memory clipboard; an interactive backend maps the
// same calls onto real windows. Only Backends.cpp names the concrete backends.
#include "platform/gdi/Gdi.h"
#include "platform/ui/Messages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::ui {

struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        Char,
        MouseMove,
        MouseDown,
        MouseUp,
        MouseWheel,
        // From the desktop around the windows: the user (or the desktop) gave the keyboard
        // focus to `window`, or to none of ours (HWND{}); moved `window` to x, y; asked to
        // close it; or uncovered it, so it must be shown again.
        Activate,
        Move,
        Close,
        Expose,
    };
    Kind kind = Kind::MouseMove;
    int key = 0;         // virtual key (KeyDown/KeyUp) or character code (Char)
    int shift = 0;       // vbShiftMask | vbCtrlMask | vbAltMask at the time of the event
    bool repeat = false; // KeyDown: auto-repeat of a key already down
    int x = 0, y = 0;    // mouse events and Move: screen pixels
    int button = 0;      // MouseDown/MouseUp: vbLeftButton, vbRightButton or vbMiddleButton
    int wheel = 0;       // MouseWheel: WHEEL_DELTA per notch, positive away from the user
    HWND window;         // Activate, Move, Close, Expose: the top-level window
};

// What a native window shows besides its pixels, for the backend to mirror.
struct NativeWindowState {
    bool visible = false;
    // A borderless window shown over another (a drop-down): placed exactly, no taskbar entry, no
    // decoration, never focused by the desktop.
    bool popup = false;
    std::string title; // UTF-8
    // The caption bar (window pixels; empty when none): dragging it moves the window.
    gdi::RECT captionBar{};
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* Name() const noexcept = 0;

    virtual void CreateNativeWindow(HWND hwnd, const gdi::RECT& screenRect) = 0;
    virtual void DestroyNativeWindow(HWND hwnd) = 0;
    virtual void SetNativeWindowRect(HWND hwnd, const gdi::RECT& screenRect) = 0;
    // Visibility, kind and caption changed (also sent once right after creation).
    virtual void SetNativeWindowState(HWND, const NativeWindowState&) {}
    // The window system activated a top-level window (HWND{}: none).
    virtual void ActivateNativeWindow(HWND) {}
    // A window took the mouse capture (true) or the capture ended (false).
    virtual void SetMouseCapture(bool) {}
    // The screen was recomposed; `screen` holds the whole frame, `dirty` the parts that changed.
    virtual void Present(gdi::HDC screen, const std::vector<gdi::RECT>& dirty) = 0;
    // Appends the input that arrived since the last call.
    virtual void PumpEvents(std::vector<InputEvent>& out) = 0;

    // Milliseconds since the backend started.
    virtual std::uint64_t NowMilliseconds() const noexcept = 0;
    // Milliseconds since local midnight at start-up (for SecondsSinceMidnight).
    virtual std::uint64_t StartMillisecondsOfDay() const noexcept = 0;
    // True when time and input come only from the program (headless): an idle modal loop must
    // then ask the idle hook instead of waiting.
    virtual bool IsVirtual() const noexcept = 0;
    // Interactive backends block here until input arrives or the timeout passes.
    virtual void WaitForEvents(int timeoutMilliseconds) = 0;

    virtual int ScreenWidth() const noexcept = 0; // pixels
    virtual int ScreenHeight() const noexcept = 0;
    // Device pixels per screen pixel. Screen pixels stay at 96 per inch whatever the display;
    // a high-density display shows each of them as scale x scale device pixels.
    virtual int PixelScale() const noexcept { return 1; }

    // The clipboard's text, UTF-8 ("" when it holds none).
    virtual void SetClipboardText(std::string_view utf8) = 0;
    virtual std::string ClipboardText() = 0;
};

} // namespace tavelo::platform::ui
