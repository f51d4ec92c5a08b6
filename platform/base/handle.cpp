/*
 * Provides the calls that apply to kernel handles of any kind: closing, duplicating and counting
 * them. A handle is an entry in the shared handle table that refers to a reference-counted object,
 * so several handles can lead to one object.
 */
#include "platform/base/handle.h"

#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/thread_object.h"
#include "platform/base/winerror.h"

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

BOOL GetProcessHandleCount(HANDLE process, DWORD* handleCount) {
  // Only the calling process can be asked about, through the value GetCurrentProcess returns.
  if (process != GetCurrentProcess() || handleCount == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *handleCount = static_cast<DWORD>(ombrix::kernel::OpenHandleCount());
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  // Drops this handle's reference only; duplicates and calls still running keep the object alive.
  if (!ombrix::kernel::RemoveHandle(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD,
                     BOOL, DWORD options) {
  if (sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess() || !target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The GetCurrentThread value means whichever thread uses it, so it is resolved to the caller's
  // own thread object; the duplicate then names that thread everywhere.
  std::shared_ptr<ombrix::kernel::KernelObject> object =
      source == GetCurrentThread() ? ombrix::kernel::ThreadObject::Current() : ombrix::kernel::FindHandle(source);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *target = ombrix::kernel::InsertHandle(std::move(object));
  // The new entry already exists, so the object stays owned while the source goes.
  if (options & DUPLICATE_CLOSE_SOURCE) ombrix::kernel::RemoveHandle(source);
  return TRUE;
}
