// The dialog manager: dialogs made from DIALOGEX (and DIALOG) templates, modeless and modal,
// keyboard navigation (Tab order, the default button, Escape) and the dialog item helpers.
//
// Creation converts dialog units with the template font's average character size (the width
// of the 52 letters of the alphabet, halved per letter and rounded, and the font's height),
// creates each control by class name with WS_CHILD and its id, gives every control the font
// (WM_SETFONT), then sends WM_INITDIALOG (focus to the first tab stop when it answers TRUE)
// and shows the dialog when the template asks for WS_VISIBLE. A control that cannot be made
// fails the whole dialog unless DS_NOFAILCREATE.
#pragma once

#include "platform/base/types.h"
#include "platform/user/dialog.h"

#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

constexpr UINT DM_REPOSITION = WM_USER + 2;

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParam);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam);
// Disables the owner while the dialog runs its modal loop; -1 when the dialog cannot be made.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM initParam);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam);

// Handles the message when it is meant for the dialog or one of its controls: keyboard
// navigation itself, everything else translated and dispatched. TRUE when handled.
BOOL IsDialogMessageW(HWND dialog, LPMSG message);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int max);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

namespace ombrix::controls {

// The same creation for a template of known size (nullptr when it is malformed).
HWND CreateDialogFromTemplate(HINSTANCE instance, const void* dialogTemplate, std::size_t size, HWND parent,
                              DLGPROC procedure, LPARAM initParam, bool modal);
// Runs the modal loop of a dialog made with modal set: disables the owner, shows the dialog,
// dispatches through IsDialogMessageW until EndDialog, destroys it; -1 if it vanished.
INT_PTR RunModalDialog(HWND dialog, HWND owner);

}  // namespace ombrix::controls
