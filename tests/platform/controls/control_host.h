// A top-level test window that hosts controls and records the notifications they send it
// (WM_COMMAND codes and WM_NOTIFY codes, in order).
#pragma once

#include <ostream>
#include <vector>

#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace ombrix::test {

struct Notification {
  UINT message;  // WM_COMMAND or WM_NOTIFY
  int code;
  UINT_PTR id;
  bool optional = false;  // in a table of expectations: may be missing (see SequenceMatches)
  // Leaves out the optional flag on purpose: it describes an expectation, and recorded entries
  // keep the default false, so comparing it would make optional entries never match.
  bool operator==(const Notification& other) const {
    return message == other.message && code == other.code && id == other.id;
  }
};

// Used by the test framework to print mismatches, for example command 0@4014 for a BN_CLICKED from
// control 4014.
inline std::ostream& operator<<(std::ostream& out, const Notification& n) {
  return out << (n.message == WM_NOTIFY ? "notify " : "command ") << n.code << "@" << n.id;
}

class ControlHost {
 public:
  ControlHost(int width = 300, int height = 200) {
    // A local static, so the class is registered once per process however many hosts the tests
    // create.
    static const bool registered = [] {
      WNDCLASSEXW host;
      host.lpfnWndProc = HostProc;
      // Reserves room in each window for the pointer back to its ControlHost.
      host.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
      host.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(16));  // COLOR_BTNFACE + 1
      host.lpszClassName = u"OmbrixTestControlHost";
      return RegisterClassExW(&host) != 0;
    }();
    (void)registered;
    m_window = CreateWindowExW(0, u"OmbrixTestControlHost", u"host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    // Stored only after creation, so the messages sent during CreateWindowExW find a null pointer
    // and fall through to the default handling.
    SetWindowLongPtrW(m_window, 0, reinterpret_cast<LONG_PTR>(this));
  }
  // Destroys the child controls too. The members are still alive at this point, so notifications
  // sent during the teardown can still be recorded.
  ~ControlHost() { DestroyWindow(m_window); }
  // The window holds the address of this object, so a copy would share a window that reports to
  // the original and would destroy it twice.
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  HWND window() const { return m_window; }
  // Takes edges, not a size: {0, 30, 200, 50} makes a control 200 wide and 20 high. The id travels
  // in the menu argument, as is usual for child windows.
  HWND add(LPCWSTR className, LPCWSTR text, DWORD style, int id, RECT r, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, m_window, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  }
  // Returns what has been recorded since the last call and leaves the list empty.
  std::vector<Notification> take() { return std::exchange(notifications, {}); }

  std::vector<Notification> notifications;
  // What WM_NOTIFY answers (for notifications that ask a question).
  LRESULT notifyAnswer = 0;

 private:
  static LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND m_window = nullptr;
};

// Mirrors the header that starts the data of every WM_NOTIFY, so the order and types of its fields
// must stay as they are.
struct NotifyHeader {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// WM_COMMAND is recorded and still passed on to the default procedure, whereas WM_NOTIFY ends here
// with notifyAnswer as its result.
inline LRESULT ControlHost::HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<ControlHost*>(GetWindowLongPtrW(hwnd, 0));
  if (host && message == WM_COMMAND) host->notifications.push_back({WM_COMMAND, HIWORD(wParam), LOWORD(wParam)});
  if (host && message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
    // The code is unsigned in the header; as an int, the common codes counted down from zero
    // become small negative numbers that compare equal to the expectations.
    host->notifications.push_back({WM_NOTIFY, static_cast<int>(header->code), header->idFrom});
    return host->notifyAnswer;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace ombrix::test
