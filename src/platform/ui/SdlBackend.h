#pragma once
// The interactive backend: one real window per shown top-level window, through SDL2. Windows
// are borderless (forms draw their own frame; dragging the caption bar moves them), a popup
// is placed exactly and never takes the desktop's focus; each present copies only the changed
// rectangles of the composed screen into the windows. Keys, text and mouse become input events
// (positions in screen pixels), the desktop's focus changes become activations, the clock is
// the monotonic one, and the clipboard is the desktop's. Screen pixels are 96 per inch: on a
// high-density display (TAVELO_SCALE, else the display's dots per inch) each shows as
// scale x scale device pixels. Built only with SDL2; only the backend factory names it.
#include "platform/ui/Backend.h"

#include <memory>

namespace tavelo::platform::ui {

class SdlBackend final : public Backend {
  public:
    // Starts SDL's video subsystem; RuntimeError 5 with SDL's reason when it cannot.
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    const char* Name() const noexcept override { return "sdl"; }
    void CreateNativeWindow(HWND hwnd, const gdi::RECT& screenRect) override;
    void DestroyNativeWindow(HWND hwnd) override;
    void SetNativeWindowRect(HWND hwnd, const gdi::RECT& screenRect) override;
    void SetNativeWindowState(HWND hwnd, const NativeWindowState& state) override;
    void ActivateNativeWindow(HWND hwnd) override;
    void SetMouseCapture(bool on) override;
    void Present(gdi::HDC screen, const std::vector<gdi::RECT>& dirty) override;
    void PumpEvents(std::vector<InputEvent>& out) override;
    std::uint64_t NowMilliseconds() const noexcept override;
    std::uint64_t StartMillisecondsOfDay() const noexcept override;
    bool IsVirtual() const noexcept override { return false; }
    void WaitForEvents(int timeoutMilliseconds) override;
    int ScreenWidth() const noexcept override;
    int ScreenHeight() const noexcept override;
    int PixelScale() const noexcept override;
    void SetClipboardText(std::string_view utf8) override;
    std::string ClipboardText() override;

    // What tests look at: the SDL window id of a top-level window (0 while it has none), and
    // the rectangles (window pixels) the last present sent to it.
    std::uint32_t NativeWindowId(HWND hwnd) const noexcept;
    std::vector<gdi::RECT> LastPresented(HWND hwnd) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tavelo::platform::ui
