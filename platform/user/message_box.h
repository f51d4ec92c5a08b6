// MessageBoxW: a modal "#32770" dialog holding the text in a "Static" control with id 0xFFFF
// and one push button per answer (ids IDOK, IDCANCEL, IDYES, IDNO, ...). The owner (the
// top-level window of hWnd) is disabled while the box runs its modal loop, which keeps the
// thread's other windows working. The box ends when one of its buttons is clicked (by a user
// or through automation) or it is closed: WM_CLOSE answers IDCANCEL when the box has a Cancel
// button, IDOK for a box with OK alone, and is ignored otherwise.
#pragma once

#include "platform/base/types.h"
#include "platform/user/dialog.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// The id of the box's text control, and of its icon control (present with an MB_ICON* style,
// showing the system icon of that style: IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK).
constexpr int IDC_MESSAGEBOX_TEXT = 0xFFFF;
constexpr int IDC_MESSAGEBOX_ICON = 0x0014;

// Answers the id of the chosen button, or 0 when the loop ended without an answer (WM_QUIT).
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
