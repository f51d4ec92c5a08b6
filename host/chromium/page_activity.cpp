/*
 * Turns protocol events into counts of outstanding work that a settle decision can read. Each
 * recorded change raises m_changes and, unless a probe is already out, sends one; its answer
 * confirms the count it was sent at. Until the two counts agree, AddTo reports one more pending
 * load. One mutex guards the state and is let go before the probe sender or the settle signal is
 * called.
 */
#include "host/chromium/page_activity.h"

#include <nlohmann/json.hpp>

#include "host/chromium/page_timer_script.h"
#include "host/settle/settle_signal.h"

namespace ombrix::host::chromium {
namespace {

using nlohmann::json;

// Requests that stay open for as long as the page wants (streams, sockets) or that nobody
// waits for (beacons) do not hold the page.
bool HoldsThePage(const json& request) {
  const std::string type = request.value("type", "");
  return type != "EventSource" && type != "WebSocket" && type != "Ping";
}

}  // namespace

PageActivity::PageActivity(ProbeSender probe) : m_probe(std::move(probe)) {}

void PageActivity::HandleEvent(const std::string& method, const std::string& params) {
  const bool network = method.starts_with("Network.");
  const bool frames = method.starts_with("Page.frame");
  const bool timers = method == "Runtime.bindingCalled";
  const bool contexts = method.starts_with("Runtime.executionContext");
  const bool pauses = method == "Debugger.paused";
  // Events of no interest leave before their parameters are parsed.
  if (!network && !frames && !timers && !contexts && !pauses) return;
  const json event = json::parse(params, nullptr, false);
  if (!event.is_object()) return;
  // Handled before locking, because TimerReported takes the same mutex itself.
  if (timers) {
    if (event.value("name", "") == kTimerBinding) TimerReported(event.value("executionContextId", 0), event.value("payload", ""));
    return;
  }
  std::unique_lock lock(m_mutex);
  // A request that does not hold the page falls through to the last branch and changes nothing.
  if (method == "Network.requestWillBeSent" && HoldsThePage(event)) {
    m_requests[event.value("requestId", "")] = {event.value("frameId", ""), event.value("loaderId", "")};
  } else if (method == "Network.loadingFinished" || method == "Network.loadingFailed") {
    // The end of a request that was not counted is no change, so it causes no probe.
    if (m_requests.erase(event.value("requestId", "")) == 0) return;
  } else if (method == "Page.frameStartedLoading") {
    m_loadingFrames.insert(event.value("frameId", ""));
  } else if (method == "Page.frameStoppedLoading" || method == "Page.frameDetached") {
    if (m_loadingFrames.erase(event.value("frameId", "")) == 0) return;
  } else if (method == "Page.frameNavigated") {
    const json frame = event.value("frame", json::object());
    if (!frame.is_object() || !ForgetRequestsOfOtherDocuments(frame.value("id", ""), frame.value("loaderId", ""))) return;
  } else if (pauses) {
    ++m_pauses;
  } else if (method == "Runtime.executionContextDestroyed") {
    ForgetContext(event.value("executionContextId", 0));
  } else if (method == "Runtime.executionContextsCleared") {
    m_timers.clear();
  } else {
    return;
  }
  Changed(lock);
}

void PageActivity::TimerReported(int context, const std::string& text) {
  const json report = json::parse(text, nullptr, false);
  if (!report.is_object() || !report["timer"].is_number_integer() || !report["delay"].is_number()) return;
  const TimerKey key{context, report["timer"].get<long long>()};
  const double delay = report["delay"].get<double>();
  std::unique_lock lock(m_mutex);
  if (delay < 0) {
    m_timers.erase(key);
  } else {
    const auto due = std::chrono::duration_cast<TimerClock::duration>(std::chrono::duration<double, std::milli>(delay));
    // The delay runs from the arrival of the report: 250 is due 250 ms from now. A repeated report
    // for the same key replaces the due time.
    m_timers[key] = TimerClock::now() + due;
  }
  Changed(lock);
}

// Call with the mutex held; timer ids are told apart by context, the key's first part.
void PageActivity::ForgetContext(int context) {
  std::erase_if(m_timers, [context](const auto& timer) { return timer.first.first == context; });
}

// Call with the mutex held. After the frame moves from loader A to B, requests made under A go and
// those under B stay. The result tells whether any went.
bool PageActivity::ForgetRequestsOfOtherDocuments(const std::string& frame, const std::string& loader) {
  return std::erase_if(m_requests, [&](const auto& request) {
           return request.second.frame == frame && request.second.loader != loader;
         }) > 0;
}

void PageActivity::PauseEnded() {
  std::unique_lock lock(m_mutex);
  // An end without a counted pause must not take the count below zero.
  if (m_pauses == 0) return;
  --m_pauses;
  Changed(lock);
}

// Expects the lock held and returns with it released, so callers must not touch the state
// afterwards.
void PageActivity::Changed(std::unique_lock<std::mutex>& lock) {
  ++m_changes;
  if (!m_probing) SendProbe(lock);
  lock.unlock();
  SettleSignal::Process().Notify();
}

void PageActivity::SendProbe(std::unique_lock<std::mutex>& lock) {
  // Set before unlocking, so that changes arriving meanwhile do not send a second probe.
  m_probing = true;
  const unsigned long long sentAt = m_changes;
  lock.unlock();
  // The weak pointer lets an answer that comes after the owner has gone do nothing. The lock is
  // free here, since ProbeAnswered needs it.
  m_probe([weak = weak_from_this(), sentAt] {
    if (const auto self = weak.lock()) self->ProbeAnswered(sentAt);
  });
  lock.lock();
}

void PageActivity::ProbeAnswered(unsigned long long sentAt) {
  std::unique_lock lock(m_mutex);
  m_probing = false;
  m_confirmed = sentAt;
  // Changes made while the probe was out need another: sent at 3 with the count now 5, this
  // confirms 3 and sends one for 5.
  if (m_changes != sentAt) SendProbe(lock);
  lock.unlock();
  SettleSignal::Process().Notify();
}

void PageActivity::AddTo(SettleFacts& facts) const {
  std::lock_guard lock(m_mutex);
  // Two requests, one loading frame and an unconfirmed change add 4 in all.
  facts.pendingLoads += static_cast<int>(m_requests.size() + m_loadingFrames.size());
  if (m_confirmed != m_changes) ++facts.pendingLoads;
  if (m_pauses > 0) ++facts.pendingCallbacks;
  // The earliest due time wins, including one already in the facts.
  for (const auto& [key, due] : m_timers)
    if (!facts.nextTimer || due < *facts.nextTimer) facts.nextTimer = due;
}

}  // namespace ombrix::host::chromium
