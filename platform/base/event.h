// Event objects: manual-reset events stay signalled until reset; auto-reset events release
// one waiter and reset themselves.
#pragma once

#include "platform/base/types.h"

// Unnamed events only: a name fails with ERROR_NOT_SUPPORTED (there is no cross-process object).
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
