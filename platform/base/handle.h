// Closing and duplicating kernel handles (events, threads, files).
#pragma once

#include "platform/base/types.h"

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;

// Pseudo handles of the calling process and thread; they need no closing.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();

// Fails with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE object);
// The number of handles open in the process (only the current process is known).
BOOL GetProcessHandleCount(HANDLE process, DWORD* handleCount);
// Only within the current process; the copy names the same object.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);
