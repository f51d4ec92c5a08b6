// Keyboard focus, activation and mouse capture, each kept per thread. SetFocus calls the
// thread's WH_CBT hooks with HCBT_SETFOCUS (wParam the window gaining the focus, lParam the one
// losing it) before anything moves; a non-zero answer keeps the focus where it is. Then the
// top-level window is activated if needed, WM_KILLFOCUS goes to the old window and
// WM_SETFOCUS to the new one.
#pragma once

#include "platform/base/types.h"

// Answers the previous focus window, or nullptr when refused or on a window of another thread.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// Calls HCBT_ACTIVATE hooks; sends WM_ACTIVATE(WA_INACTIVE) to the old window and
// WM_ACTIVATE(WA_ACTIVE) to the new one.
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
// Mouse input of the thread goes to the capture window; WM_CAPTURECHANGED tells the loser.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
