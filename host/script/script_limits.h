// What one heap's scripts may use: continuous running time, engine memory and document nodes.
// A script past its time is stopped through the engine's interrupt check with an "execution
// timeout" RangeError; an allocation past the memory limit fails, which the engine turns into
// an "alloc failed" error in the allocating script (after a garbage collection); a node past
// the window's document nodes is not made, with a RangeError (host/dom/node_limit.h).
#pragma once

#include <chrono>
#include <cstddef>

#include "host/dom/node_limit.h"

namespace ombrix::host::script {

struct ScriptLimits {
  std::chrono::milliseconds runningTime{5'000};  // zero: no limit
  std::size_t heapBytes = std::size_t{512} << 20;
  std::size_t documentNodes = dom::kDefaultNodeLimit;  // zero: no limit
};

// Time a script runs without a break. The interrupt check comes every few thousand
// instructions; a longer gap between two checks is time spent outside the engine (a dialog,
// a paused debugger, a slow host call) and does not count.
class RunningClock {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kLongestGap{250};

  explicit RunningClock(std::chrono::milliseconds limit) : m_limit(limit) {}

  void restart(Clock::time_point now) {
    m_running = Clock::duration::zero();
    m_last = now;
  }
  // At each interrupt check: true once the running time is past the limit.
  bool expired(Clock::time_point now) {
    const auto gap = now - m_last;
    m_last = now;
    if (gap < kLongestGap) m_running += gap;
    return m_limit.count() > 0 && m_running > m_limit;
  }

 private:
  std::chrono::milliseconds m_limit;
  Clock::duration m_running{};
  Clock::time_point m_last{};
};

}  // namespace ombrix::host::script
