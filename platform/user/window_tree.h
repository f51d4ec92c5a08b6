// The window tree: parents, owners, siblings in z-order (the first child is the top one; new
// children go to the bottom, so creation order is tab order), searching and enumeration.
// Top-level windows are children of the desktop window; message-only windows are children of
// HWND_MESSAGE.
#pragma once

#include "platform/base/types.h"

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;

constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

HWND GetDesktopWindow();
// The parent of a child window, the owner of a top-level window.
HWND GetParent(HWND hWnd);
// Answers the previous parent; nullptr as the new parent means the desktop.
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetAncestor(HWND hwnd, UINT gaFlags);
BOOL IsChild(HWND hWndParent, HWND hWnd);
// Every descendant, depth first in z-order; windows destroyed during the walk are skipped.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
// The top-level windows created by the thread.
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// Top-level windows; a null class or title matches any.
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// Direct children of hWndParent (top-level windows for nullptr, message-only windows for
// HWND_MESSAGE) after hWndChildAfter.
HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
