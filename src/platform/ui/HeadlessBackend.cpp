/*
 * Keeps the virtual screen's size and starting time of day, and counts presented frames without
 * looking at their pixels or dirty rectangles.
 */
#include "platform/ui/HeadlessBackend.h"

namespace tavelo::platform::ui {

HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight,
                                 std::uint64_t startMillisecondsOfDay)
    : width_(screenWidth), height_(screenHeight), startOfDay_(startMillisecondsOfDay) {}

void HeadlessBackend::Present(gdi::HDC, const std::vector<gdi::RECT>&) {
    ++presents_;
}

} // namespace tavelo::platform::ui
