// Creation and destruction of windows.
#include "platform/user/window.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

using namespace ombrix::user::detail;

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// WM_PARENTNOTIFY climbs from a child window through every ancestor that is itself a child
// without WS_EX_NOPARENTNOTIFY.
void NotifyParents(HWND hwnd, WORD event) {
  // Handles are gathered under the lock and messaged after its release, because the receiving
  // procedures may call back into the manager.
  std::vector<HWND> ancestors;
  WORD id = 0;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    Window* window = manager.Find(hwnd);
    if (!window) return;
    // Only the low 16 bits fit into the message: id 0x12345 is reported as 0x2345.
    id = static_cast<WORD>(window->id);
    for (Window* current = window; current && (current->style & WS_CHILD) && !(current->exStyle & WS_EX_NOPARENTNOTIFY);
         current = manager.Find(current->parent)) {
      if (current->parent == manager.desktop || current->parent == manager.messageRoot) break;
      ancestors.push_back(current->parent);
    }
  }
  for (HWND ancestor : ancestors)
    Send(ancestor, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(hwnd));
}

// Climbs while WS_CHILD is set, so a child window yields the top-level window that contains it. A
// broken parent chain yields null.
HWND TopLevelOf(WindowManager& manager, HWND hwnd) {
  Window* window = manager.Find(hwnd);
  while (window && (window->style & WS_CHILD)) window = manager.Find(window->parent);
  return window ? window->handle : nullptr;
}

// Removes a window without sending it anything. Messages discarded with it are collected under the
// lock, but their handlers run after its release, as they are promised.
void Forget(HWND hwnd) {
  DiscardedMessages discarded;
  {
    auto guard = Manager().Lock();
    Manager().Remove(hwnd, discarded);
  }
  NotifyUndelivered(discarded);
}

// A default x also overrides y, and a default width also overrides height. Negative sizes become
// 0: x 10 with width -5 gives left and right both 10.
RECT PlaceWindow(int x, int y, int width, int height, bool child) {
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : kDefaultWidth;
    height = child ? 0 : kDefaultHeight;
  }
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// Lists a window before its descendants by inserting each one's children right behind it while the
// loop advances. For a root R with children A and B, where A has child C, the list grows from R to
// R,A,B and then R,A,C,B.
std::vector<HWND> SubtreePreorder(WindowManager& manager, HWND root) {
  std::vector<HWND> order{root};
  for (size_t i = 0; i < order.size(); ++i) {
    Window* window = manager.Find(order[i]);
    if (!window) continue;
    // Keep each parent's children together and in z-order behind it.
    std::vector<HWND> below;
    for (HWND child : window->children) below.push_back(child);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(i) + 1, below.begin(), below.end());
  }
  return order;
}

}  // namespace

// Registers the window under the lock first, then runs the hook and the creation messages without
// it, so that the handlers can already use the handle. Each of the hook, WM_NCCREATE and WM_CREATE
// can refuse the window, and each refusal needs its own amount of cleanup.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  ThreadQueue& queue = manager.CurrentQueue();
  auto windowClass = manager.FindClass(lpClassName, hInstance);
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool child = (dwStyle & WS_CHILD) != 0;
  HWND parent = manager.desktop;
  HWND owner = nullptr;
  if (hWndParent == HWND_MESSAGE) {
    parent = manager.messageRoot;
  } else if (hWndParent && !manager.Find(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  } else if (child) {
    if (!hWndParent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    parent = hWndParent;
  } else if (hWndParent) {
    // For a window that is not a child, the given parent only determines the owner; it is still
    // linked below the desktop.
    owner = TopLevelOf(manager, hWndParent);
  }

  auto window = std::make_shared<Window>();
  HWND hwnd = window->handle = manager.NewHandle();
  window->threadId = queue.threadId;
  window->windowClass = windowClass;
  window->proc = windowClass->proc;
  // Visibility is held back until ShowWindow at the end, while the creation messages still report
  // the requested style.
  window->style = dwStyle & ~WS_VISIBLE;
  window->exStyle = dwExStyle;
  window->id = reinterpret_cast<LONG_PTR>(hMenu);
  window->instance = hInstance;
  window->extra.assign(static_cast<size_t>(windowClass->windowExtra), 0);
  window->rect = PlaceWindow(X, Y, nWidth, nHeight, child);
  window->owner = owner;
  // Copied now because `window` is moved away below and the lock is released.
  RECT rect = window->rect;
  // New children go behind their siblings, new top-level windows in front.
  manager.Link(*window, parent, child ? HWND_BOTTOM : HWND_TOP);
  manager.Insert(std::move(window));
  guard.unlock();

  CREATESTRUCTW create{lpParam,
                       hInstance,
                       hMenu,
                       hWndParent,
                       rect.bottom - rect.top,
                       rect.right - rect.left,
                       rect.top,
                       rect.left,
                       static_cast<LONG>(dwStyle),
                       lpWindowName,
                       lpClassName,
                       dwExStyle};
  CBT_CREATEWNDW cbt{&create, HWND_TOP};
  // The window has received no message yet, so a refusal by the hook removes it silently.
  if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
    Forget(hwnd);
    return nullptr;
  }
  // After a refused WM_NCCREATE only WM_NCDESTROY follows, without WM_DESTROY.
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    Send(hwnd, WM_NCDESTROY, 0, 0);
    Forget(hwnd);
    return nullptr;
  }
  RECT clientArea = rect;
  Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&clientArea));
  // An answer of -1 takes the full destruction path, children and owned windows included.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // A handler may have destroyed the window during the messages above, so the handle is checked
  // here and once more before it is returned.
  if (!IsWindow(hwnd)) return nullptr;
  Send(hwnd, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(static_cast<WORD>(rect.right - rect.left), static_cast<WORD>(rect.bottom - rect.top)));
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)));
  if (child) NotifyParents(hwnd, WM_CREATE);
  if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Works in stages that take the lock only to read or change state and release it for hooks and
// messages. Only the thread that created the window may destroy it.
BOOL DestroyWindow(HWND hWnd) {
  auto& manager = Manager();
  {
    auto guard = manager.Lock();
    Window* window = manager.Find(hWnd);
    if (!window || hWnd == manager.desktop || hWnd == manager.messageRoot) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (window->threadId != CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A repeated call from within a handler succeeds at once and leaves the work to the outer
    // call.
    if (window->destroying) return TRUE;
  }
  // Asked before anything has changed, so a veto leaves the window intact.
  if (CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0)) return FALSE;

  // Collected first, since each nested DestroyWindow removes entries from the map walked here.
  // Windows of other threads are left out because the nested call would refuse them.
  std::vector<HWND> owned;
  {
    auto guard = manager.Lock();
    for (auto& [handle, window] : manager.windows)
      if (window->owner == hWnd && window->threadId == CurrentThreadId() && !window->destroying) owned.push_back(handle);
  }
  for (HWND popup : owned) DestroyWindow(popup);

  HWND owner = nullptr;
  bool wasActive = false;
  bool child = false;
  bool visible = false;
  {
    auto guard = manager.Lock();
    Window* window = manager.Find(hWnd);
    // The hook and the owned windows' handlers ran without the lock and may have destroyed this
    // window already.
    if (!window || window->destroying) return TRUE;
    window->destroying = true;
    owner = window->owner;
    child = (window->style & WS_CHILD) != 0;
    visible = (window->style & WS_VISIBLE) != 0;
    // Remembered before the messages below can change the activation.
    wasActive = manager.CurrentQueue().active == hWnd;
  }
  if (child) NotifyParents(hWnd, WM_DESTROY);
  if (visible)
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  std::vector<HWND> order;
  {
    auto guard = manager.Lock();
    // The list is fixed here, and the loop below marks every member and takes focus and capture
    // away before the first WM_DESTROY is sent.
    order = SubtreePreorder(manager, hWnd);
    ThreadQueue& queue = manager.CurrentQueue();
    for (HWND member : order) {
      if (Window* window = manager.Find(member)) window->destroying = true;
      if (queue.focus == member) queue.focus = nullptr;
      if (queue.capture == member) queue.capture = nullptr;
    }
  }
  for (HWND member : order) Send(member, WM_DESTROY, 0, 0);
  DiscardedMessages discarded;
  // Backwards through the list, children go before their parents: R,A,C,B is removed as B,C,A,R.
  // Each window must stay registered until its WM_NCDESTROY has been handled.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Send(*it, WM_NCDESTROY, 0, 0);
    auto guard = manager.Lock();
    manager.Remove(*it, discarded);
  }
  // Called once the whole subtree is gone and no lock is held.
  NotifyUndelivered(discarded);
  // Activation passes to the owner only if it survived the handlers and is enabled.
  if (wasActive && owner && IsWindow(owner) && IsWindowEnabled(owner)) SetActiveWindow(owner);
  return TRUE;
}
