// Property sheets: a "#32770" window holding one page dialog at a time (made from each
// page's template, as a child), the page titles as tabs, and OK, Cancel and Apply buttons
// (ids IDOK, IDCANCEL, ID_APPLY_NOW; Help, IDHELP, with PSH_HASHELP). OK sends PSN_KILLACTIVE
// and then PSN_APPLY to each page made; a page that answers PSNRET_INVALID keeps the sheet
// open. The sheet ends on OK (result 1) or Cancel (result 0); a modeless sheet then answers
// no current page (PSM_GETCURRENTPAGEHWND gives nullptr).
#pragma once

#include "platform/base/types.h"
#include "platform/controls/notify.h"
#include "platform/user/dialog.h"

constexpr DWORD PSP_DEFAULT = 0x0;
constexpr DWORD PSP_DLGINDIRECT = 0x1;
constexpr DWORD PSP_USETITLE = 0x8;
constexpr DWORD PSP_HASHELP = 0x20;

constexpr DWORD PSH_DEFAULT = 0x0;
constexpr DWORD PSH_PROPTITLE = 0x1;
constexpr DWORD PSH_USEHICON = 0x2;
constexpr DWORD PSH_PROPSHEETPAGE = 0x8;
constexpr DWORD PSH_HASHELP = 0x200;
constexpr DWORD PSH_NOAPPLYNOW = 0x80;
constexpr DWORD PSH_USEPSTARTPAGE = 0x40;
constexpr DWORD PSH_MODELESS = 0x400;

constexpr int ID_APPLY_NOW = 0x3021;

// The header's callback gets this once the sheet and its buttons exist, before it is shown.
constexpr UINT PSCB_INITIALIZED = 1;

constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;

constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_APPLYNOW = 4;

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, PROPSHEETPAGEW*);

struct PROPSHEETPAGEW {
  DWORD dwSize = sizeof(PROPSHEETPAGEW);
  DWORD dwFlags = 0;
  HINSTANCE hInstance = nullptr;
  LPCWSTR pszTemplate = nullptr;       // or, with PSP_DLGINDIRECT, the template itself
  HICON hIcon = nullptr;
  LPCWSTR pszTitle = nullptr;
  DLGPROC pfnDlgProc = nullptr;
  LPARAM lParam = 0;
  LPFNPSPCALLBACKW pfnCallback = nullptr;
  UINT* pcRefParent = nullptr;
};
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;

struct PROPSHEETHEADERW {
  DWORD dwSize = sizeof(PROPSHEETHEADERW);
  DWORD dwFlags = 0;
  HWND hwndParent = nullptr;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  LPCWSTR pszCaption = nullptr;
  UINT nPages = 0;
  UINT nStartPage = 0;
  const PROPSHEETPAGEW* ppsp = nullptr;  // with PSH_PROPSHEETPAGE
  int (*pfnCallback)(HWND, UINT, LPARAM) = nullptr;
};
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam = 0;
};

// Modal: 1 after OK, 0 after Cancel, -1 on failure. Modeless: the sheet's window.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
