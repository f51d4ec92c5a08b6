// When a page has settled: its navigation is complete, no load is pending, no debugger
// callback is under way, and no timer falls due within the settle window. A timer due later
// than the window (a page that keeps one far in the future) does not hold the page.
#pragma once

#include <chrono>
#include <optional>

#include "platform/base/clock.h"

namespace ombrix::host {

using SettleClock = std::chrono::steady_clock;
// Timers fall due on the process's time, which skipped sleeps move on.
using TimerClock = kernel::ProcessClock;

struct SettleRules {
  std::chrono::milliseconds window{50};
};

// What a page still has coming, read at one moment.
struct SettleFacts {
  int pendingTasks = 0;      // navigations and other work queued for the window's thread or running
  int pendingLoads = 0;      // resource loads under way
  int pendingCallbacks = 0;  // debugger callbacks queued or running
  std::optional<TimerClock::time_point> nextTimer;  // the earliest timer's due time
};

bool IsSettled(const SettleFacts& facts, TimerClock::time_point now, const SettleRules& rules);

}  // namespace ombrix::host
