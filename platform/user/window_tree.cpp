/*
 * Answers questions about the windows held by the shared WindowManager and moves windows within
 * its tree. The calls that read or change the tree hold the manager's lock and turn handles into
 * Window records by lookup, so an unknown handle shows up as a null record. SetParent is the one
 * call here that changes the tree. The enumerations copy handles under the lock, leave the locked
 * block and only then call back, so the callback works on a snapshot while the tree may already be
 * changing.
 */
#include "platform/user/window_tree.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"

using namespace ombrix::user::detail;

namespace {

// Sets the last error only on a failed lookup. Callers that must stay silent about an unknown
// handle, such as IsChild, use Find directly.
Window* FindOrFail(WindowManager& manager, HWND hwnd) {
  Window* window = manager.Find(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// The tree has two roots. Upward walks stop at them, and SetParent refuses to move them.
bool IsRoot(WindowManager& manager, HWND hwnd) { return hwnd == manager.desktop || hwnd == manager.messageRoot; }

// A null criterion matches anything. The wanted class name is lowered before the comparison, so
// "EDIT" is looked up as "edit", while the title must match exactly, case included.
bool Matches(const Window& window, LPCWSTR className, LPCWSTR text) {
  if (className) {
    // A class may be given as an atom packed into the pointer value. This test must come first,
    // because reading such a value as a string would dereference a small integer.
    if (IS_INTRESOURCE(className)) {
      if (window.windowClass->atom != reinterpret_cast<ULONG_PTR>(className)) return false;
    } else if (window.windowClass->key != ToLower(className)) {
      return false;
    }
  }
  return !text || window.text == text;
}

// Adds a window before its own children: for children A and B, where A holds A1, the result is A,
// A1, B. The caller must hold the manager's lock.
void CollectDescendants(WindowManager& manager, const Window& parent, std::vector<HWND>& out) {
  for (HWND child : parent.children) {
    out.push_back(child);
    if (Window* window = manager.Find(child)) CollectDescendants(manager, *window, out);
  }
}

// Calls `visit` for each window of a snapshot that still exists when its turn comes.
BOOL Enumerate(const std::vector<HWND>& snapshot, WNDENUMPROC visit, LPARAM lParam) {
  for (HWND hwnd : snapshot)
    if (IsWindow(hwnd) && !visit(hwnd, lParam)) return FALSE;
  // An empty snapshot also ends here, so FALSE from this helper means that the callback asked to
  // stop.
  return TRUE;
}

}  // namespace

HWND GetDesktopWindow() {
  auto& manager = Manager();
  return manager.desktop;
}

HWND GetParent(HWND hWnd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWnd);
  if (!window) return nullptr;
  if (window->style & WS_CHILD) return window->parent;
  // An unowned top-level window answers nullptr with no error set, so the result alone does not
  // tell it from an invalid handle.
  return (window->style & WS_POPUP) || window->owner ? window->owner : nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWndChild);
  if (!window || IsRoot(manager, hWndChild)) return nullptr;
  HWND newParent = hWndNewParent ? hWndNewParent : manager.desktop;
  // HWND_MESSAGE is a marker, so it is swapped for the real message root before the lookup below.
  if (hWndNewParent == HWND_MESSAGE) newParent = manager.messageRoot;
  // A window placed under itself or its own descendant would form a loop, and the climb in
  // GetAncestor would not reach a root. The error set here replaces the one from FindOrFail.
  if (!FindOrFail(manager, newParent) || newParent == hWndChild || IsDescendant(manager, hWndChild, newParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Read before relinking, after which the record belongs to the new parent.
  HWND previous = window->parent;
  manager.Unlink(*window);
  manager.Link(*window, newParent, HWND_TOP);
  manager.TreeChanged();
  return previous;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWnd);
  if (!window) return nullptr;
  if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  if (uCmd == GW_OWNER) return window->owner;
  // Owned windows are not listed under their owner, so the whole window table is scanned and the
  // first visible, enabled one is answered.
  if (uCmd == GW_ENABLEDPOPUP) {
    for (auto& [handle, candidate] : manager.windows)
      if (candidate->owner == hWnd && (candidate->style & WS_VISIBLE) && !(candidate->style & WS_DISABLED))
        return handle;
    return nullptr;
  }
  Window* parent = manager.Find(window->parent);
  if (!parent) return nullptr;
  const auto& siblings = parent->children;
  auto self = std::find(siblings.begin(), siblings.end(), hWnd);
  // With siblings A, B, C, the next after B is C and the previous is A; stepping past either end
  // gives nullptr without an error.
  switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return self + 1 < siblings.end() ? *(self + 1) : nullptr;
    case GW_HWNDPREV: return self > siblings.begin() ? *(self - 1) : nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hwnd);
  if (!window || IsRoot(manager, hwnd)) return nullptr;
  // This is the tree parent, which may be the desktop; unlike GetParent it does not answer the
  // owner.
  if (gaFlags == GA_PARENT) return window->parent;
  while (!IsRoot(manager, window->parent)) window = manager.Find(window->parent);
  // From the top-level window the owner links are followed to their end: if C is owned by B and B
  // by A, the answer is A.
  if (gaFlags == GA_ROOTOWNER)
    while (Window* owner = manager.Find(window->owner)) window = owner;
  return window->handle;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  // The climb ends at the first window without WS_CHILD, so a top-level window does not count as a
  // child of the desktop.
  for (Window* window = manager.Find(hWnd); window && (window->style & WS_CHILD); window = manager.Find(window->parent))
    if (window->parent == hWndParent) return TRUE;
  return FALSE;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  std::vector<HWND> snapshot;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    Window* parent = manager.Find(hWndParent ? hWndParent : manager.desktop);
    if (!parent || !lpEnumFunc) return FALSE;
    CollectDescendants(manager, *parent, snapshot);
  }
  return Enumerate(snapshot, lpEnumFunc, lParam);
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  std::vector<HWND> snapshot;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    // Only direct children of the desktop are examined, which leaves out controls and message-only
    // windows.
    for (HWND hwnd : manager.Find(manager.desktop)->children)
      if (manager.Find(hwnd)->threadId == dwThreadId) snapshot.push_back(hwnd);
  }
  if (!lpfn) return FALSE;
  return Enumerate(snapshot, lpfn, lParam);
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  std::vector<HWND> snapshot;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    snapshot = manager.Find(manager.desktop)->children;
  }
  if (!lpEnumFunc) return FALSE;
  return Enumerate(snapshot, lpEnumFunc, lParam);
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  HWND parentHandle = hWndParent == HWND_MESSAGE ? manager.messageRoot : hWndParent ? hWndParent : manager.desktop;
  Window* parent = FindOrFail(manager, parentHandle);
  if (!parent) return nullptr;
  const auto& children = parent->children;
  auto start = children.begin();
  if (hWndChildAfter) {
    start = std::find(children.begin(), children.end(), hWndChildAfter);
    // A starting handle that is not a direct child ends the search instead of restarting it from
    // the top.
    if (start == children.end()) return nullptr;
    // Stepping past the given child lets a caller pass the last result back in and walk through
    // the matches one by one.
    ++start;
  }
  for (auto it = start; it != children.end(); ++it)
    if (Window* child = manager.Find(*it); child && Matches(*child, lpszClass, lpszWindow)) return *it;
  return nullptr;
}

// Searches direct children only, in sibling order, so the topmost one wins when ids repeat.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* dialog = FindOrFail(manager, hDlg);
  if (!dialog) return nullptr;
  // Dialog control ids are 16 bits wide: -1 (IDC_STATIC) finds the control made as 65535.
  for (HWND child : dialog->children)
    if (Window* window = manager.Find(child); window && static_cast<WORD>(window->id) == static_cast<WORD>(nIDDlgItem))
      return child;
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWnd);
  // Zero can mean an unknown handle, a window that is not a child, or a child whose id really is
  // 0.
  return window && (window->style & WS_CHILD) ? static_cast<int>(window->id) : 0;
}
