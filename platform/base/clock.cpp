/*
 * Provides sleeping and the process's clocks as host clocks plus one shared count of skipped
 * nanoseconds. While skipping is on, Sleep adds its length to that count instead of blocking, and
 * the tick counts, performance counter and ProcessClock all include it, so they jump forward
 * together. Turning skipping off leaves the count in place; resetting it would make these clocks
 * run backwards.
 */
#include "platform/base/clock.h"

#include <time.h>

#include <atomic>
#include <thread>

namespace {

constexpr LONGLONG kNanosecondsPerSecond = 1'000'000'000;

std::atomic<bool> g_sleepsSkipped{false};
std::atomic<LONGLONG> g_skippedNanoseconds{0};

LONGLONG Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<LONGLONG>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

// Since boot, like the real tick count (CLOCK_BOOTTIME keeps counting through suspend).
LONGLONG BootTimeNanoseconds() { return Nanoseconds(CLOCK_BOOTTIME) + g_skippedNanoseconds.load(); }

}  // namespace

void Sleep(DWORD milliseconds) {
  if (g_sleepsSkipped.load()) {
    // Sleep(250) adds 250,000,000 and moves the tick count on by 250. The cast comes before the
    // multiplication because a 32-bit product would wrap from 4,295 ms on.
    g_skippedNanoseconds += static_cast<LONGLONG>(milliseconds) * 1'000'000;
    std::this_thread::yield();
  } else if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(BootTimeNanoseconds() / 1'000'000); }

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  count->QuadPart = Nanoseconds(CLOCK_MONOTONIC) + g_skippedNanoseconds.load();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = kNanosecondsPerSecond;
  return TRUE;
}

namespace ombrix::kernel {

ProcessClock::time_point ProcessClock::now() noexcept {
  return time_point(std::chrono::steady_clock::now().time_since_epoch() +
                    std::chrono::nanoseconds(g_skippedNanoseconds.load()));
}

void SetSleepsSkipped(bool skipped) { g_sleepsSkipped = skipped; }

}  // namespace ombrix::kernel
