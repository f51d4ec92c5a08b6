// The items of pages' localStorage (a SQLite file beside the registry, storage.db, so that
// they outlive the process) and sessionStorage (a database in memory per window thread, so
// that they last as long as the window), each kept per origin. Keys and values are UTF-8;
// every statement binds its values, so nothing a page stores changes the SQL.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::host::page {

class StorageDatabase {
 public:
  // The databases of this thread (opened on first use).
  static StorageDatabase& Local();
  static StorageDatabase& Session();

  explicit StorageDatabase(const std::string& file);
  ~StorageDatabase();
  StorageDatabase(const StorageDatabase&) = delete;
  StorageDatabase& operator=(const StorageDatabase&) = delete;

  std::optional<std::string> Get(const std::string& origin, const std::string& key);
  void Set(const std::string& origin, const std::string& key, const std::string& value);
  void Remove(const std::string& origin, const std::string& key);
  void Clear(const std::string& origin);
  // The keys in the order they were first set.
  std::vector<std::string> Keys(const std::string& origin);

 private:
  struct Connection;
  std::unique_ptr<Connection> m_connection;
};

}  // namespace ombrix::host::page
