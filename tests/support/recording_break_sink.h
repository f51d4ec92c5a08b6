// A sink of the debugging service that takes every break and hands it to the test, which
// resumes it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "host/debug/debug_service.h"

namespace ombrix::test {

// Queues each break with its session under a mutex, so that a test on another thread can take them
// in order of arrival with next. takeBreak does not wait for the test: it answers true as soon as
// the break is stored. The stored shared_ptr keeps the session alive until the test is done with
// the break. The other notifications are ignored.
class RecordingBreakSink : public host::debug::BreakSink {
 public:
  using Break = std::pair<std::shared_ptr<host::debug::ScriptSession>, host::debug::BreakEvent>;

  void sessionAdded(const std::shared_ptr<host::debug::ScriptSession>&) override {}
  void sessionRemoved(const std::shared_ptr<host::debug::ScriptSession>&) override {}
  void documentAdded(const std::shared_ptr<host::debug::ScriptSession>&,
                     const std::shared_ptr<const host::script::ScriptDocument>&) override {}
  void windowClosed(const std::shared_ptr<host::debug::ScriptSession>&, std::uint64_t) override {}
  bool takeBreak(const std::shared_ptr<host::debug::ScriptSession>& session,
                 const host::debug::BreakEvent& event) override {
    {
      std::lock_guard lock(m_mutex);
      m_breaks.push_back({session, event});
    }
    // Notifying after the lock is released spares the woken thread from blocking on m_mutex again.
    m_ready.notify_all();
    return true;
  }
  // The next break, waiting at most `wait`.
  std::optional<Break> next(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    std::unique_lock lock(m_mutex);
    // The predicate is checked before waiting, so an earlier break is returned at once and a
    // spurious wake-up is not taken for one.
    if (!m_ready.wait_for(lock, wait, [&] { return !m_breaks.empty(); })) return std::nullopt;
    auto front = m_breaks.front();
    m_breaks.erase(m_breaks.begin());
    return front;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::vector<Break> m_breaks;
};

}  // namespace ombrix::test
