// The kernel object behind a thread handle. Threads started elsewhere (the main thread, a
// std::thread) get one on first request, signalled when their thread-local storage goes.
#pragma once

#include <memory>

#include "platform/base/thread.h"
#include "platform/base/waitable_object.h"

namespace ombrix::kernel {

class ThreadObject : public WaitableObject {
 public:
  explicit ThreadObject(DWORD suspendCount = 0) : m_suspendCount(suspendCount) {}

  // The object of the calling thread.
  static std::shared_ptr<ThreadObject> Current();

  bool IsSignalled() const override;
  DWORD Id() const;
  DWORD ExitCode() const;
  DWORD Resume();

  // Runs on the new thread: publishes its id, waits while suspended, runs, then signals.
  void Run(LPTHREAD_START_ROUTINE start, LPVOID parameter, const std::shared_ptr<ThreadObject>& self);
  // On the creating thread: waits until the new thread has published its id.
  DWORD WaitForStart();
  // Marks the thread ended with the given exit code and wakes its waiters.
  void Finish(DWORD exitCode);

 private:
  std::condition_variable m_changed;
  DWORD m_id = 0;
  DWORD m_suspendCount;
  bool m_finished = false;
  DWORD m_exitCode = 0;
};

}  // namespace ombrix::kernel
