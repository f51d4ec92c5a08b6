// Share-mode bookkeeping of the files this process holds open: an open (or a deletion) that
// asks for an access some open denies, or denies an access some open holds, is a sharing
// violation. Files are told apart by device and inode, whatever path named them.
#pragma once

#include <sys/types.h>

#include "platform/base/types.h"

namespace ombrix::kernel {

struct FileIdentity {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FileIdentity&) const = default;
};

// One open's claim, held for as long as the open lives. access and share use the
// FILE_SHARE_READ/WRITE/DELETE bits for reading, writing and deleting.
class ShareClaim {
 public:
  ShareClaim() = default;
  ~ShareClaim();
  ShareClaim(ShareClaim&& other) noexcept;
  ShareClaim& operator=(ShareClaim&& other) noexcept;

  // An empty claim when the access conflicts with the opens that already exist.
  static ShareClaim Try(FileIdentity file, DWORD access, DWORD share);
  explicit operator bool() const { return m_id != 0; }

 private:
  ShareClaim(FileIdentity file, unsigned long long id) : m_file(file), m_id(id) {}
  void Release();
  FileIdentity m_file{};
  unsigned long long m_id = 0;
};

// Whether the file may be deleted now: every open of it shares deletion.
bool MayDelete(FileIdentity file);

}  // namespace ombrix::kernel
