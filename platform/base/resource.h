// Resources of modules (NULL: the executable), from the resource directories that the
// resource compiler builds into them and from built-in modules. A resource stays valid while
// its module is loaded. Types and names are numbers (MAKEINTRESOURCEW, or "#123") or names
// compared without case. Without a language, the neutral one is preferred, then U.S. English,
// then the first one present.
#pragma once

#include "platform/base/types.h"

inline const LPCWSTR RT_CURSOR = MAKEINTRESOURCEW(1);
inline const LPCWSTR RT_BITMAP = MAKEINTRESOURCEW(2);
inline const LPCWSTR RT_ICON = MAKEINTRESOURCEW(3);
inline const LPCWSTR RT_MENU = MAKEINTRESOURCEW(4);
inline const LPCWSTR RT_DIALOG = MAKEINTRESOURCEW(5);
inline const LPCWSTR RT_STRING = MAKEINTRESOURCEW(6);
inline const LPCWSTR RT_ACCELERATOR = MAKEINTRESOURCEW(9);
inline const LPCWSTR RT_RCDATA = MAKEINTRESOURCEW(10);
inline const LPCWSTR RT_GROUP_ICON = MAKEINTRESOURCEW(14);
inline const LPCWSTR RT_VERSION = MAKEINTRESOURCEW(16);
inline const LPCWSTR RT_HTML = MAKEINTRESOURCEW(23);
inline const LPCWSTR RT_MANIFEST = MAKEINTRESOURCEW(24);

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_ENGLISH_US = 0x01;
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }

using ENUMRESNAMEPROCW = BOOL (*)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR parameter);

// ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_RESOURCE_LANG_NOT_FOUND,
// ERROR_RESOURCE_DATA_NOT_FOUND (a module without resources) or ERROR_INVALID_HANDLE.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The answer is the resource's read-only data; LockResource gives its address.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Resources need no freeing; answers FALSE as documented.
BOOL FreeResource(HGLOBAL data);
// Copies string id (NUL-terminated, cut to bufferMax - 1 units) and answers its length; 0
// when there is no such string. bufferMax 0: *(LPWSTR*)buffer receives the read-only,
// not NUL-terminated text and the answer is its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
// Calls back once per name of that type (numbers as MAKEINTRESOURCEW) until it answers FALSE.
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR parameter);
