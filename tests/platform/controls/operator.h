// Test helpers that act as an operator: wait (bounded) for a window to appear.
#pragma once

#include <chrono>
#include <thread>

#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::test {

inline HWND WaitForWindow(LPCWSTR className, LPCWSTR title, int milliseconds = 5000) {
  for (int waited = 0; waited < milliseconds; waited += 5) {
    if (HWND found = FindWindowW(className, title)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

// A window exists before its owner has set it up; it is ready for input once it is shown. The
// bound is generous since a loaded machine may take long to show it.
inline HWND WaitForShownWindow(LPCWSTR className, LPCWSTR title, int milliseconds = 30000) {
  for (int waited = 0; waited < milliseconds; waited += 5) {
    HWND found = FindWindowW(className, title);
    if (found && IsWindowVisible(found)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

}  // namespace ombrix::test
