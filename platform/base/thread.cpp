/*
 * Runs the thread API on detached std::threads, each with a shared ThreadObject that holds its id,
 * suspend count and exit code. CreateThread starts the thread and waits until Run has published
 * the id before it makes a handle. Run then waits for the suspend count to reach 0, calls the
 * start routine and passes its result to Finish. The object's state lock guards these exchanges,
 * and a thread-local reference lets a thread find its own object.
 */
#include "platform/base/thread.h"

#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/base/handle.h"
#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/thread_object.h"
#include "platform/base/winerror.h"

namespace ombrix::kernel {

namespace {

// Signals a thread's object when the thread ends; threads started by CreateThread finish
// their object themselves first, with their exit code.
struct CurrentThreadObject {
  std::shared_ptr<ThreadObject> object;
  ~CurrentThreadObject() {
    if (object) object->Finish(0);
  }
};

thread_local CurrentThreadObject t_current;

}  // namespace

std::shared_ptr<ThreadObject> ThreadObject::Current() {
  if (!t_current.object) {
    auto object = std::make_shared<ThreadObject>();
    // Needs no lock: no other thread can reach the object yet.
    object->m_id = GetCurrentThreadId();
    t_current.object = std::move(object);
  }
  return t_current.object;
}

bool ThreadObject::IsSignalled() const { return m_finished; }

DWORD ThreadObject::Id() const {
  std::lock_guard lock(StateLock());
  return m_id;
}

DWORD ThreadObject::ExitCode() const {
  std::lock_guard lock(StateLock());
  return m_finished ? m_exitCode : STILL_ACTIVE;
}

// Answers the count before the call. A count of 1 drops to 0 and releases the thread; a count
// already at 0 stays there.
DWORD ThreadObject::Resume() {
  std::lock_guard lock(StateLock());
  const DWORD previous = m_suspendCount;
  if (m_suspendCount > 0 && --m_suspendCount == 0) m_changed.notify_all();
  return previous;
}

void ThreadObject::Run(LPTHREAD_START_ROUTINE start, LPVOID parameter, const std::shared_ptr<ThreadObject>& self) {
  // Comes before the start routine, so that Current() called inside it finds this object and does
  // not make a second one.
  t_current.object = self;
  {
    std::unique_lock lock(StateLock());
    m_id = GetCurrentThreadId();
    // Wakes the creator in WaitForStart. This happens before the wait for resumption, as a
    // suspended thread would otherwise hold up CreateThread.
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_suspendCount == 0; });
  }
  // Called after the lock's scope ends, so that Id, ExitCode and Resume stay usable while the
  // routine runs.
  Finish(start(parameter));
}

DWORD ThreadObject::WaitForStart() {
  std::unique_lock lock(StateLock());
  m_changed.wait(lock, [&] { return m_id != 0; });
  return m_id;
}

void ThreadObject::Finish(DWORD exitCode) {
  UpdateState([&] {
    // The first exit code stands: the thread-local destructor calls Finish(0) later, after Run has
    // stored the real one.
    if (m_finished) return;
    m_finished = true;
    m_exitCode = exitCode;
  });
}

}  // namespace ombrix::kernel

namespace {

using ombrix::kernel::ThreadObject;

std::shared_ptr<ThreadObject> FindThread(HANDLE handle) {
  // The calling thread's pseudo-handle is tested first, as it is answered without the handle
  // table.
  if (handle == GetCurrentThread()) return ThreadObject::Current();
  auto thread = ombrix::kernel::FindHandleAs<ThreadObject>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

std::atomic<unsigned long long> g_startedThreads{0};

}  // namespace

unsigned long long ombrix::StartedThreadCount() { return g_startedThreads.load(); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>((creationFlags & CREATE_SUSPENDED) ? 1 : 0);
  try {
    // The lambda keeps its own reference, so the object lives on if the handle is closed while the
    // thread runs.
    std::thread([thread, start, parameter] { thread->Run(start, parameter, thread); }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Counts suspended threads too, but not a failed start.
  g_startedThreads.fetch_add(1);
  const DWORD id = thread->WaitForStart();
  if (threadId) *threadId = id;
  return ombrix::kernel::InsertHandle(std::move(thread));
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = FindThread(handle);
  return thread ? thread->Resume() : static_cast<DWORD>(-1);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = FindThread(handle);
  if (!thread) return FALSE;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *exitCode = thread->ExitCode();
  return TRUE;
}

DWORD GetThreadId(HANDLE handle) {
  auto thread = FindThread(handle);
  return thread ? thread->Id() : 0;
}
