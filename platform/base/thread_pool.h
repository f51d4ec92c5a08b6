// The process's pool of worker threads: work items run on a thread that is already there,
// which costs a wake-up instead of a thread's start (a new thread waits for its first turn on
// a busy machine).
#pragma once

#include "platform/base/thread.h"

constexpr ULONG WT_EXECUTEDEFAULT = 0x00000000;
constexpr ULONG WT_EXECUTELONGFUNCTION = 0x00000010;

// Runs function(context) on an idle pool thread, or on a new one when every pool thread is
// busy, so that an item that waits never holds up another (every item may be long). A pool
// thread left idle for a while ends. FALSE with ERROR_NOT_ENOUGH_MEMORY when no thread runs it.
BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE function, PVOID context, ULONG flags);
