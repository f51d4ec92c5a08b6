/*
 * Keeps timers as entries in the queue of the thread that sets them, identified by window and id
 * together. Both functions search only the calling thread's queue, under the manager's lock.
 */
#include "platform/user/timers.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"

using namespace ombrix::user::detail;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  ThreadQueue& queue = manager.CurrentQueue();
  if (hWnd) {
    Window* window = manager.Find(hWnd);
    if (!window || window->threadId != queue.threadId) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  } else {
    // Without a window the caller's id is ignored and a counter shared by all threads supplies a
    // new one.
    nIDEvent = manager.nextThreadTimer++;
  }
  // Short periods are raised to the minimum: 3 becomes 10 ms.
  UINT elapse = std::max(uElapse, USER_TIMER_MINIMUM);
  // Dropping the old entry first makes a repeated call restart the period.
  std::erase_if(queue.timers, [&](const Timer& timer) { return timer.hwnd == hWnd && timer.id == nIDEvent; });
  queue.timers.push_back(Timer{hWnd, nIDEvent, elapse, lpTimerFunc, Clock::now() + std::chrono::milliseconds(elapse)});
  queue.Signal();
  return hWnd && nIDEvent == 0 ? 1 : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  ThreadQueue& queue = manager.CurrentQueue();
  auto removed = std::erase_if(queue.timers, [&](const Timer& timer) { return timer.hwnd == hWnd && timer.id == uIDEvent; });
  return removed ? TRUE : FALSE;
}
