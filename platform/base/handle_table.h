// The process-wide table behind kernel HANDLE values. A value is never reused, so a closed
// (stale) or made-up (foreign) value is refused by lookup and never dereferenced.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/base/kernel_object.h"
#include "platform/base/types.h"

namespace ombrix::kernel {

// Enters the object under a new handle value; the table keeps it alive until that handle closes.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null when the handle is not open.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
// Closes one handle; false when it was not open.
bool RemoveHandle(HANDLE handle);
std::size_t OpenHandleCount();

template <class T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

}  // namespace ombrix::kernel
