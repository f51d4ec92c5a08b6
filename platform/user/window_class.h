// Window classes: registration of a window procedure, class styles and extra bytes under a
// name. Names compare without case. A class belongs to the module that registered it; the
// platform's own classes ("#32770", "Static", "Button", ...) serve every module.
#pragma once

#include "platform/base/types.h"
#include "platform/user/messages.h"

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

struct WNDCLASSEXW {
  UINT cbSize = sizeof(WNDCLASSEXW);
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCWSTR lpszMenuName = nullptr;
  LPCWSTR lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};

// Class names may also be given as MAKEINTATOM(atom) of a registered class.
inline LPCWSTR MAKEINTATOM(ATOM atom) { return MAKEINTRESOURCEW(atom); }

// Answers the class atom, or 0 (ERROR_CLASS_ALREADY_EXISTS, ERROR_INVALID_PARAMETER).
ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
// Copies the class name (truncated to nMaxCount - 1) and answers its length.
int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);

namespace ombrix::user {

// Registers a class of the platform itself, visible to every module. Platform control files
// call it from a namespace-scope initializer; a second registration of a name replaces the
// first, so that a fuller implementation can take over a minimal one.
void RegisterSystemClass(const WNDCLASSEXW& windowClass);

}  // namespace ombrix::user
