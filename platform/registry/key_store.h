// The registry's keys and values as rows of the database, reached by key id. Every member
// runs inside the caller's transaction and throws RegistryError on a database failure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/registry/sqlite_connection.h"

namespace ombrix::registry {

using KeyId = std::int64_t;
constexpr KeyId kClassesRootKey = 1;
constexpr KeyId kCurrentUserKey = 2;
constexpr KeyId kLocalMachineKey = 3;

struct StoredValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Subkey {
  std::u16string name;
  std::int64_t written = 0;  // FILETIME units
};

struct KeySummary {
  DWORD subkeys = 0;
  DWORD longestSubkeyName = 0;  // characters
  DWORD values = 0;
  DWORD longestValueName = 0;  // characters
  DWORD largestValue = 0;      // bytes
  std::int64_t written = 0;
};

// The components of a relative key path: nullopt when one is empty (a leading or doubled
// backslash); one trailing backslash is allowed.
std::optional<std::vector<std::u16string_view>> SplitKeyPath(std::u16string_view path);

class KeyStore {
 public:
  explicit KeyStore(SqliteConnection& connection) : m_db(connection) {}

  bool Exists(KeyId key);
  bool IsHive(KeyId key) const { return key >= kClassesRootKey && key <= kLocalMachineKey; }
  std::optional<KeyId> Find(KeyId from, const std::vector<std::u16string_view>& path);
  // The key at path, created with every missing key on the way; created tells whether the
  // last one is new.
  KeyId Create(KeyId from, const std::vector<std::u16string_view>& path, bool& created);

  std::optional<StoredValue> Value(KeyId key, std::u16string_view name);
  void SetValue(KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
  bool DeleteValue(KeyId key, std::u16string_view name);

  bool HasSubkeys(KeyId key);
  // Deletes the key with everything below it.
  void DeleteKey(KeyId key);
  // Deletes everything below the key, keeping the key itself.
  void Empty(KeyId key);

  std::optional<Subkey> SubkeyAt(KeyId key, DWORD index);
  std::optional<StoredValue> ValueAt(KeyId key, DWORD index);
  KeySummary Summary(KeyId key);

 private:
  std::optional<KeyId> Child(KeyId parent, std::u16string_view name);
  KeyId AddChild(KeyId parent, std::u16string_view name);
  std::optional<KeyId> Parent(KeyId key);
  void Touch(KeyId key);

  SqliteConnection& m_db;
};

}  // namespace ombrix::registry
