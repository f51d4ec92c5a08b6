// ON_WM_CTLCOLOR: one message-map entry for every WM_CTLCOLOR* message, handled by
// HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) with ctlColor the CTLCOLOR_* kind
// (the message's offset from WM_CTLCOLORMSGBOX). The answer is the brush the control paints
// its background with; CWnd::OnCtlColor gives the default handling's.
#pragma once

#include "platform/framework/dc.h"
#include "platform/framework/wnd.h"

constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

namespace ombrix::framework {

template <auto Member, UINT Kind>
LRESULT CtlColorThunk(CCmdTarget* target, WPARAM wParam, LPARAM lParam) {
  HBRUSH brush = (Target<Member>(target)->*Member)(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                   CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), Kind);
  return reinterpret_cast<LRESULT>(brush);
}

}  // namespace ombrix::framework

#define OMBRIX_ON_CTLCOLOR(kind) \
  {WM_CTLCOLORMSGBOX + kind, 0, 0, 0, &ombrix::framework::CtlColorThunk<&ThisClass::OnCtlColor, kind>},
#define ON_WM_CTLCOLOR()                                                                                  \
  OMBRIX_ON_CTLCOLOR(CTLCOLOR_MSGBOX) OMBRIX_ON_CTLCOLOR(CTLCOLOR_EDIT) OMBRIX_ON_CTLCOLOR(CTLCOLOR_LISTBOX) \
  OMBRIX_ON_CTLCOLOR(CTLCOLOR_BTN) OMBRIX_ON_CTLCOLOR(CTLCOLOR_DLG) OMBRIX_ON_CTLCOLOR(CTLCOLOR_SCROLLBAR)    \
  OMBRIX_ON_CTLCOLOR(CTLCOLOR_STATIC)
