/*
 * Polls every 2 ms on the calling thread; the condition is tested before the deadline, so a zero
 * limit still checks it once.
 */
#include "tests/support/condition_wait.h"

#include <thread>

namespace ombrix::test {

bool WaitForCondition(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace ombrix::test
