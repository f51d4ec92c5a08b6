/*
 * Runs dialogs: DefDlgProcW offers each message to the procedure stored in the window's extra
 * bytes, and DefaultHandling supplies closing, focus and background behaviour for what that
 * procedure declines. The modal side works through the window's dialogResult: EndDialog stores it
 * under the manager's lock and posts WM_NULL, and RunModalLoop looks at it through EndedWith
 * before it waits again. Neither of them destroys the window.
 */
#include "platform/user/dialog.h"

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/controls/dialog_manager.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/cursor.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/window_position.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"

using namespace ombrix::user::detail;

namespace {

// For these messages the procedure's return value is itself the answer, for example a brush for
// WM_CTLCOLORDLG, so DefDlgProcW must not replace it with DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

constexpr UINT kSelectAll = 0x00B1;  // EM_SETSEL

// Asks the direct children in z-order and takes the first that reports itself as the default; each
// question runs the child's window procedure, so the lock must not be held.
HWND DefaultButton(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return child;
  }
  return nullptr;
}

HWND FirstTabStop(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return child;
  }
  return nullptr;
}

void FocusFirstControl(HWND dialog) {
  // Activation and WM_SETFOCUS both lead here, so a focus already inside the dialog stays where it
  // is.
  if (IsChild(dialog, GetFocus())) return;
  HWND target = DefaultButton(dialog);
  if (!target || !IsWindowEnabled(target)) target = FirstTabStop(dialog);
  // Without a usable control the dialog is its own target; if it already has the focus, SetFocus
  // returns at once, so WM_SETFOCUS does not loop back here.
  SetFocus(target ? target : dialog);
}

LRESULT DefaultHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // Closing only posts a cancel command, so the dialog's procedure decides whether to end it.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FocusFirstControl(dialog);
      return 0;
    case WM_SETFOCUS: FocusFirstControl(dialog); return 0;
    case WM_ERASEBKGND: {
      // The dialog's background is the brush its procedure (or the default) gives for it.
      auto dc = reinterpret_cast<HDC>(wParam);
      // This goes back through DefDlgProcW, which gives the dialog's procedure its chance to
      // choose the brush.
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
      return 1;
    }
    case WM_NEXTDLGCTL: {
      // wParam is the control itself when lParam says so, else the direction (non-zero: back).
      HWND target = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (!target) return 0;
      SetFocus(target);
      if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, kSelectAll, 0, -1);
      return 0;
    }
    case DM_GETDEFID:
      // The identifier is in the low word and the marker in the high word: a default button with
      // id 1 answers 0x534B0001.
      if (HWND button = DefaultButton(dialog)) return MAKELONG(static_cast<WORD>(GetDlgCtrlID(button)), DC_HASDEFID);
      return 0;
    default: return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

const bool g_dialogClassRegistered = [] {
  WNDCLASSEXW dialogClass;
  dialogClass.style = CS_DBLCLKS | CS_SAVEBITS;
  dialogClass.lpfnWndProc = DefDlgProcW;
  dialogClass.cbWndExtra = DLGWINDOWEXTRA;
  dialogClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  dialogClass.lpszClassName = WC_DIALOG;
  ombrix::user::RegisterSystemClass(dialogClass);
  return true;
}();

}  // namespace

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC))) {
    // Cleared first, so a procedure that handles the message without setting a result answers 0. A
    // nested message to the same dialog clears it again, so a procedure should set its result
    // last.
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    INT_PTR handled = procedure(hDlg, Msg, wParam, lParam);
    if (handled) return AnswersDirectly(Msg) ? handled : GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
  }
  // The procedure may have destroyed the dialog while handling the message.
  if (!IsWindow(hDlg)) return 0;
  return DefaultHandling(hDlg, Msg, wParam, lParam);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  DWORD threadId = 0;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    Window* dialog = manager.Find(hDlg);
    if (!dialog) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    dialog->dialogResult = nResult;
    threadId = dialog->threadId;
  }
  // Wakes a modal loop that waits for messages (EndDialog may come inside a sent message).
  PostThreadMessageW(threadId, WM_NULL, 0, 0);
  return TRUE;
}

namespace ombrix::user {

namespace {

// An empty result means either still running or gone; `exists` tells the two apart.
std::optional<INT_PTR> EndedWith(HWND dialog, bool& exists) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(dialog);
  exists = window != nullptr;
  return window ? window->dialogResult : std::nullopt;
}

}  // namespace

ModalResult RunModalLoop(HWND dialog, bool show) {
  for (;;) {
    bool exists = false;
    if (auto result = EndedWith(dialog, exists)) return ModalResult{true, *result};
    if (!exists) return ModalResult{};
    MSG message;
    // The peek leaves the message queued for GetMessageW below. After showing, the loop starts
    // over because ShowWindow can run code that ends the dialog.
    if (show && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      ShowWindow(dialog, SW_SHOWNORMAL);
      show = false;
      continue;
    }
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return ModalResult{};
    }
    if (got < 0) return ModalResult{};
    if (IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace ombrix::user
