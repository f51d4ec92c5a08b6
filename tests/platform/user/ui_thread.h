// A thread with its own message loop for cross-thread tests: it runs a set-up function, then
// dispatches messages until WM_QUIT.
#pragma once

#include <unistd.h>

#include <functional>
#include <future>
#include <thread>

#include "platform/user/winuser.h"

namespace ombrix::test {

class UiThread {
 public:
  explicit UiThread(std::function<void()> setUp = [] {}) {
    std::promise<DWORD> started;
    auto id = started.get_future();
    m_thread = std::thread([setUp = std::move(setUp), &started] {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // creates the queue
      setUp();
      started.set_value(static_cast<DWORD>(gettid()));
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    });
    m_id = id.get();
  }
  ~UiThread() { Stop(); }
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  DWORD id() const { return m_id; }
  void Stop() {
    if (!m_thread.joinable()) return;
    PostThreadMessageW(m_id, WM_QUIT, 0, 0);
    m_thread.join();
  }

 private:
  std::thread m_thread;
  DWORD m_id = 0;
};

}  // namespace ombrix::test
