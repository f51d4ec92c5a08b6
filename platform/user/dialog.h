// The dialog window class "#32770": its window procedure DefDlgProcW, which calls the dialog
// procedure kept at DWLP_DLGPROC, EndDialog, and the modal loop that dialog boxes and message
// boxes run. Dialog templates are built on top of this by the dialog manager.
#pragma once

#include "platform/base/types.h"
#include "platform/user/messages.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Extra window bytes of "#32770".
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
constexpr int DLGWINDOWEXTRA = 30;

constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_FIXEDSYS = 0x08;
constexpr DWORD DS_NOFAILCREATE = 0x10;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

inline const LPCWSTR WC_DIALOG = u"#32770";

// Handled by the dialog procedure when it answers TRUE (the result is then DWLP_MSGRESULT, or
// the answer itself for WM_INITDIALOG and WM_CTLCOLOR*). Otherwise: WM_CLOSE becomes
// WM_COMMAND IDCANCEL, activation focuses the default push button (else the first enabled
// WS_TABSTOP control), DM_GETDEFID answers the BS_DEFPUSHBUTTON child; the rest goes to
// DefWindowProcW.
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// Marks the dialog as ended with the result; the modal loop returns it.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

namespace ombrix::user {

// Dispatches the thread's messages (through IsDialogMessageW for the dialog's keyboard
// navigation) until EndDialog ends `dialog` or the dialog is destroyed. With `show`, the
// dialog is shown once the loop has to wait, so a dialog ended at once is never visible.
// A WM_QUIT ends the loop too and is posted again for the enclosing loop; then, or when the
// dialog is destroyed first, `ended` is false.
struct ModalResult {
  bool ended = false;
  INT_PTR result = 0;
};
ModalResult RunModalLoop(HWND dialog, bool show = false);

}  // namespace ombrix::user
