// A mutex that knows its holder in debug builds, so that "the lock must not be held" is a
// check at the places that call out of the window manager, not only a comment.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace ombrix::user::detail {

class HolderMutex {
 public:
  void lock() {
    m_mutex.lock();
    SetHolder(std::this_thread::get_id());
  }
  bool try_lock() {
    if (!m_mutex.try_lock()) return false;
    SetHolder(std::this_thread::get_id());
    return true;
  }
  void unlock() {
    SetHolder(std::thread::id());
    m_mutex.unlock();
  }
  // False in release builds, which keep no holder.
  bool HeldByThisThread() const {
#ifdef NDEBUG
    return false;
#else
    return m_holder.load(std::memory_order_relaxed) == std::this_thread::get_id();
#endif
  }

 private:
  void SetHolder([[maybe_unused]] std::thread::id holder) {
#ifndef NDEBUG
    m_holder.store(holder, std::memory_order_relaxed);
#endif
  }

  std::mutex m_mutex;
#ifndef NDEBUG
  // Only the holder writes its own id here, so a thread reading it sees its own id only while it holds the lock.
  std::atomic<std::thread::id> m_holder;
#endif
};

}  // namespace ombrix::user::detail
