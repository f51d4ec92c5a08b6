#include "platform/registry/registry_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <new>

#include "platform/base/winerror.h"
#include "platform/registry/database_location.h"
#include "platform/registry/registry_error.h"

namespace ombrix::registry {
namespace {

class Session {
 public:
  LONG Run(Transaction::Kind kind, const std::function<LONG(SessionContext&)>& work) {
    std::lock_guard lock(m_mutex);
    try {
      SqliteConnection& connection = Connection();
      Transaction transaction(connection, kind);
      KeyStore store(connection);
      SessionContext context{store, m_generation};
      const LONG result = work(context);
      if (result == ERROR_SUCCESS) transaction.Commit();
      return result;
    } catch (const RegistryError& error) {
      if (error.code != ERROR_LOCK_VIOLATION && error.code != ERROR_ACCESS_DENIED) m_connection.reset();
      return error.code;
    } catch (const std::bad_alloc&) {
      return ERROR_OUTOFMEMORY;
    }
  }

  void SetBusyTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(m_mutex);
    m_busyTimeoutMs = static_cast<int>(timeout.count());
    if (m_connection) m_connection->SetBusyTimeout(m_busyTimeoutMs);
  }

 private:
  SqliteConnection& Connection() {
    const DatabaseLocation location = CurrentDatabaseLocation();
    if (location.file != m_file) {
      m_connection.reset();
      m_file = location.file;
      ++m_generation;
    }
    if (m_connection && m_pid != getpid()) {
      m_connection->Abandon();
      m_connection.reset();
    }
    if (!m_connection) {
      if (location.isDefault) CreatePrivateFolder(location.file.parent_path());
      m_connection = std::make_unique<SqliteConnection>(location.file, m_busyTimeoutMs);
      m_pid = getpid();
    }
    return *m_connection;
  }

  static void CreatePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    mkdir(folder.c_str(), 0700);
  }

  std::mutex m_mutex;
  std::unique_ptr<SqliteConnection> m_connection;
  std::filesystem::path m_file;
  pid_t m_pid = 0;
  std::uint64_t m_generation = 0;
  int m_busyTimeoutMs = 5000;
};

Session& TheSession() {
  static Session session;
  return session;
}

}  // namespace

LONG RunInTransaction(Transaction::Kind kind, const std::function<LONG(SessionContext&)>& work) {
  return TheSession().Run(kind, work);
}

void SetRegistryBusyTimeout(std::chrono::milliseconds timeout) { TheSession().SetBusyTimeout(timeout); }

}  // namespace ombrix::registry
