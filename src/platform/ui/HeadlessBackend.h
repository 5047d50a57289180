#pragma once
// The headless backend: a virtual screen (1024 x 768 pixels unless told otherwise), a virtual
// clock that only Advance moves, no input of its own (tests inject it through Input.h), the
// presented frames kept for pixel reads and PNG screenshots, and a clipboard in memory.
#include "platform/ui/Backend.h"

#include <string>

namespace tavelo::platform::ui {

class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend(int screenWidth = 1024, int screenHeight = 768,
                    std::uint64_t startMillisecondsOfDay = 9 * 3600 * 1000ull);

    const char* Name() const noexcept override { return "headless"; }
    void CreateNativeWindow(HWND, const gdi::RECT&) override {}
    void DestroyNativeWindow(HWND) override {}
    void SetNativeWindowRect(HWND, const gdi::RECT&) override {}
    void Present(gdi::HDC screen, const std::vector<gdi::RECT>& dirty) override;
    void PumpEvents(std::vector<InputEvent>&) override {}
    std::uint64_t NowMilliseconds() const noexcept override { return now_; }
    std::uint64_t StartMillisecondsOfDay() const noexcept override { return startOfDay_; }
    bool IsVirtual() const noexcept override { return true; }
    void WaitForEvents(int) override {}
    int ScreenWidth() const noexcept override { return width_; }
    int ScreenHeight() const noexcept override { return height_; }
    void SetClipboardText(std::string_view utf8) override { clipboard_ = utf8; }
    std::string ClipboardText() override { return clipboard_; }

    // Moves the virtual clock (the window system's AdvanceClock fires timers on the way).
    void SetNow(std::uint64_t milliseconds) noexcept { now_ = milliseconds; }
    std::size_t PresentCount() const noexcept { return presents_; }

  private:
    int width_, height_;
    std::uint64_t startOfDay_;
    std::uint64_t now_ = 0;
    std::size_t presents_ = 0;
    std::string clipboard_;
};

} // namespace tavelo::platform::ui
