// A thread that makes, in order, the calls that wait for a window's thread (SetWindowPos sends
// messages and waits for the answers), so that the thread posting them never waits.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ombrix::host::desktop {

class CallWorker {
 public:
  CallWorker();
  // Makes the calls still queued, then ends the thread.
  ~CallWorker();
  CallWorker(const CallWorker&) = delete;
  CallWorker& operator=(const CallWorker&) = delete;

  void Post(std::function<void()> call);

 private:
  void Loop();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_calls;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace ombrix::host::desktop
