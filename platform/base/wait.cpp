/*
 * Turns handles into waitable objects and hands them to WaitForObjects; argument checks, last
 * error and return codes are settled here, the blocking itself happens there. A single wait is an
 * array wait of one. The shared pointers gathered on the way keep the objects alive until the wait
 * ends, even if a handle is closed meanwhile.
 */
#include "platform/base/wait.h"

#include <algorithm>
#include <vector>

#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/waitable_object.h"

namespace {

using ombrix::kernel::WaitableObject;

// Takes the list by value, so sorting leaves the caller's order alone; equal pointers then lie
// side by side. It compares objects, not handle values.
bool HasDuplicates(std::vector<std::shared_ptr<WaitableObject>> objects) {
  std::sort(objects.begin(), objects.end());
  return std::adjacent_find(objects.begin(), objects.end()) != objects.end();
}

}  // namespace

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) { return WaitForMultipleObjects(1, &object, FALSE, milliseconds); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<WaitableObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = ombrix::kernel::FindHandleAs<WaitableObject>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  if (waitAll && HasDuplicates(objects)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto done = ombrix::kernel::WaitForObjects(objects, waitAll != FALSE, milliseconds);
  // With waitAll FALSE and the third object signalled, *done is 2 and the answer is WAIT_OBJECT_0
  // + 2.
  return done ? WAIT_OBJECT_0 + static_cast<DWORD>(*done) : WAIT_TIMEOUT;
}
