/*
 * Keeps string items per origin and key in one SQLite table, held in a file for Local and in
 * memory for Session. The constructor opens the database and makes the table; each operation then
 * prepares a statement, binds its values, steps it and finalizes it on leaving scope. If opening
 * fails, the connection stays null, so Prepare yields no statement: reads find nothing and writes
 * do nothing.
 */
#include "host/page/storage_database.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/registry/database_location.h"

namespace ombrix::host::page {
namespace {

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so text may go away
// before the step. data() is not null even for an empty string, so that is stored as empty text
// and not as NULL, which the table would refuse.
void Bind(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string LocalFile() {
  const auto registry = registry::CurrentDatabaseLocation();
  std::error_code error;
  // The error_code overload does not throw; if the directory cannot be made, opening the file
  // fails and the constructor deals with that.
  std::filesystem::create_directories(registry.file.parent_path(), error);
  return (registry.file.parent_path() / "storage.db").string();
}

}  // namespace

struct StorageDatabase::Connection {
  sqlite3* database = nullptr;
  // Statements must be finalized before this, because sqlite3_close refuses to close a database
  // that still has some. Closing null does nothing.
  ~Connection() { sqlite3_close(database); }

  Statement Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (database) sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    return Statement(statement);
  }
  void Run(const char* sql, const std::vector<std::string>& values) {
    Statement statement = Prepare(sql);
    if (!statement) return;
    for (std::size_t i = 0; i < values.size(); ++i) Bind(statement.get(), static_cast<int>(i + 1), values[i]);
    // One step completes these statements, since none of them returns rows. Its result is dropped,
    // so callers do not learn whether a write took effect.
    sqlite3_step(statement.get());
  }
};

StorageDatabase& StorageDatabase::Local() {
  thread_local StorageDatabase local(LocalFile());
  return local;
}

StorageDatabase& StorageDatabase::Session() {
  // Each ":memory:" connection has a database of its own, so threads do not share session items,
  // unlike Local, where each thread's connection opens the same file.
  thread_local StorageDatabase session(":memory:");
  return session;
}

StorageDatabase::StorageDatabase(const std::string& file) : m_connection(std::make_unique<Connection>()) {
  if (sqlite3_open(file.c_str(), &m_connection->database) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it must be closed. Setting it
    // to null keeps the destructor from closing it twice.
    sqlite3_close(m_connection->database);
    m_connection->database = nullptr;
    return;
  }
  // Waits up to 5000 ms while another connection has the file locked, before a statement fails as
  // busy.
  sqlite3_busy_timeout(m_connection->database, 5000);
  m_connection->Run("CREATE TABLE IF NOT EXISTS items (origin TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
                    "PRIMARY KEY (origin, key))", {});
}

StorageDatabase::~StorageDatabase() = default;

// No value means that the key is missing or could not be read; a stored empty string comes back as
// an empty string.
std::optional<std::string> StorageDatabase::Get(const std::string& origin, const std::string& key) {
  Statement statement = m_connection->Prepare("SELECT value FROM items WHERE origin = ?1 AND key = ?2");
  if (!statement) return std::nullopt;
  Bind(statement.get(), 1, origin);
  Bind(statement.get(), 2, key);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
}

void StorageDatabase::Set(const std::string& origin, const std::string& key, const std::string& value) {
  // Updating in place, which relies on the primary key, keeps the row's rowid and so its place in
  // Keys. Setting a, b and a again lists a, b; removing a before setting it again lists b, a.
  m_connection->Run("INSERT INTO items (origin, key, value) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (origin, key) DO UPDATE SET value = excluded.value",
                    {origin, key, value});
}

void StorageDatabase::Remove(const std::string& origin, const std::string& key) {
  m_connection->Run("DELETE FROM items WHERE origin = ?1 AND key = ?2", {origin, key});
}

void StorageDatabase::Clear(const std::string& origin) { m_connection->Run("DELETE FROM items WHERE origin = ?1", {origin}); }

std::vector<std::string> StorageDatabase::Keys(const std::string& origin) {
  std::vector<std::string> keys;
  Statement statement = m_connection->Prepare("SELECT key FROM items WHERE origin = ?1 ORDER BY rowid");
  if (!statement) return keys;
  Bind(statement.get(), 1, origin);
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    // The byte count is passed along so that a key with a zero character in it is not cut short
    // there.
    keys.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
  }
  return keys;
}

}  // namespace ombrix::host::page
