// Mouse cursors: the system's shared cursors (LoadCursorW with no module), the cursor shown
// for the calling thread (SetCursor/GetCursor) and the mouse position. The window manager
// sends WM_SETCURSOR (wParam the window under the mouse, LOWORD(lParam) the hit-test code,
// HIWORD(lParam) the mouse message) to the window under the mouse before each mouse message
// it hands out, unless a window holds the capture; DefWindowProcW asks the parent first and,
// when the parent does not answer TRUE, shows the class cursor of the window under the mouse.
#pragma once

#include "platform/base/types.h"

inline LPCWSTR MAKEINTCURSOR(WORD id) { return MAKEINTRESOURCEW(id); }
inline const LPCWSTR IDC_ARROW = MAKEINTCURSOR(32512);
inline const LPCWSTR IDC_IBEAM = MAKEINTCURSOR(32513);
inline const LPCWSTR IDC_WAIT = MAKEINTCURSOR(32514);
inline const LPCWSTR IDC_CROSS = MAKEINTCURSOR(32515);
inline const LPCWSTR IDC_UPARROW = MAKEINTCURSOR(32516);
inline const LPCWSTR IDC_SIZENWSE = MAKEINTCURSOR(32642);
inline const LPCWSTR IDC_SIZENESW = MAKEINTCURSOR(32643);
inline const LPCWSTR IDC_SIZEWE = MAKEINTCURSOR(32644);
inline const LPCWSTR IDC_SIZENS = MAKEINTCURSOR(32645);
inline const LPCWSTR IDC_SIZEALL = MAKEINTCURSOR(32646);
inline const LPCWSTR IDC_NO = MAKEINTCURSOR(32648);
inline const LPCWSTR IDC_HAND = MAKEINTCURSOR(32649);
inline const LPCWSTR IDC_APPSTARTING = MAKEINTCURSOR(32650);
inline const LPCWSTR IDC_HELP = MAKEINTCURSOR(32651);

// With a null module, the shared system cursor of that id: the same handle on every call and
// thread. Cursor resources of modules are not offered (ERROR_RESOURCE_NAME_NOT_FOUND).
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
// Shows the cursor (nullptr hides it) for the calling thread and answers the one shown before;
// a handle that is no cursor changes nothing (nullptr, ERROR_INVALID_CURSOR_HANDLE).
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// The mouse position in screen coordinates, as of the last mouse input.
BOOL GetCursorPos(LPPOINT lpPoint);
