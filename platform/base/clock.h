// Sleeping, tick counts (milliseconds since boot) and the high-resolution performance counter.
#pragma once

#include "platform/base/types.h"

// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);
// Wraps around after 49.7 days, as documented.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Counts in units of QueryPerformanceFrequency per second; both always succeed.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
