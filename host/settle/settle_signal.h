// The process's settle signal: whatever changes what a page still has coming (a task run, a
// timer started, fired or stopped, a load ended, a debugger attached, a debugger callback
// done) bumps its generation, so that a waiter re-reads the facts only when one changed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ombrix::host {

class SettleSignal {
 public:
  static SettleSignal& Process();

  std::uint64_t generation();
  void Notify();
  // Waits until the generation differs from `seen` or the deadline passes; false on the deadline.
  bool WaitPast(std::uint64_t seen, std::chrono::steady_clock::time_point deadline);

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::uint64_t m_generation = 0;
};

}  // namespace ombrix::host
