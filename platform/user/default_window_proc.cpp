// The default handling of messages that every window procedure passes on.
#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/cursor.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/focus.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

using namespace ombrix::user::detail;

namespace {

// Compared after the low four bits of wParam are masked off, so 0xF063 counts as this command too.
constexpr WPARAM SC_CLOSE = 0xF060;

// A null text clears the window's text. Runs for WM_SETTEXT and for the name given at creation,
// and wakes whoever waits for a change in the window tree.
LRESULT SetText(HWND hwnd, LPCWSTR text) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hwnd);
  if (!window) return FALSE;
  window->text = text ? std::u16string(text) : std::u16string();
  manager.TreeChanged();
  return TRUE;
}

LRESULT CopyText(HWND hwnd, WPARAM capacity, LPWSTR buffer) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hwnd);
  if (!window || !buffer || capacity == 0) return 0;
  // The capacity includes the terminator: for "Hello" and a capacity of 4, three characters are
  // copied, "Hel" is terminated and 3 is returned. The zero capacity refused above would wrap
  // around in this subtraction.
  size_t length = std::min(window->text.size(), static_cast<size_t>(capacity) - 1);
  std::copy_n(window->text.begin(), length, buffer);
  buffer[length] = 0;
  return static_cast<LRESULT>(length);
}

LRESULT TextLength(HWND hwnd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hwnd);
  return window ? static_cast<LRESULT>(window->text.size()) : 0;
}

// Turns one position change into WM_SIZE and then WM_MOVE, leaving out the one whose flag says
// that nothing changed. It runs without the manager's lock, because the messages go to window
// procedures that may call back into the manager.
void ReportPositionChange(HWND hwnd, const WINDOWPOS& position) {
  RECT client;
  if (!GetClientRect(hwnd, &client)) return;
  if (!(position.flags & SWP_NOSIZE))
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  if (!(position.flags & SWP_NOMOVE)) {
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT origin{window.left, window.top};
    // WM_MOVE carries parent coordinates for a child and screen coordinates for a top-level
    // window, whose parent is the desktop. A child at screen (110, 70) in a parent whose client
    // area starts at (100, 50) reports (10, 20).
    if (HWND parent = GetAncestor(hwnd, GA_PARENT); parent && parent != GetDesktopWindow()) ScreenToClient(parent, &origin);
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  }
}

// Activation gives the focus to the window unless it already holds it in one of its children,
// or the activation is itself part of a focus change.
void FocusOnActivation(HWND hwnd) {
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    ThreadQueue& queue = manager.CurrentQueue();
    if (!queue.focusFollowsActivation) return;
    if (queue.focus == hwnd || IsDescendant(manager, hwnd, queue.focus)) return;
  }
  // Called after the block above has released the lock, since a focus change sends messages to
  // window procedures.
  SetFocus(hwnd);
}

// The class brush is a brush handle or, by the documented convention, a system colour index + 1.
LRESULT EraseWithClassBrush(HWND hwnd, HDC dc) {
  HBRUSH brush = nullptr;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    Window* window = manager.Find(hwnd);
    if (!window || !window->windowClass->background) return 0;
    brush = window->windowClass->background;
  }
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  // The offset of 1 keeps colour 0 apart from a null brush. A background of COLOR_WINDOW + 1 is
  // the value 6, which gives the brush of colour 5; values above COLOR_MENUBAR + 1 are taken as
  // real brush handles.
  if (value > 0 && value <= COLOR_MENUBAR + 1) brush = GetSysColorBrush(static_cast<int>(value - 1));
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);
  // Nonzero tells the sender that the background is erased; the 0 returned above for a class
  // without a brush says it is not.
  return 1;
}

// Edits and lists are drawn on the window colour, everything else on the 3D face.
LRESULT DefaultControlColor(UINT message, HDC dc) {
  const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
  // The brush matches the background colour set above, so the area behind the text and the rest of
  // the control look the same.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
}

HCURSOR ClassCursor(HWND hwnd) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hwnd);
  return window ? window->windowClass->cursor : nullptr;
}

// A child asks its parent first, which may take over the child's cursor by answering TRUE.
// Only the window under the mouse shows its class cursor: a parent asked for its child
// leaves the choice to the child.
LRESULT ChooseCursor(HWND hwnd, WPARAM under, LPARAM lParam) {
  // The request climbs the chain of parents with the window under the mouse unchanged in wParam.
  // For a button in a panel in a dialog, all with default handling, the dialog and then the panel
  // answer FALSE because they are not that window, and the button sets its own class cursor.
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) {
    HWND parent = GetParent(hwnd);
    if (parent && SendMessageW(parent, WM_SETCURSOR, under, lParam)) return TRUE;
  }
  if (reinterpret_cast<HWND>(under) != hwnd) return FALSE;
  if (LOWORD(lParam) != HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
  }
  HCURSOR cursor = ClassCursor(hwnd);
  // Without a class cursor, the cursor now shown is left alone and the answer says that nobody
  // chose one.
  if (!cursor) return FALSE;
  SetCursor(cursor);
  return TRUE;
}

}  // namespace

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A name that is really an integer resource id is skipped, as reading it as a string would
      // access an invalid address.
      if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) SetText(hWnd, create->lpszName);
      return TRUE;
    }
    case WM_SETTEXT: return SetText(hWnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: return CopyText(hWnd, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return TextLength(hWnd);
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SYSCOMMAND:
      // Goes through WM_CLOSE instead of destroying the window directly, so that the window's own
      // procedure can ask the user or refuse.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The empty pair validates the update region; without it the window would stay invalid and
      // WM_PAINT would come again and again.
      BeginPaint(hWnd, &paint);
      EndPaint(hWnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return EraseWithClassBrush(hWnd, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return DefaultControlColor(Msg, reinterpret_cast<HDC>(wParam));
    case WM_WINDOWPOSCHANGED:
      if (lParam) ReportPositionChange(hWnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FocusOnActivation(hWnd);
      return 0;
    case WM_CONTEXTMENU:
      // Each child passes the message on, so it climbs to the first ancestor that handles it or
      // ends at a window that is not a child.
      if (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) return SendMessageW(GetParent(hWnd), Msg, wParam, lParam);
      return 0;
    // Every point counts as client area, so a window that wants other hit-test codes must answer
    // this message itself.
    case WM_NCHITTEST: return HTCLIENT;
    case WM_SETCURSOR: return ChooseCursor(hWnd, wParam, lParam);
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_NCACTIVATE: return TRUE;
    default: return 0;
  }
}
