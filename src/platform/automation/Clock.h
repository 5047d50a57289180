#pragma once
// The runtime's clock: the current local date and time as an automation date. A provider
// can replace the system clock (tests, the ui layer's virtual clock); everything in the
// platform that needs "now" (Now, Date, Timer, dates without a year in text) asks here.
#include "platform/automation/Date.h"

#include <functional>
#include <utility>

namespace tavelo::platform::automation {

using NowProvider = std::function<Date()>;

// Replaces the clock; an empty function restores the system clock. Returns the previous
// provider (empty when it was the system clock), so a test can put it back.
NowProvider SetNowProvider(NowProvider provider);
// The current local date and time (to the millisecond with the system clock).
Date Now();

// Pins "now" for a scope (tests) and restores the previous clock afterwards.
class ScopedNow {
  public:
    explicit ScopedNow(Date now) : previous_(SetNowProvider([now] { return now; })) {}
    explicit ScopedNow(NowProvider provider) : previous_(SetNowProvider(std::move(provider))) {}
    ~ScopedNow() { SetNowProvider(std::move(previous_)); }
    ScopedNow(const ScopedNow&) = delete;
    ScopedNow& operator=(const ScopedNow&) = delete;

  private:
    NowProvider previous_;
};

} // namespace tavelo::platform::automation
