#pragma once
// The contract between the window system and whatever shows its windows: create and destroy a
// native window, set its rectangle, present a composed frame (with the rectangles that changed),
// pump the input that arrived, and tell the time. Input enters as data (InputEvent); output
// leaves as pixels. The headless backend keeps a virtual screen and a virtual clock; an
// interactive backend maps the same calls onto real windows. Only Backends.cpp names the
// concrete backends.
#include "platform/gdi/Gdi.h"
#include "platform/ui/Messages.h"

#include <cstdint>
#include <vector>

namespace tavelo::platform::ui {

struct InputEvent {
    enum class Kind { KeyDown, KeyUp, Char, MouseMove, MouseDown, MouseUp };
    Kind kind = Kind::MouseMove;
    int key = 0;         // virtual key (KeyDown/KeyUp) or character code (Char)
    int shift = 0;       // vbShiftMask | vbCtrlMask | vbAltMask at the time of the event
    bool repeat = false; // KeyDown: auto-repeat of a key already down
    int x = 0, y = 0;    // mouse events: screen pixels
    int button = 0;      // MouseDown/MouseUp: vbLeftButton, vbRightButton or vbMiddleButton
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* Name() const noexcept = 0;

    virtual void CreateNativeWindow(HWND hwnd, const gdi::RECT& screenRect) = 0;
    virtual void DestroyNativeWindow(HWND hwnd) = 0;
    virtual void SetNativeWindowRect(HWND hwnd, const gdi::RECT& screenRect) = 0;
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
};

} // namespace tavelo::platform::ui
