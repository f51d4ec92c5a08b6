// Queue internals shared by the message calls, focus, input and modal loops (lock held).
#pragma once

#include <optional>

#include "platform/user/detail/window_manager.h"

namespace ombrix::user::detail {

// Handles every message sent to the thread from other threads (unlocks around each call).
void HandleIncoming(Guard& guard, ThreadQueue& queue);
// Takes the next message in the documented order: sent messages are handled first, then
// posted messages, injected input, WM_QUIT, WM_PAINT, WM_TIMER.
bool Retrieve(Guard& guard, ThreadQueue& queue, MSG* out, HWND filter, UINT first, UINT last, bool remove);
// Sleeps until something arrives or the next timer falls due.
void WaitForInput(Guard& guard, ThreadQueue& queue);
// Sends to a window of another thread and waits for the answer (unless told not to), handling
// messages sent to this thread meanwhile; nullopt when the deadline passes first or the target
// window has no thread with a queue to handle it.
std::optional<LRESULT> SendAcross(Guard& guard, const Window& target, UINT message, WPARAM wParam, LPARAM lParam,
                                  std::optional<Clock::time_point> deadline, bool waitForAnswer);

}  // namespace ombrix::user::detail
