// The calling thread's last error code, as set by failing platform calls.
#pragma once

#include "platform/base/types.h"

DWORD GetLastError();
void SetLastError(DWORD code);
