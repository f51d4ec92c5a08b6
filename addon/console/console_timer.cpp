/*
 * Measures elapsed time with the performance counter, or with GetTickCount where there is none; a
 * start value from ReadTimerStart is meant for ElapsedMilliseconds, which uses the same clock.
 */
#include "addon/console/console_timer.h"

#include "platform/base/clock.h"

namespace {
LONGLONG ReadCounterFrequency() {
  LARGE_INTEGER frequency{};
  return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? frequency.QuadPart : 0;
}
}  // namespace

const LONGLONG g_llCounterFrequency = ReadCounterFrequency();
const bool g_bHighResolutionCounter = g_llCounterFrequency > 0;

LONGLONG ReadTimerStart() {
  if (g_bHighResolutionCounter) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
  }
  return static_cast<LONGLONG>(GetTickCount());
}

INT ElapsedMilliseconds(LONGLONG start) {
  if (g_bHighResolutionCounter) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // At 10,000,000 ticks per second, a difference of 25,000,000 gives 2500.
    return static_cast<INT>((now.QuadPart - start) * 1000 / g_llCounterFrequency);
  }
  // Unsigned subtraction stays right across the wrap: start 0xFFFFFFF0 and now 0x10 give 32.
  return static_cast<INT>(GetTickCount() - static_cast<DWORD>(start));
}
