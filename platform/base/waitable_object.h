// Kernel objects that a wait function can wait for. All of their signal states are guarded by
// one process-wide lock, so that a wait for several objects sees them in one consistent state
// and takes them all at once. Other layers derive from it to make their own objects waitable.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/kernel_object.h"
#include "platform/base/types.h"

namespace ombrix::kernel {

class WaitableObject : public KernelObject {
 public:
  // The lock that guards the signal state of every waitable object.
  static std::mutex& StateLock();

  // Changes the state with the lock held, then wakes the threads waiting for this object.
  template <class Change>
  void UpdateState(Change&& change) {
    std::lock_guard lock(StateLock());
    change();
    WakeWaiters();
  }

  // Both called with the state lock held.
  virtual bool IsSignalled() const = 0;
  // A satisfied wait takes the object (an auto-reset event resets itself).
  virtual void Acquire() {}

 private:
  friend class WaitRegistration;
  void WakeWaiters();
  std::vector<std::condition_variable*> m_waiters;
};

// Waits until one (waitAll false) or all of the objects are signalled, taking what the wait
// satisfied. Answers the index of the object that ended a wait for any (the lowest signalled
// one), 0 for a wait for all, or nothing on time-out. INFINITE waits without limit.
std::optional<std::size_t> WaitForObjects(std::span<const std::shared_ptr<WaitableObject>> objects, bool waitAll,
                                          DWORD milliseconds);

}  // namespace ombrix::kernel
