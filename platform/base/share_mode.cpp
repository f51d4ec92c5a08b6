/*
 * Keeps a list of the live opens of each file. ShareClaim::Try enters an open if it is compatible
 * with those present, and the claim takes it out again by id when it is released or destroyed. One
 * mutex guards the table, and Add checks and enters under a single lock, so two conflicting opens
 * cannot both succeed. MayDelete only asks and reserves nothing, so a later open can outdate its
 * answer.
 */
#include "platform/base/share_mode.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace ombrix::kernel {

namespace {

struct Open {
  unsigned long long id;
  DWORD access;
  DWORD share;
};

class OpenFiles {
 public:
  unsigned long long Add(FileIdentity file, DWORD access, DWORD share) {
    std::lock_guard lock(m_mutex);
    auto& opens = m_opens[file];
    const bool compatible = std::all_of(opens.begin(), opens.end(), [&](const Open& open) {
      // Both directions must hold: the new access is allowed by each open, and each open's access
      // is allowed by the new one. If an open shares only reading (1), a request for reading and
      // writing (3) leaves 3 & ~1 = 2 and is refused.
      return (access & ~open.share) == 0 && (open.access & ~share) == 0;
    });
    // 0 stands for no claim; real ids start at 1 because the counter is raised first. A refusal
    // leaves no empty list behind, since a file without opens accepts any request.
    if (!compatible) return 0;
    opens.push_back({++m_lastId, access, share});
    return m_lastId;
  }

  void Remove(FileIdentity file, unsigned long long id) {
    std::lock_guard lock(m_mutex);
    auto it = m_opens.find(file);
    if (it == m_opens.end()) return;
    std::erase_if(it->second, [&](const Open& open) { return open.id == id; });
    // Dropping the empty list keeps the map down to files that are open.
    if (it->second.empty()) m_opens.erase(it);
  }

  bool Shares(FileIdentity file, DWORD access) {
    std::lock_guard lock(m_mutex);
    auto it = m_opens.find(file);
    if (it == m_opens.end()) return true;
    return std::all_of(it->second.begin(), it->second.end(),
                       [&](const Open& open) { return (access & ~open.share) == 0; });
  }

 private:
  std::mutex m_mutex;
  unsigned long long m_lastId = 0;
  std::map<FileIdentity, std::vector<Open>> m_opens;
};

// Never destroyed, like the handle table: a file whose handle closes while the process exits
// still gives back its claim.
OpenFiles& Files() {
  static OpenFiles* const files = new OpenFiles;
  return *files;
}

constexpr DWORD kDeleteAccess = 0x4;  // the FILE_SHARE_DELETE bit

}  // namespace

ShareClaim::~ShareClaim() { Release(); }

// The source's id becomes 0, so its destructor does not remove the entry that now belongs to this
// claim.
ShareClaim::ShareClaim(ShareClaim&& other) noexcept : m_file(other.m_file), m_id(std::exchange(other.m_id, 0)) {}

ShareClaim& ShareClaim::operator=(ShareClaim&& other) noexcept {
  if (this != &other) {
    // The claim held so far is given up first, or its entry would stay in the table.
    Release();
    m_file = other.m_file;
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

ShareClaim ShareClaim::Try(FileIdentity file, DWORD access, DWORD share) {
  const auto id = Files().Add(file, access, share);
  return id ? ShareClaim(file, id) : ShareClaim();
}

void ShareClaim::Release() {
  // Clearing the id makes a repeated release do nothing.
  if (m_id) Files().Remove(m_file, std::exchange(m_id, 0));
}

bool MayDelete(FileIdentity file) { return Files().Shares(file, kDeleteAccess); }

}  // namespace ombrix::kernel
