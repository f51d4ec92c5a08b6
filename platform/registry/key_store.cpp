/*
 * Turns key and value operations into SQL on two tables, registry_key and registry_value. Paths
 * are first split into components, then walked one level at a time from a starting key id, each
 * step matching the folded name under its parent. The name as written is stored beside the folded
 * one, so lookups ignore case while results keep it. Changes to a key's values or direct subkeys
 * also stamp its last-write time through Touch.
 */
#include "platform/registry/key_store.h"

#include <algorithm>
#include <chrono>

#include "platform/registry/case_fold.h"

namespace ombrix::registry {
namespace {

// FILETIME counts ticks of 100 ns, so the Unix time in nanoseconds is divided by 100 and moved to
// the FILETIME epoch: one second past 1970 adds 1,000,000,000 / 100 = 10,000,000 ticks.
std::int64_t NowAsFileTime() {
  constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000;
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochInFileTime + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
}

// Sizes beyond 32 bits stop at 0xFFFFFFFF; a plain cast would wrap 0x100000000 to 0.
DWORD Length(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, 0xFFFFFFFF)); }

}  // namespace

// The parts are views into path, so the caller's string must outlive them. "A\B\" gives A and B,
// while "" and a lone backslash give no parts, which Find and Create take as the starting key
// itself.
std::optional<std::vector<std::u16string_view>> SplitKeyPath(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  if (path.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find(u'\\', start);
    const std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? path.npos : end - start);
    if (part.empty()) return std::nullopt;
    parts.push_back(part);
    if (end == std::u16string_view::npos) return parts;
    start = end + 1;
  }
}

bool KeyStore::Exists(KeyId key) {
  return m_db.Prepare("SELECT 1 FROM registry_key WHERE id = ?1").Bind(1, key).Step();
}

std::optional<KeyId> KeyStore::Child(KeyId parent, std::u16string_view name) {
  Statement query = m_db.Prepare("SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
  query.Bind(1, parent).Bind(2, FoldCase(name));
  if (!query.Step()) return std::nullopt;
  return query.Integer(0);
}

std::optional<KeyId> KeyStore::Parent(KeyId key) {
  Statement query = m_db.Prepare("SELECT parent FROM registry_key WHERE id = ?1 AND parent IS NOT NULL");
  if (!query.Bind(1, key).Step()) return std::nullopt;
  return query.Integer(0);
}

KeyId KeyStore::AddChild(KeyId parent, std::u16string_view name) {
  Statement insert = m_db.Prepare(
      "INSERT INTO registry_key(parent, name, folded, written) VALUES (?1, ?2, ?3, ?4) RETURNING id");
  insert.Bind(1, parent).Bind(2, name).Bind(3, FoldCase(name)).Bind(4, NowAsFileTime());
  insert.Step();
  const KeyId id = insert.Integer(0);
  // Runs the statement to its end. The id has to be read before this, while the returned row is
  // still current.
  while (insert.Step()) {
  }
  Touch(parent);
  return id;
}

std::optional<KeyId> KeyStore::Find(KeyId from, const std::vector<std::u16string_view>& path) {
  KeyId key = from;
  for (const std::u16string_view part : path) {
    const std::optional<KeyId> child = Child(key, part);
    if (!child) return std::nullopt;
    key = *child;
  }
  return key;
}

// With only A present, the path A\B\C sets created to false, true, true: below a new key nothing
// can exist yet, so the last assignment speaks for the last component. An empty path returns from
// with created false.
KeyId KeyStore::Create(KeyId from, const std::vector<std::u16string_view>& path, bool& created) {
  KeyId key = from;
  created = false;
  for (const std::u16string_view part : path) {
    const std::optional<KeyId> child = Child(key, part);
    created = !child;
    key = child ? *child : AddChild(key, part);
  }
  return key;
}

std::optional<StoredValue> KeyStore::Value(KeyId key, std::u16string_view name) {
  Statement query = m_db.Prepare("SELECT name, type, data FROM registry_value WHERE key = ?1 AND folded = ?2");
  query.Bind(1, key).Bind(2, FoldCase(name));
  if (!query.Step()) return std::nullopt;
  return StoredValue{query.Text(0), static_cast<DWORD>(query.Integer(1)), query.Blob(2)};
}

// The upsert needs a unique constraint on (key, folded), so names that differ only in case share
// one row.
void KeyStore::SetValue(KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
  // An existing value keeps its place in the enumeration order and the case of its name.
  m_db.Prepare(
          "INSERT INTO registry_value(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data")
      .Bind(1, key)
      .Bind(2, name)
      .Bind(3, FoldCase(name))
      .Bind(4, static_cast<std::int64_t>(type))
      .BindBlob(5, data)
      .Step();
  Touch(key);
}

bool KeyStore::DeleteValue(KeyId key, std::u16string_view name) {
  Statement remove = m_db.Prepare("DELETE FROM registry_value WHERE key = ?1 AND folded = ?2 RETURNING id");
  // RETURNING makes the delete yield a row for a removed value, so the first Step tells whether
  // there was one.
  const bool found = remove.Bind(1, key).Bind(2, FoldCase(name)).Step();
  while (remove.Step()) {
  }
  if (found) Touch(key);
  return found;
}

bool KeyStore::HasSubkeys(KeyId key) {
  return m_db.Prepare("SELECT 1 FROM registry_key WHERE parent = ?1 LIMIT 1").Bind(1, key).Step();
}

void KeyStore::DeleteKey(KeyId key) {
  // Read before the delete, because the row that names the parent is gone afterwards. A key
  // without a parent has nothing to stamp.
  const std::optional<KeyId> parent = Parent(key);
  // The foreign keys cascade to every subkey and value below.
  m_db.Prepare("DELETE FROM registry_key WHERE id = ?1").Bind(1, key).Step();
  if (parent) Touch(*parent);
}

void KeyStore::Empty(KeyId key) {
  m_db.Prepare("DELETE FROM registry_key WHERE parent = ?1").Bind(1, key).Step();
  m_db.Prepare("DELETE FROM registry_value WHERE key = ?1").Bind(1, key).Step();
  Touch(key);
}

// The index is a position in the current rows, not a lasting name: after the subkey at 0 is
// deleted, the former 1 answers to 0.
std::optional<Subkey> KeyStore::SubkeyAt(KeyId key, DWORD index) {
  Statement query =
      m_db.Prepare("SELECT name, written FROM registry_key WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
  if (!query.Bind(1, key).Bind(2, static_cast<std::int64_t>(index)).Step()) return std::nullopt;
  return Subkey{query.Text(0), query.Integer(1)};
}

std::optional<StoredValue> KeyStore::ValueAt(KeyId key, DWORD index) {
  Statement query =
      m_db.Prepare("SELECT name, type, data FROM registry_value WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
  if (!query.Bind(1, key).Bind(2, static_cast<std::int64_t>(index)).Step()) return std::nullopt;
  return StoredValue{query.Text(0), static_cast<DWORD>(query.Integer(1)), query.Blob(2)};
}

// Name lengths are taken from the UTF-16 text rather than with SQL length(), which counts a
// surrogate pair as one character where a caller's buffer needs two units.
KeySummary KeyStore::Summary(KeyId key) {
  KeySummary summary;
  {
    Statement written = m_db.Prepare("SELECT written FROM registry_key WHERE id = ?1");
    if (written.Bind(1, key).Step()) summary.written = written.Integer(0);
  }
  Statement subkeys = m_db.Prepare("SELECT name FROM registry_key WHERE parent = ?1");
  subkeys.Bind(1, key);
  while (subkeys.Step()) {
    ++summary.subkeys;
    summary.longestSubkeyName = std::max(summary.longestSubkeyName, Length(subkeys.Text(0).size()));
  }
  Statement values = m_db.Prepare("SELECT name, length(data) FROM registry_value WHERE key = ?1");
  values.Bind(1, key);
  while (values.Step()) {
    ++summary.values;
    summary.longestValueName = std::max(summary.longestValueName, Length(values.Text(0).size()));
    summary.largestValue = std::max(summary.largestValue, Length(static_cast<std::size_t>(values.Integer(1))));
  }
  return summary;
}

// Stamps this key alone; its ancestors keep their times.
void KeyStore::Touch(KeyId key) {
  m_db.Prepare("UPDATE registry_key SET written = ?2 WHERE id = ?1").Bind(1, key).Bind(2, NowAsFileTime()).Step();
}

}  // namespace ombrix::registry
