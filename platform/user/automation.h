// Helpers that drive windows the way a user or UI automation does, for tests and front ends.
// They work from any thread: they read the window manager's own records (never sending a
// message to a busy thread) and act through injected input, which the window's own thread
// handles in its message loop.
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace ombrix::automation {

// What a window must match; built as WindowQuery::OfClass(u"Button").WithId(1) and so on.
struct WindowQuery {
  std::optional<std::u16string> className;  // compared without case
  std::optional<std::u16string> text;       // the whole text, or its beginning with textPrefix
  std::optional<int> id;
  bool textPrefix = false;
  bool visibleOnly = true;

  static WindowQuery OfClass(std::u16string name) {
    WindowQuery query;
    query.className = std::move(name);
    return query;
  }
  static WindowQuery Any() { return WindowQuery(); }
  WindowQuery WithText(std::u16string value, bool prefix = false) const {
    WindowQuery query = *this;
    query.text = std::move(value);
    query.textPrefix = prefix;
    return query;
  }
  WindowQuery WithId(int value) const {
    WindowQuery query = *this;
    query.id = value;
    return query;
  }
  WindowQuery IncludingHidden() const {
    WindowQuery query = *this;
    query.visibleOnly = false;
    return query;
  }
};

// The first window matching the query: among the descendants of `ancestor`, or among all
// top-level windows and their descendants when `ancestor` is nullptr.
HWND FindWindowMatching(const WindowQuery& query, HWND ancestor = nullptr);
// Waits up to timeoutMs for such a window to appear; nullptr on time-out.
HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs, HWND ancestor = nullptr);
// Waits up to timeoutMs for the window to be destroyed.
bool WaitForWindowGone(HWND window, DWORD timeoutMs);
std::u16string ReadText(HWND window);
// A user's click in the middle of the window: mouse move, button down and up, posted to the
// window's thread.
bool Click(HWND window);
// Key presses (and the characters they make) to the focus window of the window's thread.
bool TypeText(HWND window, std::u16string_view text);
bool PressKey(HWND window, WORD virtualKey);

}  // namespace ombrix::automation
