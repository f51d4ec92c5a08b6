// The process's connection to the registry database, shared by all threads: each operation
// runs alone, in one transaction, against the file that OMBRIX_REGISTRY names at that moment
// (reopened when the name changes, or in a child after fork).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/base/types.h"
#include "platform/registry/key_store.h"
#include "platform/registry/sqlite_connection.h"

namespace ombrix::registry {

struct SessionContext {
  KeyStore& store;
  std::uint64_t database;  // changes whenever another file is opened
};

// Runs work in one transaction and answers its code, or the database failure that stopped it.
// A writing transaction is committed only when work answers ERROR_SUCCESS, so a failed
// operation leaves nothing behind.
LONG RunInTransaction(Transaction::Kind kind, const std::function<LONG(SessionContext&)>& work);

// All registry calls of the constructing thread, until Commit, form one transaction: the
// process's other threads wait for it, other processes see none of it before Commit, and a
// batch destroyed without Commit leaves nothing behind. Used from one thread only; batches
// nest (an inner one is undone alone or kept with the outer one).
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;

  // ERROR_SUCCESS when the batch has begun; otherwise why not (the calls then run alone).
  LONG status() const { return m_status; }
  LONG Commit();

 private:
  LONG m_status;
  bool m_ended = false;
};

// How long an operation waits for another process's write lock before it fails.
void SetRegistryBusyTimeout(std::chrono::milliseconds timeout);

}  // namespace ombrix::registry
