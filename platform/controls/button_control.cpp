#include "platform/controls/button_control.h"

#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

// Extra window bytes: the button's state flags.
constexpr int kStateOffset = 0;
constexpr LONG_PTR kTracking = 0x100;

LONG_PTR State(HWND button) { return GetWindowLongPtrW(button, kStateOffset); }

void SetState(HWND button, LONG_PTR state) {
  if (State(button) == state) return;
  SetWindowLongPtrW(button, kStateOffset, state);
  InvalidateRect(button, nullptr, FALSE);
}

bool Inside(HWND button, LPARAM lParam) {
  RECT client;
  GetClientRect(button, &client);
  LONG x = GET_X_LPARAM(lParam);
  LONG y = GET_Y_LPARAM(lParam);
  return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

void NotifyClicked(HWND button) {
  auto id = static_cast<WORD>(GetDlgCtrlID(button));
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void Press(HWND button) { SetState(button, State(button) | BST_PUSHED | kTracking); }

// Answers whether the button was pressed, and releases it.
bool Release(HWND button) {
  LONG_PTR state = State(button);
  SetState(button, state & ~(BST_PUSHED | kTracking));
  return (state & kTracking) != 0;
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: {
      bool isDefault = (GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
      return DLGC_BUTTON | (isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      SetCapture(hwnd);
      Press(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) {
        LONG_PTR state = State(hwnd);
        SetState(hwnd, Inside(hwnd, lParam) ? (state | BST_PUSHED) : (state & ~BST_PUSHED));
      }
      return 0;
    case WM_LBUTTONUP: {
      bool wasPressed = Release(hwnd);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (wasPressed && Inside(hwnd, lParam)) NotifyClicked(hwnd);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) Release(hwnd);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) Press(hwnd);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && Release(hwnd)) NotifyClicked(hwnd);
      return 0;
    case WM_KILLFOCUS:
      if (GetCapture() != hwnd) Release(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case BM_CLICK:
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETSTATE: return (State(hwnd) & BST_PUSHED) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE: {
      LONG_PTR state = State(hwnd);
      SetState(hwnd, wParam ? (state | BST_PUSHED) : (state & ~BST_PUSHED));
      return 0;
    }
    case BM_SETSTYLE: {
      auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
      SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

const bool g_registered = [] {
  WNDCLASSEXW buttonClass;
  buttonClass.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
  buttonClass.lpfnWndProc = ButtonProc;
  buttonClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  buttonClass.lpszClassName = WC_BUTTON;
  ombrix::user::RegisterSystemClass(buttonClass);
  return true;
}();

}  // namespace
