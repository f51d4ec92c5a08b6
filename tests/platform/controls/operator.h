// Test helpers that act as an operator: wait (bounded) for a window to be shown.
#pragma once

#include "platform/user/automation.h"

namespace ombrix::test {

// A window exists before its owner has set it up; it is ready for input once it is shown. The
// bound is generous since a loaded machine may take long to show it.
inline HWND WaitForShownWindow(const char16_t* className, const char16_t* title, DWORD milliseconds = 30000) {
  auto query = automation::WindowQuery::OfClass(className);
  return automation::WaitForWindow(title ? query.WithText(title) : query, milliseconds);
}

}  // namespace ombrix::test
