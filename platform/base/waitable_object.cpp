/*
 * Blocks a thread until objects are signalled, using one condition variable per waiting call and
 * one mutex for all states. A wait first tries to take what it needs; failing that, it registers
 * its condition variable with each object and sleeps. UpdateState changes a state under the same
 * mutex and notifies the registered waiters, which then try again. Testing and taking happen under
 * one hold of the lock, so two threads cannot both take the same signal.
 */
#include "platform/base/waitable_object.h"

#include <algorithm>

namespace ombrix::kernel {

std::mutex& WaitableObject::StateLock() {
  static std::mutex lock;
  return lock;
}

// Needs the state lock, which guards m_waiters. Being notified grants nothing: the woken thread
// must still succeed in TryAcquire.
void WaitableObject::WakeWaiters() {
  for (auto* waiter : m_waiters) waiter->notify_one();
}

// Enters one waiting thread's condition variable in every object it waits for, for the
// duration of its wait (state lock held throughout).
class WaitRegistration {
 public:
  WaitRegistration(std::span<const std::shared_ptr<WaitableObject>> objects, std::condition_variable& waiter)
      : m_objects(objects), m_waiter(waiter) {
    for (const auto& object : m_objects) object->m_waiters.push_back(&m_waiter);
  }
  ~WaitRegistration() {
    for (const auto& object : m_objects) {
      auto& waiters = object->m_waiters;
      // An object listed twice in a wait for any holds the pointer twice; each pass removes one
      // entry, so the find succeeds both times.
      waiters.erase(std::find(waiters.begin(), waiters.end(), &m_waiter));
    }
  }
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;

 private:
  std::span<const std::shared_ptr<WaitableObject>> m_objects;
  std::condition_variable& m_waiter;
};

namespace {

std::optional<std::size_t> TryAcquire(std::span<const std::shared_ptr<WaitableObject>> objects, bool waitAll) {
  if (waitAll) {
    // Tests every object before taking the first, so a failed attempt leaves all states unchanged.
    if (!std::all_of(objects.begin(), objects.end(), [](const auto& o) { return o->IsSignalled(); })) return {};
    for (const auto& object : objects) object->Acquire();
    return 0;
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsSignalled()) {
      objects[i]->Acquire();
      return i;
    }
  }
  return {};
}

}  // namespace

std::optional<std::size_t> WaitForObjects(std::span<const std::shared_ptr<WaitableObject>> objects, bool waitAll,
                                          DWORD milliseconds) {
  std::unique_lock lock(WaitableObject::StateLock());
  if (auto done = TryAcquire(objects, waitAll)) return done;
  if (milliseconds == 0) return {};

  // Declaration order matters: the registration is destroyed first, then the condition variable,
  // then the lock. The pointers are thus removed under the lock and before the variable they point
  // to is gone.
  std::condition_variable waiter;
  WaitRegistration registration(objects, waiter);
  // A fixed point in time, so waking without success does not start the time-out afresh. It is not
  // consulted for INFINITE.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (milliseconds == INFINITE) {
      waiter.wait(lock);
    } else if (waiter.wait_until(lock, deadline) == std::cv_status::timeout) {
      // The lock is held again here, so a signal that arrived just as the time ran out still
      // counts.
      return TryAcquire(objects, waitAll);
    }
    if (auto done = TryAcquire(objects, waitAll)) return done;
  }
}

}  // namespace ombrix::kernel
