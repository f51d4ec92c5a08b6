// Test helpers that act as an operator: wait (bounded) for a window to appear.
#pragma once

#include <chrono>
#include <thread>

#include "platform/user/window_tree.h"

namespace ombrix::test {

inline HWND WaitForWindow(LPCWSTR className, LPCWSTR title, int milliseconds = 5000) {
  for (int waited = 0; waited < milliseconds; waited += 5) {
    if (HWND found = FindWindowW(className, title)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

}  // namespace ombrix::test
