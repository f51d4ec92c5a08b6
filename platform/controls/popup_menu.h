// Pop-up menus shown as a real menu window (class "#32768") that a user or an operator
// chooses from: TrackPopupMenu runs a modal loop until an enabled command item is clicked
// (or Enter is pressed on the highlighted one) or the menu is dismissed (Escape, a click
// outside it, EndMenu). The owner gets WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP
// and, without TPM_RETURNCMD, WM_COMMAND with the chosen id.
#pragma once

#include "platform/base/types.h"

inline const LPCWSTR kPopupMenuClass = u"#32768";

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr UINT MN_GETHMENU = 0x01E1;

struct TPMPARAMS {
  UINT cbSize = sizeof(TPMPARAMS);
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// With TPM_RETURNCMD: the chosen id, 0 when dismissed; otherwise TRUE when a command was
// chosen (and sent), FALSE when dismissed.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// Dismisses the menu that the calling thread's TrackPopupMenu shows.
BOOL EndMenu();

namespace ombrix::controls {

// Automation: chooses the item with this command in a shown menu window, as a click on it
// would; FALSE when there is no such enabled item. Works from any thread.
BOOL ChooseMenuItem(HWND menuWindow, UINT command);
// The item rectangles of a shown menu window, in its client coordinates, by position.
BOOL GetMenuWindowItemRect(HWND menuWindow, int position, LPRECT rect);

}  // namespace ombrix::controls
