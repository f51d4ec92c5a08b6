// Showing, hiding, moving and sizing windows, and coordinates. A child's rectangle is kept in
// its parent's client coordinates, a top-level window's in screen coordinates. Changes send
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, whose default handling sends WM_SIZE and
// WM_MOVE when the size or the position changed; showing or hiding first sends WM_SHOWWINDOW.
#pragma once

#include "platform/base/types.h"

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<LONG_PTR>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2));

struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};
using LPWINDOWPOS = WINDOWPOS*;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// The width of a vertical scroll bar and the height of its arrow buttons.
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYVSCROLL = 20;
// The height of a horizontal scroll bar and the width of its arrow buttons.
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXHSCROLL = 21;
// The rectangle around a first click within which a second one is a double click.
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

// Answers whether the window was visible before. Hiding a child window that holds the focus (or
// whose descendant does) moves the focus to its parent.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// TRUE when the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL BringWindowToTop(HWND hWnd);
// In screen coordinates.
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
// Always at 0, 0.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
// nullptr stands for the screen. Answers the horizontal offset in the low word and the
// vertical one in the high word.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
// The deepest visible, enabled window at a screen point.
HWND WindowFromPoint(POINT Point);
// The direct child at a point of the parent's client area (hidden and disabled ones too), the
// parent itself when no child is there, nullptr outside the parent.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
int GetSystemMetrics(int nIndex);
