// Waiting for events and threads, with time-outs in milliseconds (INFINITE for none).
#pragma once

#include "platform/base/types.h"
#include "platform/base/winerror.h"

constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT, or WAIT_FAILED (GetLastError says why:
// ERROR_INVALID_HANDLE for a handle that is not open or cannot be waited for).
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// WAIT_OBJECT_0 + index of the lowest signalled object (waitAll FALSE) or WAIT_OBJECT_0 once
// all are signalled together (waitAll TRUE); WAIT_TIMEOUT; WAIT_FAILED with
// ERROR_INVALID_PARAMETER for 0 or more than MAXIMUM_WAIT_OBJECTS handles or, when waiting
// for all, the same object twice.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);
