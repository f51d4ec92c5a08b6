/*
 * Translates host errno values into Win32 error codes, and lets a failing call record the code and
 * return FALSE in one step. Several errno values share a code, so the mapping cannot be reversed.
 */
#include "platform/base/errno_error.h"

#include <cerrno>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace ombrix::kernel {

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    // Callers that can tell a missing folder from a missing file test for ENOENT themselves first.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:  // a symbolic link where none may be followed
    case EBADF:  // a handle used for an access it was not opened with
      return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_BUSY;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_GEN_FAILURE;
  }
}

BOOL FailFromErrno() {
  // errno must still hold the failed call's value, so call this before anything that may change
  // it.
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

}  // namespace ombrix::kernel
