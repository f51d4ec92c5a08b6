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
    return Guarded([&] {
      SqliteConnection& connection = Connection();
      // Inside a batch each operation is a savepoint, undone alone when it fails.
      Transaction transaction(connection, kind, m_batchDepth > 0);
      KeyStore store(connection);
      SessionContext context{store, m_generation};
      const LONG result = work(context);
      if (result == ERROR_SUCCESS) transaction.Commit();
      return result;
    });
  }

  // A batch keeps the session locked for its thread from begin to end.
  LONG BeginBatch() {
    m_mutex.lock();
    const LONG result = Guarded([&] {
      Connection().Execute(m_batchDepth > 0 ? "SAVEPOINT batch" : "BEGIN IMMEDIATE");
      return ERROR_SUCCESS;
    });
    if (result == ERROR_SUCCESS)
      ++m_batchDepth;
    else
      m_mutex.unlock();
    return result;
  }

  LONG EndBatch(bool commit) {
    const bool outermost = m_batchDepth == 1;
    LONG result = Guarded([&] {
      if (commit) {
        m_connection->Execute(outermost ? "COMMIT" : "RELEASE batch");
      } else if (outermost) {
        m_connection->Execute("ROLLBACK");
      } else {
        m_connection->Execute("ROLLBACK TO batch");
        m_connection->Execute("RELEASE batch");
      }
      return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS && outermost) {
      // A failed commit leaves the transaction open: end it so that nothing of it remains.
      Guarded([&] {
        m_connection->Execute("ROLLBACK");
        return ERROR_SUCCESS;
      });
    }
    --m_batchDepth;
    m_mutex.unlock();
    return result;
  }

  void SetBusyTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(m_mutex);
    m_busyTimeoutMs = static_cast<int>(timeout.count());
    if (m_connection) m_connection->SetBusyTimeout(m_busyTimeoutMs);
  }

 private:
  template <typename Work>
  LONG Guarded(Work work) {
    try {
      return work();
    } catch (const RegistryError& error) {
      // A damaged or vanished file is opened afresh by the next call, but never under a batch.
      const bool transient = error.code == ERROR_LOCK_VIOLATION || error.code == ERROR_ACCESS_DENIED;
      if (!transient && m_batchDepth == 0) m_connection.reset();
      return error.code;
    } catch (const std::bad_alloc&) {
      return ERROR_OUTOFMEMORY;
    }
  }

  SqliteConnection& Connection() {
    // The batch's file stays in use until the batch ends.
    if (m_batchDepth > 0) return *m_connection;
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

  std::recursive_mutex m_mutex;
  int m_batchDepth = 0;
  std::unique_ptr<SqliteConnection> m_connection;
  std::filesystem::path m_file;
  pid_t m_pid = 0;
  std::uint64_t m_generation = 0;
  int m_busyTimeoutMs = 5000;
};

// Never destroyed: threads still running while the process exits (a debugger thread still
// attaching, say) keep reading the registry after main has returned. The connection is left
// to the process's end; committed transactions are in the database's log by then.
Session& TheSession() {
  static Session* const session = new Session;
  return *session;
}

}  // namespace

LONG RunInTransaction(Transaction::Kind kind, const std::function<LONG(SessionContext&)>& work) {
  return TheSession().Run(kind, work);
}

void SetRegistryBusyTimeout(std::chrono::milliseconds timeout) { TheSession().SetBusyTimeout(timeout); }

RegistryBatch::RegistryBatch() : m_status(TheSession().BeginBatch()) {}

RegistryBatch::~RegistryBatch() {
  if (m_status == ERROR_SUCCESS && !m_ended) TheSession().EndBatch(false);
}

LONG RegistryBatch::Commit() {
  if (m_status != ERROR_SUCCESS || m_ended) return m_status == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : m_status;
  m_ended = true;
  return TheSession().EndBatch(true);
}

}  // namespace ombrix::registry
