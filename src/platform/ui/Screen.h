#pragma once
// The screen: its size, the compositor that puts the z-ordered windows' retained surfaces on
// it, and what tests and the host read back (pixels, PNG screenshots of the screen or a window).
#include "platform/gdi/Gdi.h"
#include "platform/ui/Messages.h"

#include <cstdint>
#include <string>

namespace tavelo::platform::ui {

int ScreenWidthPixels() noexcept;
int ScreenHeightPixels() noexcept;
// Device pixels per screen pixel (1 unless a high-density display shows each screen pixel as
// a square of them); screen pixels, twips and dots per inch stay as they are.
int ScreenPixelScale() noexcept;
// The screen size in twips (15 per pixel), as forms measure.
int ScreenWidthTwips() noexcept;
int ScreenHeightTwips() noexcept;

// Paints every invalid window (WM_PAINT) and recomposes the dirty parts of the screen, then
// presents. DoEvents and idle modal loops call it; tests call it before reading pixels.
void UpdateWindows();

// The composed screen (a 24-bit surface of the screen's size).
gdi::HDC ScreenDC();
// RGB value (red in the low byte) of a screen pixel, after UpdateWindows; -1 outside.
std::int32_t ScreenPixel(int x, int y);
// RGB value of a pixel of a window's own retained surface (window coordinates); -1 outside or
// for an unknown window.
std::int32_t WindowPixel(HWND hwnd, int x, int y);

// Saves the composed screen, or one window's composed area, as a PNG file. Throws on failure.
void SaveScreenPng(const std::string& path);
void SaveWindowPng(HWND hwnd, const std::string& path);

} // namespace tavelo::platform::ui
