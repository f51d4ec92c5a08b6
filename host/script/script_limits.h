// What one heap's scripts may use: continuous running time, engine memory and document nodes.
// A script past its time is stopped through the engine's interrupt check with an "execution
// timeout" RangeError; an allocation past the memory limit fails, which the engine turns into
// an "alloc failed" error in the allocating script (after a garbage collection); a node past
// the window's document nodes is not made, with a RangeError (host/dom/node_limit.h).
#pragma once

#include <chrono>
#include <cstddef>

#include "host/dom/node_limit.h"
#include "host/script/thread_cpu_clock.h"

namespace ombrix::host::script {

struct ScriptLimits {
  std::chrono::milliseconds runningTime{5'000};  // zero: no limit
  std::size_t heapBytes = std::size_t{512} << 20;
  std::size_t documentNodes = dom::kDefaultNodeLimit;  // zero: no limit
};

// Time a script runs without a break, in the processor time of its thread: the interrupt
// check comes every few thousand instructions and compares the time used since the entry.
class RunningClock {
 public:
  using Clock = ThreadCpuClock;

  explicit RunningClock(std::chrono::milliseconds limit) : m_limit(limit) {}

  void restart(Clock::time_point now) { m_start = now; }
  // At each interrupt check: true once the running time is past the limit.
  bool expired(Clock::time_point now) const { return m_limit.count() > 0 && now - m_start > m_limit; }

 private:
  std::chrono::milliseconds m_limit;
  Clock::time_point m_start{};
};

}  // namespace ombrix::host::script
