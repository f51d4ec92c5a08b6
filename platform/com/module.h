// The COM module object of a server: its lock count. Every live object of the module and
// every server lock (IClassFactory::LockServer) counts; DllCanUnloadNow answers from it.
#pragma once

#include <atomic>

#include "platform/base/winerror.h"

namespace ombrix::com {

class ComModule {
 public:
  ComModule() = default;
  ComModule(const ComModule&) = delete;
  ComModule& operator=(const ComModule&) = delete;

  // Both answer the count after the change. Unlock never goes below zero.
  LONG Lock() { return m_locks.fetch_add(1, std::memory_order_acq_rel) + 1; }
  LONG Unlock() {
    LONG current = m_locks.load(std::memory_order_acquire);
    while (current > 0 && !m_locks.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
    }
    return current > 0 ? current - 1 : 0;
  }
  LONG GetLockCount() const { return m_locks.load(std::memory_order_acquire); }
  // S_OK when nothing holds the module, S_FALSE otherwise (the DllCanUnloadNow answer).
  HRESULT CanUnloadNow() const { return GetLockCount() == 0 ? S_OK : S_FALSE; }

 private:
  std::atomic<LONG> m_locks{0};
};

}  // namespace ombrix::com
