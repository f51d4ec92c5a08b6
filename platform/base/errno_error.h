// The system error code that stands for a host errno value.
#pragma once

#include "platform/base/types.h"

namespace ombrix::kernel {

DWORD ErrorFromErrno(int error);
// Sets the calling thread's last error from errno and answers FALSE, for failing API calls.
BOOL FailFromErrno();

}  // namespace ombrix::kernel
