/*
 * Gives the user's private temporary folder in Windows form. Each GetTempPathW call creates the
 * folder if needed and checks it again, even when only the size is asked for.
 */
#include "platform/base/temp_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/drive_map.h"
#include "platform/base/errno_error.h"
#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace {

std::filesystem::path TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  const std::filesystem::path root = base && *base ? base : "/tmp";
  return root / ("ombrix-" + std::to_string(::geteuid()));
}

// The folder may lie in a shared place: it must be the user's own folder, not a link, and
// nobody else's to read or write.
bool MakePrivateFolder(const std::filesystem::path& folder) {
  // An existing folder is no error yet; the checks below decide whether it can be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    ombrix::kernel::FailFromErrno();
    return false;
  }
  struct stat status{};
  // lstat does not follow links, so a symbolic link fails the directory test even if it leads to a
  // folder.
  if (::lstat(folder.c_str(), &status) != 0) {
    ombrix::kernel::FailFromErrno();
    return false;
  }
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // The user's own folder with another mode, such as 0755, is corrected rather than refused.
  if ((status.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    ombrix::kernel::FailFromErrno();
    return false;
  }
  return true;
}

}  // namespace

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  const std::filesystem::path folder = TempFolder();
  if (!MakePrivateFolder(folder)) return 0;
  std::u16string path = ombrix::WindowsPathFromHostPath(folder);
  if (!path.ends_with(u'\\')) path.push_back(u'\\');
  const auto length = static_cast<DWORD>(path.size());
  // The length leaves out the NUL, so a buffer of exactly that length is too small: a path of 19
  // units needs 20, and 20 is the answer.
  if (!buffer || bufferLength <= length) return length + 1;
  std::copy(path.begin(), path.end(), buffer);
  buffer[length] = u'\0';
  return length;
}
