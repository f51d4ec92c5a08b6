// The system's shared icons (LoadIconW with no module) and DrawIcon, which paints one 32 x 32
// at a place: the stop sign, the question mark, the exclamation mark and the information
// sign of message boxes, and the application's icon. Icons of modules are not loaded.
#pragma once

#include "platform/base/types.h"

inline const LPCWSTR IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline const LPCWSTR IDI_HAND = MAKEINTRESOURCEW(32513);
inline const LPCWSTR IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline const LPCWSTR IDI_EXCLAMATION = MAKEINTRESOURCEW(32515);
inline const LPCWSTR IDI_ASTERISK = MAKEINTRESOURCEW(32516);
inline const LPCWSTR IDI_ERROR = IDI_HAND;
inline const LPCWSTR IDI_WARNING = IDI_EXCLAMATION;
inline const LPCWSTR IDI_INFORMATION = IDI_ASTERISK;

constexpr int kSystemIconSize = 32;

// Shared handles (never destroyed); nullptr with ERROR_RESOURCE_NAME_NOT_FOUND otherwise.
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// Owns: nothing; the icons are shared and live as long as the process.
// Thread: any.
// Not implemented: icons of modules (ICON resources), DrawIconEx, sizes other than 32 x 32.
