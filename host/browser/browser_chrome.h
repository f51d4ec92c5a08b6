// The browser's own controls in the frame: Back, Forward, Refresh and Stop buttons and the
// address bar along the top, the status line along the bottom. They act through the callbacks
// they are given; the frame lays them out and hands them its WM_COMMAND messages and keys.
//
// Owns: its child windows of the frame. Back and Forward travel in the window's travel log.
// Thread: the window's thread.
// Not implemented: autocompletion in the address bar, a progress indicator.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/user/messages.h"

namespace ombrix::host {

struct ChromeActions {
  std::function<void(const std::u16string& address)> navigate;
  std::function<void(int step)> travel;
  std::function<void()> refresh;
  std::function<void()> stop;
};

class BrowserChrome {
 public:
  BrowserChrome(HWND frame, ChromeActions actions);
  BrowserChrome(const BrowserChrome&) = delete;
  BrowserChrome& operator=(const BrowserChrome&) = delete;

  // Places the controls in a client area of that size; answers the area left for the page
  // and the bars.
  RECT Layout(int width, int height);
  // A WM_COMMAND of the frame; true when it was one of the chrome's.
  bool Command(WPARAM wParam);
  // Keys of the window's thread before they are dispatched: F5 refreshes, Enter in the
  // address bar navigates. True when the key was used.
  bool Key(const MSG& message);
  // A page was shown at that address (by whatever means): the address bar shows it, and Back
  // and Forward are enabled as the travel log allows.
  void PageShown(const std::u16string& address, bool canGoBack, bool canGoForward);
  void ShowStatus(const std::u16string& text);

  HWND addressBar() const { return m_address; }
  HWND statusLine() const { return m_status; }
  HWND button(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }

 private:
  HWND m_frame;
  ChromeActions m_actions;
  std::vector<HWND> m_buttons;
  HWND m_address = nullptr;
  HWND m_status = nullptr;
};

}  // namespace ombrix::host
