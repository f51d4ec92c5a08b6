/*
 * Keeps a queue of work items and a changing set of detached threads that serve it, all under one
 * mutex. Queue adds an item and either wakes an idle thread or starts a new one; Serve takes items
 * in order and ends its thread after five seconds without any.
 */
#include "platform/base/thread_pool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace {

constexpr auto kIdleLifetime = std::chrono::seconds(5);

struct WorkItem {
  LPTHREAD_START_ROUTINE function;
  PVOID context;
};

class ThreadPool {
 public:
  bool Queue(WorkItem item) {
    std::unique_lock lock(m_mutex);
    m_items.push_back(item);
    // The new item is already counted, and a woken thread counts as idle until it has the lock
    // again. With one idle thread, a second item queued before it wakes makes 2 items against 1
    // and starts a thread.
    if (m_idle >= m_items.size()) {
      lock.unlock();
      m_ready.notify_one();
      return true;
    }
    try {
      std::thread([this] { Serve(); }).detach();
    } catch (const std::system_error&) {
      // The mutex has been held since the push, so the last item is still this one.
      m_items.pop_back();
      return false;
    }
    return true;
  }

 private:
  // Takes items until none came for the idle lifetime.
  void Serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      ++m_idle;
      const bool found = m_ready.wait_for(lock, kIdleLifetime, [this] { return !m_items.empty(); });
      --m_idle;
      if (!found) return;
      const WorkItem item = m_items.front();
      m_items.pop_front();
      // Items run unlocked, so they may queue further items themselves.
      lock.unlock();
      item.function(item.context);
      lock.lock();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<WorkItem> m_items;
  std::size_t m_idle = 0;
};

// Never destroyed: pool threads may still wait on it while the process ends.
ThreadPool& Pool() {
  static ThreadPool* pool = new ThreadPool;
  return *pool;
}

}  // namespace

BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE function, PVOID context, ULONG) {
  if (function == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Pool().Queue({function, context})) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}
