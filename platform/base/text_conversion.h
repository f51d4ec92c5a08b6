// Conversions between single-byte or UTF-8 text and UTF-16. The ANSI code page (CP_ACP) is
// Windows-1252; every byte of it maps to one UTF-16 unit (0x81, 0x8D, 0x8F, 0x90 and 0x9D to
// the control codes of the same value). Text that 1252 cannot hold becomes the default
// character ('?' unless given); no "best fit" replacement is made.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_WINDOWS_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_COMPOSITECHECK = 0x200;
constexpr DWORD WC_DEFAULTCHAR = 0x40;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

UINT GetACP();

// byteCount -1: the text ends at its NUL, which is converted and counted too. wideCount 0:
// answers the size needed. Answers the number of units written, or 0 with GetLastError
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS, or
// ERROR_NO_UNICODE_TRANSLATION (invalid UTF-8 with MB_ERR_INVALID_CHARS; otherwise each
// invalid sequence becomes U+FFFD).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int byteCount, LPWSTR wide, int wideCount);
// The same contract the other way. defaultChar and usedDefaultChar must be null for CP_UTF8;
// unpaired surrogates become U+FFFD there, or fail with WC_ERR_INVALID_CHARS.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR text, int byteCount,
                        LPCCH defaultChar, LPBOOL usedDefaultChar);

// Whole-string forms for the platform and its callers, with the default replacements above.
namespace ombrix {
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);
}  // namespace ombrix
