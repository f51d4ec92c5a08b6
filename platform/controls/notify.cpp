/*
 * Fills in the header and sends it synchronously to the control's parent, so the header may live
 * on the caller's stack; without a parent the answer is 0.
 */
#include "platform/controls/notify.h"

#include "platform/user/messages.h"
#include "platform/user/window_tree.h"

namespace ombrix::controls {

LRESULT SendNotify(HWND control, UINT code, NMHDR* header) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  return parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

}  // namespace ombrix::controls
