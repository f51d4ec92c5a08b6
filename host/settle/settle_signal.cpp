#include "host/settle/settle_signal.h"

namespace ombrix::host {

SettleSignal& SettleSignal::Process() {
  // Never destroyed: service threads may still notify while the process ends.
  static SettleSignal* signal = new SettleSignal();
  return *signal;
}

std::uint64_t SettleSignal::generation() {
  std::lock_guard lock(m_mutex);
  return m_generation;
}

void SettleSignal::Notify() {
  {
    std::lock_guard lock(m_mutex);
    ++m_generation;
  }
  m_changed.notify_all();
}

bool SettleSignal::WaitPast(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_until(lock, deadline, [&] { return m_generation != seen; });
}

}  // namespace ombrix::host
