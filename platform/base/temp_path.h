// The temporary folder: "ombrix-<uid>" inside $TMPDIR (or /tmp), private to the user (mode
// 0700, owned by the user, no symbolic link); created on first request. Its Windows form
// lies on drive z: (or c: when $TMPDIR is inside drive c:), e.g. "z:\tmp\ombrix-1000\".
#pragma once

#include "platform/base/types.h"

// The length written without the NUL, ending in a backslash; when the buffer is too small,
// the size it needs with the NUL. 0 on failure (ERROR_ACCESS_DENIED when a folder of that
// name exists that is not the user's own private one).
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
