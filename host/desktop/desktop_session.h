// The desktop program's side of the screen. The thread that calls Run is the one desktop
// (SDL) thread: it shows every visible top-level platform window as a desktop window of its
// kind (popup menus and tooltips without decoration, dialogs held above their owner), copies
// their pixels from the platform's surfaces whenever they painted, and turns the desktop's
// events into the platform's input, moves, sizes and WM_CLOSE. It talks to the windows'
// threads only by posted and injected messages and a helper thread for the calls that wait
// (SetWindowPos), so a busy window never stalls the desktop; no window thread ever waits for it.
#pragma once

#include <functional>
#include <memory>

namespace ombrix::host::desktop {

class DesktopSession {
 public:
  // Opens the desktop's video; `ok()` tells whether there was a display.
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool ok() const;
  // Mirrors windows and forwards input until `finished` answers true (asked after every change
  // of the window tree) or the desktop asks to quit.
  void Run(const std::function<bool()>& finished);

  class Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace ombrix::host::desktop

// Owns: the desktop windows, cursors and the helper thread.
// Thread: construct, Run and destroy on one thread, the desktop thread.
// Not implemented: minimising and maximising from the platform's side; drag and drop.
