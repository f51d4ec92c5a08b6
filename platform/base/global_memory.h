// Global memory blocks: the memory that handles carry between components (the clipboard's
// data). A GMEM_FIXED block's handle is its address; a GMEM_MOVEABLE block's handle is a
// value of its own, turned into the address by GlobalLock. Every handle is checked against
// the table of live blocks, so a freed or made-up handle is refused.
#pragma once

#include "platform/base/types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// nullptr (ERROR_NOT_ENOUGH_MEMORY, ERROR_INVALID_PARAMETER for unknown flags) on failure.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's address; each call on a moveable block counts one lock. nullptr for a bad handle.
LPVOID GlobalLock(HGLOBAL hMem);
// Nonzero while the block stays locked; 0 with ERROR_SUCCESS once unlocked, ERROR_NOT_LOCKED
// when it was not locked.
BOOL GlobalUnlock(HGLOBAL hMem);
// The size asked for at allocation; 0 for a bad handle.
SIZE_T GlobalSize(HGLOBAL hMem);
// nullptr on success; the handle itself when it is not a live block (ERROR_INVALID_HANDLE).
HGLOBAL GlobalFree(HGLOBAL hMem);
