/*
 * Drains the queue with PeekMessageW, which does not wait; messages posted by handlers meanwhile
 * are dispatched and recorded too.
 */
#include "tests/support/queued_messages.h"



namespace ombrix::test {

std::vector<MSG> DispatchQueued() {
  std::vector<MSG> dispatched;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    dispatched.push_back(message);
  }
  return dispatched;
}

}  // namespace ombrix::test
