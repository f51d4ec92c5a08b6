/*
 * Looks up a dialog's control by id and then binds it to an object or moves its value in the
 * direction m_bSaveAndValidate gives. A missing control is skipped, leaving the member as it was.
 */
#include "platform/framework/data_exchange.h"

#include "platform/controls/button_control.h"
#include "platform/framework/wnd.h"

namespace {
HWND Control(CDataExchange* exchange, int id) { return ::GetDlgItem(exchange->m_pDlgWnd->m_hWnd, id); }
}  // namespace

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  // An exchange can run many times for one dialog, and the control must be subclassed once.
  if (control.m_hWnd) return;
  if (HWND window = Control(exchange, id)) control.SubclassWindow(window);
}

void DDX_Text(CDataExchange* exchange, int id, std::u16string& value) {
  HWND window = Control(exchange, id);
  if (!window) return;
  if (exchange->m_bSaveAndValidate) {
    value.assign(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    // Cuts the buffer to the count really copied, as the length asked for beforehand may be too
    // large and includes the NUL.
    value.resize(static_cast<std::size_t>(GetWindowTextW(window, value.data(), static_cast<int>(value.size()))));
  } else {
    SetWindowTextW(window, value.c_str());
  }
}

void DDX_Check(CDataExchange* exchange, int id, int& value) {
  HWND window = Control(exchange, id);
  if (!window) return;
  if (exchange->m_bSaveAndValidate) value = static_cast<int>(SendMessageW(window, BM_GETCHECK, 0, 0));
  else SendMessageW(window, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}
