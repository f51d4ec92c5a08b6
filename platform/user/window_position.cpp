/*
 * Moves, sizes, restacks, shows and hides windows, and converts between screen and client
 * coordinates. ShowWindow, MoveWindow and BringWindowToTop all end in SetWindowPos, which
 * announces a change, applies it to the window record and then reports it. Messages go out with
 * the manager's lock released, so a window is looked up afresh after a handler may have run. The
 * coordinate and hit-test functions compute their answers from the stored rectangles under the
 * lock.
 */
#include "platform/user/window_position.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_tree.h"

using namespace ombrix::user::detail;

namespace {

// Right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10. Adjacent
// windows thus share no point and an empty rectangle holds none.
bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Commands not listed, such as SW_SHOWNA and SW_SHOWNOACTIVATE, show the window without activating
// it or raising it.
bool ActivatesOnShow(int command) {
  switch (command) {
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: return true;
    default: return false;
  }
}

// A child window hidden with the focus in it hands the focus to its parent, so that the keys
// typed next reach a window on view (a dialog passes it on to its first control).
void MoveFocusOutOfHidden(HWND hWnd) {
  HWND focus = GetFocus();
  if (!focus || (focus != hWnd && !IsChild(hWnd, focus))) return;
  // A top-level window is left alone here; ShowWindow passes its activation on instead.
  if (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) SetFocus(GetParent(hWnd));
}

// Applies a position change to the record; answers the flags with what did not change added.
UINT Apply(WindowManager& manager, Window& window, const WINDOWPOS& position) {
  UINT flags = position.flags;
  RECT& rect = window.rect;
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  // A request that equals the current state counts as no change: cx 100 and cy 50 on a 100 by 50
  // window adds SWP_NOSIZE. WM_WINDOWPOSCHANGED then carries flags that tell what really changed.
  if (!(flags & SWP_NOSIZE) && position.cx == width && position.cy == height) flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOMOVE) && position.x == rect.left && position.y == rect.top) flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOMOVE)) {
    // The move keeps the old size, and the sizing below starts from the new corner. A window at
    // {10, 10, 110, 60} moved to 30, 20 becomes {30, 20, 130, 70}; a cx of 200 then sets right to
    // 230.
    rect = RECT{position.x, position.y, position.x + width, position.y + height};
  }
  if (!(flags & SWP_NOSIZE)) {
    // Negative sizes become 0, so right and bottom do not fall before left and top.
    rect.right = rect.left + std::max(position.cx, 0);
    rect.bottom = rect.top + std::max(position.cy, 0);
  }
  if (!(flags & SWP_NOZORDER)) {
    HWND after = position.hwndInsertAfter;
    // There is no separate topmost layer in this ordering: both special values just mean the
    // front.
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) after = HWND_TOP;
    // A window cannot be placed behind itself; once unlinked, it would no longer be there as the
    // reference point.
    if (after != window.handle) {
      manager.Unlink(window);
      manager.Link(window, window.parent, after);
    }
  }
  if (flags & SWP_SHOWWINDOW) window.style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) window.style &= ~WS_VISIBLE;
  // Showing, a frame change or a new size invalidates the window; a mere move, restacking or
  // hiding does not.
  bool redraw = (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || !(flags & SWP_NOSIZE);
  if (redraw && !(flags & SWP_NOREDRAW)) InvalidateLocked(manager, window, nullptr, true);
  manager.TreeChanged();
  return flags;
}

}  // namespace

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  auto& manager = Manager();
  WINDOWPOS position{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
  {
    auto guard = manager.Lock();
    Window* window = manager.Find(hWnd);
    // The two root windows are refused, so callers cannot move, resize or hide them.
    if (!window || hWnd == manager.desktop || hWnd == manager.messageRoot) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    bool visible = (window->style & WS_VISIBLE) != 0;
    // Drops a show or hide request that the current state already meets, so that handlers do not
    // see it as a change and Apply does not repaint for it.
    if (visible) position.flags &= ~SWP_SHOWWINDOW;
    if (!visible) position.flags &= ~SWP_HIDEWINDOW;
  }
  if (!(position.flags & SWP_NOSENDCHANGING))
    SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
  bool activate = false;
  {
    auto guard = manager.Lock();
    // The handler of WM_WINDOWPOSCHANGING got a pointer to the position and may have edited it, or
    // may have destroyed the window. The edited values are the ones applied, but the handle is set
    // back before use.
    Window* window = manager.Find(hWnd);
    if (!window) return FALSE;
    position.hwnd = hWnd;
    position.flags = Apply(manager, *window, position);
    // Evaluated after Apply, so a window that this very call made visible qualifies. Activation is
    // limited to visible top-level windows of the calling thread that do not carry
    // WS_EX_NOACTIVATE.
    activate = !(position.flags & SWP_NOACTIVATE) && !(window->style & WS_CHILD) && (window->style & WS_VISIBLE) &&
               !(window->exStyle & WS_EX_NOACTIVATE) && window->threadId == CurrentThreadId() &&
               window->parent == manager.desktop;
  }
  SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  if (activate) SetActiveWindow(hWnd);
  return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  auto& manager = Manager();
  bool wasVisible = false;
  bool wasActive = false;
  HWND owner = nullptr;
  {
    // Visibility, activation and owner are noted before any message goes out, because handlers may
    // change them and the answer concerns the state before the call.
    auto guard = manager.Lock();
    Window* window = manager.Find(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasVisible = (window->style & WS_VISIBLE) != 0;
    ThreadQueue* queue = manager.QueueOf(window->threadId);
    wasActive = queue && queue->active == hWnd;
    owner = window->owner;
  }
  bool show = nCmdShow != SW_HIDE;
  // With no change of visibility there is no WM_SHOWWINDOW, but an activating command still brings
  // the window to the front.
  if (show == wasVisible) {
    if (show && ActivatesOnShow(nCmdShow)) SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    return wasVisible ? TRUE : FALSE;
  }
  SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  UINT flags = SWP_NOSIZE | SWP_NOMOVE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  bool child = (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) != 0;
  // Only an activating show of a top-level window changes the order and the activation; otherwise
  // HWND_TOP below is ignored.
  if (child || !show || !ActivatesOnShow(nCmdShow)) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, flags);
  if (!show) MoveFocusOutOfHidden(hWnd);
  // The owner gets the activation only if it is enabled. Code that disabled an owner for a modal
  // window must enable it before hiding that window, or no window is activated here.
  if (!show && wasActive) SetActiveWindow(owner && IsWindowEnabled(owner) ? owner : nullptr);
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hWnd);
  return window && IsVisibleLocked(manager, *window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) { return (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW);
  // The null insert-after handle equals HWND_TOP but has no effect, as SWP_NOZORDER is set.
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, flags);
}

BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); }

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hWnd);
  if (!window || !lpRect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The stored rectangle of a child is relative to its parent, so only its size is used directly.
  // A 50 by 30 child at 10, 10 in a parent at screen 100, 100 gives {110, 110, 160, 140}.
  POINT origin = ScreenOrigin(manager, *window);
  *lpRect = RECT{origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
                 origin.y + window->rect.bottom - window->rect.top};
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hWnd);
  if (!window || !lpRect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  auto originOf = [&manager](HWND hwnd, POINT& origin) {
    if (!hwnd) return true;
    Window* window = manager.Find(hwnd);
    if (!window) return false;
    origin = ScreenOrigin(manager, *window);
    return true;
  };
  POINT from, to;
  if (!originOf(hWndFrom, from) || !originOf(hWndTo, to)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Going through the screen reduces to one offset for all points. With origins 100, 50 and 30, 80
  // it is 70, -30, and the point 5, 40 becomes 75, 10.
  LONG dx = from.x - to.x;
  LONG dy = from.y - to.y;
  for (UINT i = 0; lpPoints && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // An offset of 0, 0 also answers 0, so a cleared last error marks success.
  SetLastError(0);
  // Each offset is cut to 16 bits: -30 is stored as 0xFFE2, and the caller must read the word as
  // signed.
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  // Validated here because the 0 that MapWindowPoints answers could also be a valid offset.
  if (!IsWindow(hWnd) || !lpPoint) return FALSE;
  MapWindowPoints(nullptr, hWnd, lpPoint, 1);
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  if (!IsWindow(hWnd) || !lpPoint) return FALSE;
  MapWindowPoints(hWnd, nullptr, lpPoint, 1);
  return TRUE;
}

HWND WindowFromPoint(POINT Point) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* found = nullptr;
  Window* level = manager.Find(manager.desktop);
  POINT local = Point;
  // Goes down one level per round, taking the first visible child that contains the point, until
  // no child does.
  while (level) {
    Window* hit = nullptr;
    for (HWND child : level->children) {
      Window* window = manager.Find(child);
      if (window && (window->style & WS_VISIBLE) && Contains(window->rect, local)) {
        hit = window;
        break;
      }
    }
    if (!hit) break;
    // A disabled window ends the search instead of letting the point through to a sibling: the
    // answer is its parent, or nullptr at the top level.
    if (hit->style & WS_DISABLED) break;
    found = hit;
    // Children's rectangles are relative to this window, so the point is too from here on: 120, 80
    // in a window at 100, 50 becomes 20, 30.
    local.x -= hit->rect.left;
    local.y -= hit->rect.top;
    level = hit;
  }
  return found ? found->handle : nullptr;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* parent = manager.Find(hWndParent);
  if (!parent) return nullptr;
  RECT client{0, 0, parent->rect.right - parent->rect.left, parent->rect.bottom - parent->rect.top};
  if (!Contains(client, Point)) return nullptr;
  // Point and children's rectangles are both in the parent's client coordinates, so no conversion
  // is needed. Grandchildren are not searched.
  for (HWND child : parent->children)
    if (Window* window = manager.Find(child); window && Contains(window->rect, Point)) return child;
  return hWndParent;
}

// The classic scroll bar at 96 DPI.
constexpr int kScrollBarSize = 17;

int GetSystemMetrics(int nIndex) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  // The desktop window's rectangle serves as the screen size. It is a reference into the record,
  // so the lock must be held while it is read.
  const RECT& screen = manager.Find(manager.desktop)->rect;
  switch (nIndex) {
    case SM_CXSCREEN: return screen.right - screen.left;
    case SM_CYSCREEN: return screen.bottom - screen.top;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return kDoubleClickArea;
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL: return kScrollBarSize;
    // An unsupported index answers 0 without setting an error.
    default: return 0;
  }
}
