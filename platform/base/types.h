// Fundamental types of the platform API: the integer widths, wide text and opaque handles
// that every caller of the platform sees. Values and widths follow the documented ABI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using WCHAR = char16_t;
using FLOAT = float;
using DOUBLE = double;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = std::int32_t;
using LCID = DWORD;
using ATOM = WORD;
using COLORREF = DWORD;

using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using PVOID = void*;
using LPBOOL = BOOL*;
using LPCCH = const CHAR*;
using LPCH = CHAR*;

// Calling-convention markers carry no meaning on this platform; they keep declarations familiar.
#define WINAPI
#define CALLBACK
#define APIENTRY

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr int MAX_PATH = 260;

// Handles are opaque: each is a distinct pointer type whose value the platform looks up in a
// table; a stale or foreign value is refused there and never dereferenced.
#define OMBRIX_DECLARE_HANDLE(name) \
  struct name##__ {};               \
  using name = name##__*
OMBRIX_DECLARE_HANDLE(HWND);
OMBRIX_DECLARE_HANDLE(HINSTANCE);
OMBRIX_DECLARE_HANDLE(HKEY);
OMBRIX_DECLARE_HANDLE(HHOOK);
OMBRIX_DECLARE_HANDLE(HMENU);
OMBRIX_DECLARE_HANDLE(HDC);
OMBRIX_DECLARE_HANDLE(HBITMAP);
OMBRIX_DECLARE_HANDLE(HBRUSH);
OMBRIX_DECLARE_HANDLE(HPEN);
OMBRIX_DECLARE_HANDLE(HFONT);
OMBRIX_DECLARE_HANDLE(HRGN);
OMBRIX_DECLARE_HANDLE(HICON);
OMBRIX_DECLARE_HANDLE(HCURSOR);
OMBRIX_DECLARE_HANDLE(HRSRC);
OMBRIX_DECLARE_HANDLE(HGLOBAL);
OMBRIX_DECLARE_HANDLE(HIMAGELIST);
OMBRIX_DECLARE_HANDLE(HTREEITEM);
OMBRIX_DECLARE_HANDLE(HINTERNET);
#undef OMBRIX_DECLARE_HANDLE
using HANDLE = void*;
// As in the strict declarations: any pen, brush, font or bitmap handle converts to it.
using HGDIOBJ = void*;
using HMODULE = HINSTANCE;
using HLOCAL = HGLOBAL;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
// The same point, as the OLE and shell interfaces spell it.
struct POINTL {
  LONG x = 0;
  LONG y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

// 100-nanosecond intervals since 1601-01-01 (UTC), split into two halves as the ABI has it.
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};
using LPFILETIME = FILETIME*;
using PFILETIME = FILETIME*;

struct SECURITY_ATTRIBUTES {
  DWORD nLength = sizeof(SECURITY_ATTRIBUTES);
  LPVOID lpSecurityDescriptor = nullptr;
  BOOL bInheritHandle = FALSE;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Resource names that are numbers travel as pointers whose value is below 0x10000.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id)); }
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }
