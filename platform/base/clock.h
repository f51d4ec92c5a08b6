// Sleeping, tick counts (milliseconds since boot) and the high-resolution performance counter.
#pragma once

#include <chrono>

#include "platform/base/types.h"

// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);
// Wraps around after 49.7 days, as documented.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Counts in units of QueryPerformanceFrequency per second; both always succeed.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

namespace ombrix::kernel {

// The process's own time: the steady clock plus every sleep skipped so far. Timers, tick
// counts and the performance counter read it, so that a skipped sleep looks to them as if
// the time had passed.
struct ProcessClock {
  using duration = std::chrono::steady_clock::duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ProcessClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept;
};

// While on, Sleep returns at once and moves the process's time on by its length: for a
// process that nobody watches, whose sleeps only pace what a person would see (an
// animation). Two threads sleeping at once both move it.
void SetSleepsSkipped(bool skipped);

}  // namespace ombrix::kernel
