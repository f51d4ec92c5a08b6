/*
 * Runs submitted tasks on threads that are started on demand and kept until the pool ends. One
 * mutex guards the queue, the thread list and the counters, and it is released while a task runs.
 */
#include "host/debug/callback_pool.h"

#include "host/settle/settle_signal.h"

namespace ombrix::host::debug {

CallbackPool::CallbackPool(std::size_t maximumThreads) : m_maximumThreads(maximumThreads) {}

CallbackPool::~CallbackPool() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_ready.notify_all();
  // Joined without the mutex, which the workers need to drain the queue and leave.
  for (auto& thread : m_threads) thread.join();
}

void CallbackPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    ++m_pending;
    // Compares with the queue length, not with zero: a notified thread still counts as idle until
    // it wakes. With one idle thread and two quick submits, the second sees 1 < 2 and starts
    // another thread.
    if (m_idle < m_tasks.size() && m_threads.size() < m_maximumThreads) {
      m_threads.emplace_back([this] { work(); });
    }
  }
  m_ready.notify_one();
}

int CallbackPool::pending() {
  std::lock_guard lock(m_mutex);
  return m_pending;
}

void CallbackPool::work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    ++m_idle;
    m_ready.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
    --m_idle;
    // Reached with an empty queue only when stopping, so tasks still queued at that point run
    // first.
    if (m_tasks.empty()) return;
    auto task = std::move(m_tasks.front());
    m_tasks.pop_front();
    lock.unlock();
    task();
    lock.lock();
    // Counted down before the notification, so that whoever it wakes reads the new count; the
    // mutex is free again by then, so pending() can take it.
    --m_pending;
    lock.unlock();
    SettleSignal::Process().Notify();
    lock.lock();
  }
}

}  // namespace ombrix::host::debug

namespace ombrix::host::debug {
CallbackPool& serviceCallbackPool() {
  static CallbackPool pool;
  return pool;
}
}  // namespace ombrix::host::debug
