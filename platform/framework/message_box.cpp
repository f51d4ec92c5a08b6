/*
 * Shows a message box with the application's name as title, or an empty title when no application
 * is attached, and picks an icon from the buttons.
 */
#include "platform/framework/message_box.h"

#include "platform/framework/win_app.h"
#include "platform/user/focus.h"

UINT AfxMessageBoxStyle(UINT type) {
  // An icon the caller chose is kept. Otherwise MB_YESNO (0x04) becomes 0x24 with the question
  // mark, and bits such as the default button pass through.
  if (type & MB_ICONMASK) return type;
  switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL: return type | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL: return type | MB_ICONQUESTION;
    case MB_ABORTRETRYIGNORE:
    case MB_RETRYCANCEL: return type | MB_ICONSTOP;
    default: return type;
  }
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  return MessageBoxW(GetActiveWindow(), text, app ? app->m_pszAppName : u"", AfxMessageBoxStyle(type));
}
