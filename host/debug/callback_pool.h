// The service threads on which the debugging service calls the debugger: never a page's
// thread, which may be stopped meanwhile. A task waits only while every thread is busy and
// the pool is at its size; threads end with the pool, after their tasks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ombrix::host::debug {

class CallbackPool {
 public:
  explicit CallbackPool(std::size_t maximumThreads = 16);
  ~CallbackPool();
  CallbackPool(const CallbackPool&) = delete;
  CallbackPool& operator=(const CallbackPool&) = delete;

  void submit(std::function<void()> task);
  // Callbacks queued or running; each one ending notifies the process's SettleSignal.
  int pending();

 private:
  void work();

  const std::size_t m_maximumThreads;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_threads;
  std::size_t m_idle = 0;
  int m_pending = 0;
  bool m_stopping = false;
};

}  // namespace ombrix::host::debug

namespace ombrix::host::debug {
// The process's pool of service threads.
CallbackPool& serviceCallbackPool();
}  // namespace ombrix::host::debug
