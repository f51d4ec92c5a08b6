// The table of open key handles. A handle names one key of one database file; a value that is
// not in the table (closed, never issued, or from a file no longer in use) is refused.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/registry/key_store.h"
#include "platform/registry/registry.h"

namespace ombrix::registry {

struct OpenKey {
  KeyId key = 0;
  REGSAM access = 0;
  std::uint64_t database = 0;  // the session's database generation the key belongs to
};

class KeyHandleTable {
 public:
  HKEY Add(const OpenKey& key);
  std::optional<OpenKey> Find(HKEY handle) const;
  bool Remove(HKEY handle);

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<ULONG_PTR, OpenKey> m_keys;
  ULONG_PTR m_next = 0x1000;
};

KeyHandleTable& OpenKeys();

}  // namespace ombrix::registry
