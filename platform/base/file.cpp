/*
 * Implements Win32 file calls on top of POSIX descriptors. CreateFileW turns the path, access and
 * disposition into an open, claims the share mode, and stores a File in the handle table. The
 * other calls find that File by handle and work on its descriptor, whose host file position serves
 * as the Win32 file pointer. Failures are reported through the last error.
 */
#include "platform/base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/base/drive_map.h"
#include "platform/base/errno_error.h"
#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/share_mode.h"
#include "platform/base/unique_fd.h"
#include "platform/base/winerror.h"

namespace {

using ombrix::kernel::FailFromErrno;
using ombrix::kernel::ShareClaim;
using ombrix::kernel::UniqueFd;

// Ties a descriptor to its share claim, so that both last as long as the object. Each call holds a
// shared_ptr while it works, so closing the handle on another thread does not destroy the File
// under a running read or write.
class File : public ombrix::kernel::KernelObject {
 public:
  File(UniqueFd fd, ShareClaim claim) : m_fd(std::move(fd)), m_claim(std::move(claim)) {}
  int fd() const { return m_fd.get(); }

 private:
  UniqueFd m_fd;
  ShareClaim m_claim;
};

BOOL Fail(DWORD error) { return ombrix::kernel::FailWith(error, FALSE); }

HANDLE FailOpen(DWORD error) { return ombrix::kernel::FailWith(error, INVALID_HANDLE_VALUE); }

// Sets the last error itself, so callers only return their failure value.
std::shared_ptr<File> FindFile(HANDLE handle) {
  auto file = ombrix::kernel::FindHandleAs<File>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

struct Access {
  bool read;
  bool write;
  bool append;
  bool remove;
};

// Generic and specific rights count alike: GENERIC_READ and FILE_READ_DATA both set read. Rights
// not listed here are ignored.
Access AccessOf(DWORD desired) {
  return {(desired & (GENERIC_READ | FILE_READ_DATA)) != 0, (desired & (GENERIC_WRITE | FILE_WRITE_DATA)) != 0,
          (desired & FILE_APPEND_DATA) != 0, (desired & DELETE) != 0};
}

// The access as share bits, for the share-mode check.
DWORD ShareBitsOf(const Access& access) {
  // Appending counts as writing, so an open that does not share writing conflicts with an appender
  // too.
  return (access.read ? FILE_SHARE_READ : 0) | (access.write || access.append ? FILE_SHARE_WRITE : 0) |
         (access.remove ? FILE_SHARE_DELETE : 0);
}

int OpenFlagsOf(const Access& access, DWORD disposition) {
  int flags = O_CLOEXEC;
  const bool writes = access.write || access.append;
  // Reading plus appending gives O_RDWR; an open that asks for neither reading nor writing, such
  // as DELETE alone, still needs a host mode and gets O_RDONLY.
  flags |= access.read && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  // Under O_APPEND the host ignores the file position when writing, so a handle with full write
  // access must not get the flag or its seeks would have no effect on writes.
  if (access.append && !access.write) flags |= O_APPEND;
  // Whatever may be created or changed is never reached through a link.
  if (writes || disposition != OPEN_EXISTING) flags |= O_NOFOLLOW;
  return flags;
}

// A missing file in an existing folder, or a missing folder.
DWORD MissingError(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// existed is filled in by the branch taken, even when the open failed, so it means something only
// once fd is valid.
struct Opened {
  UniqueFd fd;
  bool existed = false;
};

// Opens or creates the file as the disposition asks; sets errno on failure.
Opened OpenHost(const std::filesystem::path& path, int flags, DWORD disposition) {
  constexpr mode_t kNewFileMode = 0600;
  // O_EXCL makes the host check and create in one step, so of two racing callers only one
  // succeeds.
  if (disposition == CREATE_NEW) return {UniqueFd(::open(path.c_str(), flags | O_CREAT | O_EXCL, kNewFileMode))};
  if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) return {UniqueFd(::open(path.c_str(), flags)), true};
  // Create it, or open the one that exists; retried when it vanishes in between.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Trying the exclusive create first reveals whether the file was new; O_CREAT alone would
    // succeed either way, and CreateFileW has to report the difference.
    UniqueFd created(::open(path.c_str(), flags | O_CREAT | O_EXCL, kNewFileMode));
    if (created || errno != EEXIST) return {std::move(created)};
    UniqueFd existing(::open(path.c_str(), flags));
    if (existing || errno != ENOENT) return {std::move(existing), true};
  }
  return {};
}

}  // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD, HANDLE) {
  // The dispositions run from 1 to 5 without gaps, so a range test covers them.
  if (!fileName || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return FailOpen(ERROR_INVALID_PARAMETER);
  const Access access = AccessOf(desiredAccess);
  // FILE_APPEND_DATA alone is not enough to truncate.
  if (disposition == TRUNCATE_EXISTING && !access.write) return FailOpen(ERROR_INVALID_PARAMETER);
  const auto path = ombrix::HostPathFromWindowsPath(fileName);
  if (!path) return FailOpen(ERROR_PATH_NOT_FOUND);

  Opened opened = OpenHost(*path, OpenFlagsOf(access, disposition), disposition);
  if (!opened.fd) {
    // These two cases come before the general mapping: ENOENT needs a look at the parent folder,
    // and EEXIST would otherwise become ERROR_ALREADY_EXISTS.
    if (errno == ENOENT) return FailOpen(MissingError(*path));
    if (errno == EEXIST) return FailOpen(ERROR_FILE_EXISTS);
    FailFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  struct stat status{};
  // Asks the open descriptor, not the path, so the identity belongs to the file actually opened
  // even if the name has since been moved.
  if (::fstat(opened.fd.get(), &status) != 0) {
    FailFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  // The host lets a folder be opened for reading, so it has to be refused here.
  if (S_ISDIR(status.st_mode)) return FailOpen(ERROR_ACCESS_DENIED);

  // The claim is keyed by device and inode, so different spellings of a path, or hard links, meet
  // in the same entry.
  ShareClaim claim = ShareClaim::Try({status.st_dev, status.st_ino}, ShareBitsOf(access),
                                     shareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
  if (!claim) return FailOpen(ERROR_SHARING_VIOLATION);
  // Truncation waits until the claim has succeeded. With O_TRUNC in the open, a request refused
  // for sharing would already have emptied the file.
  const bool truncate = disposition == TRUNCATE_EXISTING || (disposition == CREATE_ALWAYS && opened.existed);
  if (truncate && ::ftruncate(opened.fd.get(), 0) != 0) {
    FailFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  // existed is also true for OPEN_EXISTING and TRUNCATE_EXISTING, which do not report it, hence
  // the test of the disposition.
  const bool reportExisting = opened.existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  HANDLE handle = ombrix::kernel::InsertHandle(std::make_shared<File>(std::move(opened.fd), std::move(claim)));
  // Set last, so that no earlier step can overwrite the code the caller checks.
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
  auto file = FindFile(handle);
  if (!file) return FALSE;
  if (overlapped || (!buffer && count > 0)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD total = 0;
  // The host may return less than asked: for a count of 100, reads of 60 and 40 bytes fill the
  // buffer. Only the end of the file or an error stops the loop early.
  while (total < count) {
    const ssize_t got = ::read(file->fd(), static_cast<char*>(buffer) + total, count - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailFromErrno();
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (read) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
  auto file = FindFile(handle);
  if (!file) return FALSE;
  if (overlapped || (!buffer && count > 0)) return Fail(ERROR_INVALID_PARAMETER);
  if (written) *written = 0;
  DWORD total = 0;
  // One write() per call: an appending handle adds the whole buffer at the end at once. The
  // loop only continues after a short write (a full disk or a signal).
  while (total < count) {
    const ssize_t put = ::write(file->fd(), static_cast<const char*>(buffer) + total, count - total);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return FailFromErrno();
    total += static_cast<DWORD>(put);
    // Updated after each piece, so a failure midway still tells the caller how much was written.
    if (written) *written = total;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = FindFile(handle);
  if (!file) return FALSE;
  return ::fdatasync(file->fd()) == 0 ? TRUE : FailFromErrno();
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod) {
  auto file = FindFile(handle);
  if (!file) return FALSE;
  if (moveMethod > FILE_END) return Fail(ERROR_INVALID_PARAMETER);
  const int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(file->fd(), distance.QuadPart, whence);
  // lseek answers EINVAL for a target before the start of the file; the method was checked above,
  // so that is the meaning left.
  if (position < 0) return errno == EINVAL ? Fail(ERROR_NEGATIVE_SEEK) : FailFromErrno();
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  LARGE_INTEGER move{};
  // The low half goes through DWORD so that its sign does not spill into the high half: high -1
  // with low -10 joins to 0xFFFFFFFFFFFFFFF6, which is -10. Without a high half, distance is
  // sign-extended and -10 still moves back.
  move.QuadPart = distanceHigh ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                       static_cast<DWORD>(distance))
                               : distance;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle, move, &position, moveMethod)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = position.u.HighPart;
  // Callers tell a failure from a position whose low part is all ones by the last error.
  SetLastError(ERROR_SUCCESS);
  return position.u.LowPart;
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = FindFile(handle);
  if (!file) return FALSE;
  // Seeking by 0 from the current place reads the position without moving it. When it lies past
  // the end, ftruncate fills the gap with zeros.
  const off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->fd(), position) != 0) return FailFromErrno();
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
  auto file = FindFile(handle);
  if (!file) return FALSE;
  if (!size) return Fail(ERROR_INVALID_PARAMETER);
  struct stat status{};
  if (::fstat(file->fd(), &status) != 0) return FailFromErrno();
  size->QuadPart = status.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.u.HighPart);
  // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE, and only the cleared last
  // error tells them apart.
  SetLastError(ERROR_SUCCESS);
  return size.u.LowPart;
}
