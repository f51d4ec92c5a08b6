// The calling thread's last error code, as set by failing platform calls.
#pragma once

#include "platform/base/types.h"

DWORD GetLastError();
void SetLastError(DWORD code);

namespace ombrix::kernel {

// Sets the calling thread's last error and answers the given failure value, for the return
// statements of failing API calls.
template <class T>
T FailWith(DWORD error, T result) {
  SetLastError(error);
  return result;
}

}  // namespace ombrix::kernel
