// What a desktop program needs to mirror the platform's windows on a real screen: it learns
// that the window tree changed (creation, destruction, position, visibility, text), that a
// top-level window's pixels changed, that a thread chose another cursor and that the clipboard
// changed. One observer per process.
#pragma once

#include "platform/base/types.h"

namespace ombrix::user {

class DesktopObserver {
 public:
  // Each call may come from any thread, some while the window manager's lock is held: an
  // observer only records or posts, and never calls back into the platform from here.
  virtual void WindowsChanged() = 0;
  virtual void SurfaceChanged(HWND root) = 0;
  virtual void CursorChanged(HCURSOR cursor) = 0;
  virtual void ClipboardChanged() = 0;

 protected:
  ~DesktopObserver() = default;
};

// The observer must stay alive until it is replaced (nullptr removes it).
void SetDesktopObserver(DesktopObserver* observer);
// The current observer, or nullptr; for the platform's own notifications.
DesktopObserver* CurrentDesktopObserver();

}  // namespace ombrix::user
