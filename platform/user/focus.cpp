/*
 * Moves focus, activation and capture between windows. Each is a field of the calling thread's
 * queue, while the foreground window is one value shared by all threads. The setters follow one
 * pattern: validate and read under the lock, release it to call hooks or send messages, and take
 * it again to store. Since those calls can run code that destroys windows or moves the focus,
 * handles and previous values are looked up again rather than carried over as pointers.
 */
#include "platform/user/focus.h"

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/hooks.h"
#include "platform/user/window.h"
#include "platform/user/window_tree.h"

using namespace ombrix::user::detail;

namespace {

// A window of the calling thread, or nullptr with the error set.
Window* OwnWindow(WindowManager& manager, HWND hwnd) {
  Window* window = manager.Find(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The setters write to the calling thread's queue, so a window of another thread would end up in
  // a queue that does not own it.
  if (window->threadId != CurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return nullptr;
  }
  return window;
}

// Activation that a focus change causes must not move the focus itself.
void ActivateForFocus(HWND root) {
  {
    auto guard = Manager().Lock();
    Manager().CurrentQueue().focusFollowsActivation = false;
  }
  SetActiveWindow(root);
  auto guard = Manager().Lock();
  Manager().CurrentQueue().focusFollowsActivation = true;
}

}  // namespace

// Works in three steps: checks under the lock, then the hook and any activation without it, then
// the store under the lock again. The notifications come last, when GetFocus already answers the
// new window.
HWND SetFocus(HWND hWnd) {
  auto& manager = Manager();
  HWND previous = nullptr;
  HWND root = nullptr;
  bool activate = false;
  {
    auto guard = manager.Lock();
    ThreadQueue& queue = manager.CurrentQueue();
    previous = queue.focus;
    if (hWnd) {
      Window* window = OwnWindow(manager, hWnd);
      if (!window) return nullptr;
      if (hWnd == previous) return previous;
      // Climbs from a child to its top-level window, the one that activation applies to.
      Window* top = window;
      while (top->style & WS_CHILD) top = manager.Find(top->parent);
      root = top->handle;
      // Only a window directly under the desktop is activated; one rooted elsewhere, such as under
      // the message root, takes the focus without activation.
      activate = root != queue.active && top->parent == manager.desktop;
    } else if (!previous) {
      return nullptr;
    }
  }
  if (CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hWnd), reinterpret_cast<LPARAM>(previous)))
    return nullptr;
  if (activate) ActivateForFocus(root);
  {
    auto guard = manager.Lock();
    // The hook or the activation may have destroyed the window.
    if (hWnd && !manager.Find(hWnd)) return nullptr;
    ThreadQueue& queue = manager.CurrentQueue();
    // Read again, because activation can run handlers that move the focus; WM_KILLFOCUS must go to
    // the window that really loses it.
    previous = queue.focus;
    queue.focus = hWnd;
  }
  if (previous && IsWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The WM_KILLFOCUS handler may have destroyed the new window, hence a second check.
  if (hWnd && IsWindow(hWnd)) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() {
  auto guard = Manager().Lock();
  return Manager().CurrentQueue().focus;
}

HWND SetActiveWindow(HWND hWnd) {
  auto& manager = Manager();
  HWND previous = nullptr;
  {
    auto guard = manager.Lock();
    previous = manager.CurrentQueue().active;
    if (hWnd) {
      Window* window = OwnWindow(manager, hWnd);
      if (!window) return nullptr;
      while (window->style & WS_CHILD) window = manager.Find(window->parent);
      // A child stands for its top-level window, so asking for a child of the active window
      // changes nothing.
      hWnd = window->handle;
    }
    if (hWnd == previous) return previous;
  }
  CBTACTIVATESTRUCT activation{FALSE, previous};
  if (hWnd && CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hWnd), reinterpret_cast<LPARAM>(&activation)))
    return nullptr;
  {
    auto guard = manager.Lock();
    ThreadQueue& queue = manager.CurrentQueue();
    queue.active = hWnd;
    // Clearing the activation leaves the foreground window as it was.
    if (hWnd) manager.foreground = hWnd;
  }
  if (previous && IsWindow(previous))
    SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hWnd));
  if (hWnd && IsWindow(hWnd)) SendMessageW(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
  // A thread without an active window keeps no focus either.
  if (!hWnd) SetFocus(nullptr);
  return previous;
}

HWND GetActiveWindow() {
  auto guard = Manager().Lock();
  return Manager().CurrentQueue().active;
}

BOOL SetForegroundWindow(HWND hWnd) {
  DWORD owner = GetWindowThreadProcessId(hWnd, nullptr);
  if (!owner) return FALSE;
  // SetActiveWindow also answers null when no window was active before, so success is confirmed by
  // comparing the active window with the root.
  if (owner == CurrentThreadId()) return SetActiveWindow(hWnd) || GetActiveWindow() == GetAncestor(hWnd, GA_ROOT);
  auto guard = Manager().Lock();
  // For another thread's window only the shared value changes; no activation messages are sent and
  // that thread's queue is untouched.
  Manager().foreground = hWnd;
  return TRUE;
}

HWND GetForegroundWindow() {
  auto guard = Manager().Lock();
  return Manager().foreground;
}

HWND SetCapture(HWND hWnd) {
  auto& manager = Manager();
  HWND previous = nullptr;
  {
    auto guard = manager.Lock();
    if (!OwnWindow(manager, hWnd)) return nullptr;
    ThreadQueue& queue = manager.CurrentQueue();
    previous = queue.capture;
    queue.capture = hWnd;
  }
  // Sent after the new capture is stored, and skipped when the same window captures again.
  if (previous && previous != hWnd) SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return previous;
}

BOOL ReleaseCapture() {
  HWND previous = nullptr;
  {
    auto guard = Manager().Lock();
    ThreadQueue& queue = Manager().CurrentQueue();
    previous = queue.capture;
    queue.capture = nullptr;
  }
  if (previous) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  auto guard = Manager().Lock();
  return Manager().CurrentQueue().capture;
}
