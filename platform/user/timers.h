// Timers: WM_TIMER is generated on the thread that set the timer when the queue holds nothing
// but paint requests; a timer never queues more than one WM_TIMER at a time. With a
// TIMERPROC, DispatchMessageW calls it instead of the window procedure.
#pragma once

#include "platform/base/types.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;

// For a window, answers nIDEvent (the timer replaces one with the same id); without a window,
// answers a new id. The window must belong to the calling thread.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
