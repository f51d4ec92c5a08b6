/*
 * Wraps the SQLite C interface so that failures surface as RegistryError with a system error code.
 * The constructor opens the file and ensures the schema; Prepare then lends out cached statements,
 * and Execute and Transaction run their SQL through the same cache. The connection owns the
 * compiled statements, so a borrowed Statement must be gone before the connection closes.
 */
#include "platform/registry/sqlite_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/base/winerror.h"
#include "platform/registry/registry_error.h"

namespace ombrix::registry {
namespace {

LONG ErrorCode(int result) {
  // The low byte is the primary code; extended codes add detail above it. SQLITE_BUSY_SNAPSHOT is
  // 517, or 2 * 256 + 5, and so maps like SQLITE_BUSY, which is 5.
  switch (result & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      // The session keeps its connection after this code and ERROR_ACCESS_DENIED; after the other
      // codes, outside a batch, it drops the connection and reopens.
      return ERROR_LOCK_VIOLATION;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_TOOBIG:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// For calls whose only success is SQLITE_OK. Step does its own mapping, because a good step
// answers SQLITE_ROW or SQLITE_DONE.
void Check(int result) {
  if (result != SQLITE_OK) throw RegistryError{ErrorCode(result)};
}

// The hives are the three keys without a parent, with fixed ids that the handles map to.
constexpr const char* kSchema = R"sql(
  BEGIN IMMEDIATE;
  CREATE TABLE IF NOT EXISTS registry_key(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES registry_key(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    written INTEGER NOT NULL DEFAULT 0,
    UNIQUE(parent, folded));
  CREATE TABLE IF NOT EXISTS registry_value(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL REFERENCES registry_key(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, folded));
  INSERT OR IGNORE INTO registry_key(id, parent, name, folded) VALUES
    (1, NULL, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),
    (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
    (3, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE');
  COMMIT;
)sql";

// The file holds the user's settings: created private, never through a symbolic link.
void CreatePrivateFile(const std::filesystem::path& file) {
  // O_EXCL makes this fail for an existing file, which keeps its contents and mode. Failure is not
  // reported here; the SQLite open that follows decides.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
}

}  // namespace

// Without the reset an unfinished query would keep its read open, and old bindings would carry
// over to the next user of the cached statement. It is not finalized, since the cache keeps it.
Statement::~Statement() {
  sqlite3_reset(m_statement);
  sqlite3_clear_bindings(m_statement);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(m_statement, index, value));
  return *this;
}

// The length is passed in bytes, so the view needs no terminator. SQLITE_TRANSIENT makes SQLite
// copy the text, so the view may end before Step runs.
Statement& Statement::Bind(int index, std::u16string_view text) {
  // A null pointer would bind NULL; the empty name is wanted.
  Check(sqlite3_bind_text16(m_statement, index, text.data() ? text.data() : u"", static_cast<int>(text.size() * sizeof(char16_t)),
                            SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindBlob(int index, std::span<const BYTE> bytes) {
  // A null pointer would bind NULL, which the data column refuses; an empty blob is wanted.
  static const BYTE empty = 0;
  Check(sqlite3_bind_blob(m_statement, index, bytes.empty() ? &empty : bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT));
  return *this;
}

bool Statement::Step() {
  const int result = sqlite3_step(m_statement);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  throw RegistryError{ErrorCode(result)};
}

std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(m_statement, column); }

std::u16string Statement::Text(int column) const {
  // The text is fetched before its size because the fetch may convert the value to UTF-16, and the
  // size must be that of the converted form. A NULL column reads as an empty string.
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(m_statement, column));
  const int bytes = sqlite3_column_bytes16(m_statement, column);
  return text ? std::u16string(text, static_cast<std::size_t>(bytes) / sizeof(char16_t)) : std::u16string();
}

std::vector<BYTE> Statement::Blob(int column) const {
  const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(m_statement, column));
  const int bytes = sqlite3_column_bytes(m_statement, column);
  // SQLite answers a null pointer for a zero-length blob too, so empty and NULL both become an
  // empty vector.
  return data ? std::vector<BYTE>(data, data + bytes) : std::vector<BYTE>();
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, int busyTimeoutMs) {
  std::error_code ignored;
  // A bare file name has no parent path and skips this test.
  if (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ignored))
    throw RegistryError{ERROR_PATH_NOT_FOUND};
  CreatePrivateFile(file);
  const int opened =
      sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite usually hands back a handle even when opening fails, and a constructor that throws
  // never gets its destructor run, so Close has to be called here.
  try {
    Check(opened);
    sqlite3_extended_result_codes(m_db, 1);
    SetBusyTimeout(busyTimeoutMs);
    EnsureSchema();
  } catch (...) {
    Close();
    throw;
  }
}

SqliteConnection::~SqliteConnection() { Close(); }

void SqliteConnection::Close() {
  // Finalized before the close, since sqlite3_close_v2 keeps a connection alive while statements
  // remain. Clearing the map and the handle makes a second call do nothing.
  for (auto& [sql, statement] : m_statements) sqlite3_finalize(statement);
  m_statements.clear();
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

void SqliteConnection::Abandon() {
  // Kept reachable on purpose: the memory belongs to the parent's connection.
  static auto* const abandoned = new std::vector<sqlite3*>;
  abandoned->push_back(m_db);
  // The statements are forgotten, not finalized, and the null handle leaves the destructor's Close
  // nothing to do.
  m_statements.clear();
  m_db = nullptr;
}

void SqliteConnection::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(m_db, milliseconds); }

// Two live Statements must not come from the same literal: they would share one compiled
// statement, and the first to be destroyed would reset the other.
Statement SqliteConnection::Prepare(const char* sql) {
  auto found = m_statements.find(sql);
  if (found == m_statements.end()) {
    sqlite3_stmt* statement = nullptr;
    // A failed compile throws before the insertion, so it is never cached.
    Check(sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    found = m_statements.emplace(sql, statement).first;
  }
  return Statement(found->second);
}

void SqliteConnection::Execute(const char* sql) {
  Statement statement = Prepare(sql);
  while (statement.Step()) {
  }
}

void SqliteConnection::EnsureSchema() {
  Execute("PRAGMA foreign_keys = ON");
  // With WAL, a commit stays atomic without a sync of its own; only a power cut can lose it.
  Execute("PRAGMA synchronous = NORMAL");
  {
    // The block ends this query before the journal mode changes, which SQLite refuses while a read
    // is open.
    Statement tables = Prepare(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('registry_key', 'registry_value')");
    if (tables.Step() && tables.Integer(0) == 2) return;
  }
  // WAL lets readers go on while one process writes; the mode is kept in the file.
  Execute("PRAGMA journal_mode = WAL");
  // Prepare compiles a single statement, so the script needs sqlite3_exec. If another process
  // creates the tables after the check above, IF NOT EXISTS and OR IGNORE let the script pass. The
  // fixed ids stop duplicate hives, as NULL parents never count as equal in the UNIQUE constraint.
  const int created = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
  if (created != SQLITE_OK) {
    // The script may have stopped inside its transaction. The rollback's own result is ignored so
    // that the first error is the one thrown.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    Check(created);
  }
}

Transaction::Transaction(SqliteConnection& connection, Kind kind, bool nested)
    : m_connection(connection), m_nested(nested) {
  m_connection.Execute(nested ? "SAVEPOINT operation" : kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (!m_open) return;
  try {
    if (m_nested) {
      // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE removes it.
      m_connection.Execute("ROLLBACK TO operation");
      m_connection.Execute("RELEASE operation");
    } else {
      m_connection.Execute("ROLLBACK");
    }
  } catch (const RegistryError&) {
    // SQLite has already rolled back after some failures; nothing is left to undo.
  }
}

void Transaction::Commit() {
  m_connection.Execute(m_nested ? "RELEASE operation" : "COMMIT");
  // Reached only if the statement succeeded, so after a failed commit the destructor still rolls
  // back.
  m_open = false;
}

}  // namespace ombrix::registry
