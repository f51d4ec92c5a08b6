#include "platform/controls/static_control.h"

#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace {

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
      return (GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

const bool g_registered = [] {
  WNDCLASSEXW staticClass;
  staticClass.style = CS_DBLCLKS | CS_PARENTDC;
  staticClass.lpfnWndProc = StaticProc;
  staticClass.lpszClassName = WC_STATIC;
  ombrix::user::RegisterSystemClass(staticClass);
  return true;
}();

}  // namespace
