// Threads and the ids of the calling thread and process. Thread ids are the kernel's (gettid),
// process ids getpid. A thread handle is signalled when its thread has ended.
#pragma once

#include "platform/base/types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD STILL_ACTIVE = 259;

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// Starts start(parameter) on a new thread (held until ResumeThread with CREATE_SUSPENDED);
// its id goes to *threadId when given. The thread's return value becomes its exit code.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// The previous suspend count, or (DWORD)-1 on failure.
DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs. Accepts GetCurrentThread().
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// The id of the thread behind a handle, 0 on failure. Accepts GetCurrentThread().
DWORD GetThreadId(HANDLE thread);

namespace ombrix {
// How many threads CreateThread has started in this process, so that a host can tell whether
// a call (an add-on's start-up, say) started any.
unsigned long long StartedThreadCount();
}  // namespace ombrix
