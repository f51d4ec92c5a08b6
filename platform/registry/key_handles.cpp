#include "platform/registry/key_handles.h"

namespace ombrix::registry {

HKEY KeyHandleTable::Add(const OpenKey& key) {
  std::lock_guard lock(m_mutex);
  // Values are never reused, so a stale handle cannot reach a key opened later.
  const ULONG_PTR value = m_next;
  m_next += 4;
  m_keys.emplace(value, key);
  return reinterpret_cast<HKEY>(value);
}

std::optional<OpenKey> KeyHandleTable::Find(HKEY handle) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_keys.find(reinterpret_cast<ULONG_PTR>(handle));
  if (found == m_keys.end()) return std::nullopt;
  return found->second;
}

bool KeyHandleTable::Remove(HKEY handle) {
  std::lock_guard lock(m_mutex);
  return m_keys.erase(reinterpret_cast<ULONG_PTR>(handle)) == 1;
}

KeyHandleTable& OpenKeys() {
  static KeyHandleTable table;
  return table;
}

}  // namespace ombrix::registry
