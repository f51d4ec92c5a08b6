// A user-interface thread that owns a script heap with one window environment, runs the
// scripts given to it and keeps its message loop turning (as a browser window's thread
// does). Tasks arrive as thread messages, so they run between the thread's other messages.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "host/script/script_heap.h"
#include "host/script/script_window.h"

namespace ombrix::host::script {

class ScriptThread {
 public:
  using Task = std::function<void(ScriptHeap& heap, ScriptWindow& window)>;

  // Starts the thread and returns once its heap, window and message queue exist.
  ScriptThread();
  // Ends the message loop and waits for the thread; tasks not yet run are dropped.
  ~ScriptThread();
  ScriptThread(const ScriptThread&) = delete;
  ScriptThread& operator=(const ScriptThread&) = delete;

  DWORD threadId() const { return m_threadId; }
  // From any thread: the task runs on this thread. False when it cannot be queued.
  bool post(Task task);
  // Runs a document in the thread's window and waits at most `timeout` for its outcome
  // (nothing when it did not end in time: the script may still be stopped in a break).
  std::optional<ScriptOutcome> run(const DocumentNames& names, std::u16string text,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Runs without waiting.
  bool start(const DocumentNames& names, std::u16string text);

 private:
  void loop(std::function<void()> ready);

  DWORD m_threadId = 0;
  std::thread m_thread;
};

}  // namespace ombrix::host::script
