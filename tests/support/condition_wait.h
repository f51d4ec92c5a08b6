// Waits for a condition that another thread makes true (a window's thread handling injected
// input, say): polls it until it holds or the limit passes.
#pragma once

#include <chrono>
#include <functional>

namespace ombrix::test {

bool WaitForCondition(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace ombrix::test
