// One open SQLite connection to the registry file, with its schema ensured and its prepared
// statements cached. Not thread-safe: the registry session serialises its callers. Failures
// throw RegistryError with the system error code that the registry call should answer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ombrix::registry {

// A cached statement, borrowed for one use: reset and unbound when it goes out of scope.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::u16string_view text);
  Statement& BindBlob(int index, std::span<const BYTE> bytes);
  // Advances to the next row: true when there is one, false when the statement is done.
  bool Step();
  std::int64_t Integer(int column) const;
  std::u16string Text(int column) const;
  std::vector<BYTE> Blob(int column) const;

 private:
  sqlite3_stmt* m_statement;
};

class SqliteConnection {
 public:
  SqliteConnection(const std::filesystem::path& file, int busyTimeoutMs);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // sql must be a string literal: its address is the cache key.
  Statement Prepare(const char* sql);
  void Execute(const char* sql);
  void SetBusyTimeout(int milliseconds);
  // A connection inherited through fork belongs to the parent: drop it without closing, since
  // closing it here could disturb the parent's locks.
  void Abandon();

 private:
  void EnsureSchema();
  void Close();

  sqlite3* m_db = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

// One transaction: a writing one takes the write lock at once, so that two writers never
// deadlock upgrading; rolled back unless committed. A nested one is a savepoint inside a
// transaction that is already open.
class Transaction {
 public:
  enum class Kind { Read, Write };
  Transaction(SqliteConnection& connection, Kind kind, bool nested = false);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  SqliteConnection& m_connection;
  bool m_nested;
  bool m_open = true;
};

}  // namespace ombrix::registry
