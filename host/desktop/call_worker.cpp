/*
 * Runs posted calls one at a time, in order, on a thread of its own.
 */
#include "host/desktop/call_worker.h"

namespace ombrix::host::desktop {

CallWorker::CallWorker() : m_thread([this] { Loop(); }) {}

CallWorker::~CallWorker() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void CallWorker::Post(std::function<void()> call) {
  {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
  }
  m_wake.notify_all();
}

void CallWorker::Loop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_calls.empty(); });
    // Empty here means stopping, so calls queued before destruction still run.
    if (m_calls.empty()) return;
    std::function<void()> call = std::move(m_calls.front());
    m_calls.pop_front();
    // Unlocked during the call, so Post need not wait for it.
    lock.unlock();
    call();
    lock.lock();
  }
}

}  // namespace ombrix::host::desktop
