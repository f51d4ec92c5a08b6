/*
 * Implements the Win32 calls that work on names instead of handles. Each one turns its name into a
 * host path through HostPath, makes the matching POSIX call, and translates a failure into a last
 * error. Deletion also consults the share claims made by open files.
 */
#include "platform/base/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/base/drive_map.h"
#include "platform/base/errno_error.h"
#include "platform/base/file.h"
#include "platform/base/last_error.h"
#include "platform/base/share_mode.h"
#include "platform/base/winerror.h"

namespace {

using ombrix::kernel::FailFromErrno;

// Either failure leaves its last error set, so callers just return their own failure value.
std::optional<std::filesystem::path> HostPath(LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  auto path = ombrix::HostPathFromWindowsPath(name);
  if (!path) SetLastError(ERROR_PATH_NOT_FOUND);
  return path;
}

// A name that is missing, told apart from a folder on its way that is missing.
BOOL FailMissing(const std::filesystem::path& path) {
  std::error_code error;
  SetLastError(std::filesystem::is_directory(path.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  return FALSE;
}

BOOL Fail(DWORD error) { return ombrix::kernel::FailWith(error, FALSE); }

}  // namespace

BOOL DeleteFileW(LPCWSTR fileName) {
  const auto path = HostPath(fileName);
  if (!path) return FALSE;
  struct stat status{};
  // lstat examines a link itself, matching unlink, which removes the link and not its target.
  if (::lstat(path->c_str(), &status) != 0) return errno == ENOENT ? FailMissing(*path) : FailFromErrno();
  if (S_ISDIR(status.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // The host would unlink a file that is still open, so the sharing rule has to be enforced before
  // the call.
  if (!ombrix::kernel::MayDelete({status.st_dev, status.st_ino})) return Fail(ERROR_SHARING_VIOLATION);
  // The name can vanish after the lstat, so ENOENT is handled a second time.
  if (::unlink(path->c_str()) != 0) return errno == ENOENT ? FailMissing(*path) : FailFromErrno();
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  const auto path = HostPath(pathName);
  if (!path) return FALSE;
  // For mkdir, ENOENT means a folder on the way is missing, never the new name itself.
  if (::mkdir(path->c_str(), 0700) != 0) return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : FailFromErrno();
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  const auto path = HostPath(pathName);
  if (!path) return FALSE;
  if (::rmdir(path->c_str()) != 0) return errno == ENOENT ? FailMissing(*path) : FailFromErrno();
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  const auto path = HostPath(fileName);
  if (!path) return INVALID_FILE_ATTRIBUTES;
  struct stat status{};
  // stat follows links, so a link reports its target's attributes and a dangling one counts as
  // missing.
  if (::stat(path->c_str(), &status) != 0) {
    if (errno == ENOENT)
      FailMissing(*path);
    else
      FailFromErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(status.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Only the owner's write bit counts: mode 0444 gives 0x21, mode 0644 gives 0x20.
  return FILE_ATTRIBUTE_ARCHIVE | ((status.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
}
