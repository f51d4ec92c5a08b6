// Window hooks. WH_CBT hooks are called on the thread they are bound to (every thread for
// thread id 0), newest first; each passes the call on with CallNextHookEx.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window.h"

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

constexpr int WH_CBT = 5;

constexpr int HC_ACTION = 0;
constexpr int HCBT_MOVESIZE = 0;
constexpr int HCBT_MINMAX = 1;
constexpr int HCBT_QS = 2;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;
constexpr int HCBT_ACTIVATE = 5;
constexpr int HCBT_CLICKSKIPPED = 6;
constexpr int HCBT_KEYSKIPPED = 7;
constexpr int HCBT_SYSCOMMAND = 8;
constexpr int HCBT_SETFOCUS = 9;

// lParam of HCBT_CREATEWND (wParam is the new window).
struct CBT_CREATEWNDW {
  CREATESTRUCTW* lpcs = nullptr;
  HWND hwndInsertAfter = nullptr;
};
// lParam of HCBT_ACTIVATE (wParam is the window being activated).
struct CBTACTIVATESTRUCT {
  BOOL fMouse = FALSE;
  HWND hWndActive = nullptr;
};

// Only WH_CBT is offered (ERROR_INVALID_HOOK_FILTER otherwise); a thread id other than 0 must
// name a thread with a message queue (ERROR_INVALID_PARAMETER).
HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
// Fails with ERROR_INVALID_HOOK_HANDLE for an unknown or removed hook.
BOOL UnhookWindowsHookEx(HHOOK hhk);
// Calls the hook after hhk in the current thread's chain; 0 at the end of the chain or for
// an unknown hook.
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
