/*
 * Checks the platform's clocks against Sleep, both when it really waits and when sleeps are
 * skipped and the clocks must move on by the skipped time. The readings share one table, so the
 * same expectations run over each clock in whole milliseconds. Skipping is a global switch, held
 * by a scope object so that it is off again for the next test.
 */
#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;
using ombrix::kernel::ProcessClock;

// Skipped sleeps for the life of the object.
struct SkippedSleeps {
  SkippedSleeps() { ombrix::kernel::SetSleepsSkipped(true); }
  ~SkippedSleeps() { ombrix::kernel::SetSleepsSkipped(false); }
};

LONGLONG CounterMilliseconds() {
  LARGE_INTEGER frequency{}, count{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  // Dividing the frequency first avoids overflowing a large count: at 10,000,000 ticks a second,
  // 50,000 ticks / 10,000 gives 5 ms.
  return count.QuadPart / (frequency.QuadPart / 1000);
}

LONGLONG ProcessClockMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(ProcessClock::now().time_since_epoch()).count();
}

struct Reading {
  const char* name;
  std::function<LONGLONG()> milliseconds;
};

const Reading kReadings[] = {
    {"tick count", [] { return static_cast<LONGLONG>(GetTickCount64()); }},
    {"performance counter", CounterMilliseconds},
    {"process clock", ProcessClockMilliseconds},
};

TEST(Clock, CountersAdvanceAcrossASleep) {
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  for (const Reading& reading : kReadings) {
    const LONGLONG before = reading.milliseconds();
    Sleep(20);
    // One millisecond of slack: a wait of 19.95 ms can read as 19 once fractions are cut off.
    EXPECT_GE(reading.milliseconds() - before, 19) << reading.name;
  }
}

// An hour's sleep that really slept would outlast the test's time-out.
TEST(Clock, ASkippedSleepReturnsAndEveryCounterCountsItAsPassed) {
  SkippedSleeps skipped;
  for (const Reading& reading : kReadings) {
    const LONGLONG before = reading.milliseconds();
    Sleep(3'600'000);
    EXPECT_GE(reading.milliseconds() - before, 3'600'000) << reading.name;
  }
}

TEST(Clock, SleepsSleepAgainOnceNoLongerSkipped) {
  { SkippedSleeps skipped; }
  // Measured with the standard library's clock, not with the counters that skipped sleeps move
  // forward.
  const auto before = std::chrono::steady_clock::now();
  Sleep(20);
  EXPECT_GE(std::chrono::steady_clock::now() - before, 19ms);
}

}  // namespace
