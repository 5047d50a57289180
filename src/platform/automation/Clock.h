#pragma once
// The runtime's clock: the current local date and time as an automation date. A provider
// can replace the system clock (tests, the ui layer's virtual clock); everything in the
// platform that needs "now" (Now, Date, Timer, dates without a year in text) asks here.
#include "platform/automation/Date.h"

#include <functional>

namespace tavelo::platform::automation {

using NowProvider = std::function<Date()>;

// Replaces the clock; an empty function restores the system clock. Returns the previous
// provider (empty when it was the system clock), so a test can put it back.
NowProvider SetNowProvider(NowProvider provider);
// The current local date and time (to the millisecond with the system clock).
Date Now();

} // namespace tavelo::platform::automation
