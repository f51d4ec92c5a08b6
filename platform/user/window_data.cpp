// Window data: the GWL*_ values, extra bytes, text and the enabled state.
#include <algorithm>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/thread.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_tree.h"

using namespace ombrix::user::detail;

namespace {

Window* FindOrFail(WindowManager& manager, HWND hwnd) {
  Window* window = manager.Find(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// The whole LONG_PTR must lie inside the extra bytes: with 16 bytes and an 8-byte LONG_PTR, index
// 8 fits and 9 does not. The sign is tested first because a negative index turned into size_t
// could wrap in the sum, -4 + 8 giving 4, and pass.
bool ExtraFits(const Window& window, int index) {
  return index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window.extra.size();
}

// The slot a GWL*_ index stands for, or nullptr for extra bytes and unknown indexes.
LONG_PTR* Slot(Window& window, int index) {
  switch (index) {
    case GWLP_ID: return &window.id;
    case GWLP_USERDATA: return &window.userData;
    default: return nullptr;
  }
}

}  // namespace

BOOL IsWindow(HWND hWnd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  return manager.Find(hWnd) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWnd);
  if (!window) return 0;
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return window->threadId;
}

// Answers 0 both for a stored 0 and for a failure. A successful read sets no error, so a caller
// that must tell them apart clears the last error beforehand.
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWnd);
  if (!window) return 0;
  switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
      // One index serves two relations: the parent for a WS_CHILD window, the owner for the
      // others.
      return reinterpret_cast<LONG_PTR>((window->style & WS_CHILD) ? window->parent : window->owner);
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    default: break;
  }
  if (LONG_PTR* slot = Slot(*window, nIndex)) return *slot;
  if (!ExtraFits(*window, nIndex)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR value = 0;
  // Copied bytewise because an index need not be a multiple of the alignment of LONG_PTR.
  std::memcpy(&value, window->extra.data() + nIndex, sizeof value);
  return value;
}

// Each path answers the value it replaced, which a subclassing caller needs in order to pass
// messages on through CallWindowProcW. Only the record changes: no message is sent, not even when
// a style write flips WS_VISIBLE or WS_DISABLED.
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWnd);
  if (!window) return 0;
  LONG_PTR previous = 0;
  switch (nIndex) {
    case GWLP_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(window->proc);
      window->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return previous;
    case GWLP_HINSTANCE:
      previous = reinterpret_cast<LONG_PTR>(window->instance);
      window->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      return previous;
    case GWLP_HWNDPARENT:
      // A child's parent cannot be changed through this index. Leaving the switch leads past Slot
      // to ExtraFits, which refuses the negative index with ERROR_INVALID_INDEX.
      if (window->style & WS_CHILD) break;
      previous = reinterpret_cast<LONG_PTR>(window->owner);
      window->owner = reinterpret_cast<HWND>(dwNewLong);
      return previous;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      DWORD& style = nIndex == GWL_STYLE ? window->style : window->exStyle;
      previous = static_cast<LONG_PTR>(style);
      style = static_cast<DWORD>(dwNewLong);
      manager.TreeChanged();
      return previous;
    }
    default: break;
  }
  if (LONG_PTR* slot = Slot(*window, nIndex)) {
    previous = *slot;
    *slot = dwNewLong;
    return previous;
  }
  if (!ExtraFits(*window, nIndex)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // The old bytes must be read before the next line overwrites them.
  std::memcpy(&previous, window->extra.data() + nIndex, sizeof previous);
  std::memcpy(window->extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
  return previous;
}

// Keeps the low 32 bits, so a pointer-sized value such as the window procedure may not survive on
// a 64-bit platform.
LONG GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex)); }

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  LONG_PTR value = dwNewLong;
  // Style words are bit sets and widen without sign, in the form GetWindowLongPtrW answers:
  // WS_POPUP, 0x80000000, stays that value instead of gaining set upper bits. Other values keep
  // their sign, so an id of -1 remains -1.
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) value = static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong));
  return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, value));
}

// A null procedure is not called; the answer is then 0.
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  // Leaves an empty string in the buffer if the message is not answered, for instance because the
  // handle is stale.
  lpString[0] = 0;
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd) { return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  // Checked up front to report a stale handle through the last error; after that the window
  // procedure's answer to WM_SETTEXT decides the result.
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int InternalGetWindowText(HWND hWnd, LPWSTR pString, int cchMaxCount) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWnd);
  if (!window || !pString || cchMaxCount <= 0) return 0;
  // Truncates to leave room for the terminator: a text of 10 characters with cchMaxCount 5 copies
  // 4 and answers 4.
  int length = std::min(static_cast<int>(window->text.size()), cchMaxCount - 1);
  std::copy_n(window->text.begin(), length, pString);
  pString[length] = 0;
  return length;
}

// Changes the style under the lock, then releases it before moving the focus and sending
// WM_ENABLE, so that no window procedure is entered with the lock held. The two flags carry what
// was learned out of the locked block.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  bool wasDisabled = false;
  bool loseFocus = false;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    Window* window = FindOrFail(manager, hWnd);
    if (!window) return FALSE;
    wasDisabled = (window->style & WS_DISABLED) != 0;
    // Already in the requested state: enabling an enabled window compares false with false and
    // returns FALSE without a message.
    if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
    if (bEnable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
      ThreadQueue* queue = manager.QueueOf(window->threadId);
      // A disabled window must not keep the keyboard, nor may a descendant of it. The focus is
      // dropped only when the caller's thread owns the window, as SetFocus acts on the calling
      // thread.
      loseFocus = queue && window->threadId == CurrentThreadId() &&
                  (queue->focus == hWnd || IsDescendant(manager, hWnd, queue->focus));
    }
    manager.TreeChanged();
  }
  if (loseFocus) SetFocus(nullptr);
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own flag alone: a child of a disabled parent still counts as enabled. A
// stale handle answers FALSE and sets the last error.
BOOL IsWindowEnabled(HWND hWnd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = FindOrFail(manager, hWnd);
  return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}
