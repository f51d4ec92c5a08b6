/*
 * Keeps the heaps' sessions in a map and those of other engines in a list, and reports changes and
 * breaks to a single sink. One mutex guards both collections and the sink pointer. The sink's
 * methods are called with that mutex held, and it is not recursive, so they must not call back
 * into service methods that lock it. Work on a session itself, such as starting, stopping or
 * resuming it, is done with the mutex released.
 */
#include "host/debug/debug_service.h"

#include <algorithm>

#include "host/script/script_heap.h"

namespace ombrix::host::script {
ScriptDebugHooks& scriptDebugHooks() { return debug::DebugService::instance(); }
}  // namespace ombrix::host::script

namespace ombrix::host::debug {

DebugService& DebugService::instance() {
  static DebugService service;
  return service;
}

void DebugService::setSink(BreakSink* sink) {
  std::lock_guard lock(m_mutex);
  m_sink = sink;
  if (m_sink == nullptr) return;
  // Replaying under the lock means that a session added at the same moment is announced once:
  // either here or by the method that adds it.
  for (const auto& session : sessionsLocked()) {
    m_sink->sessionAdded(session);
    for (const auto& document : session->documents()) m_sink->documentAdded(session, document);
  }
}

BreakSink* DebugService::sink() const {
  std::lock_guard lock(m_mutex);
  return m_sink;
}

// The caller must hold the mutex. The result is a copy, so callers of sessions can walk it without
// the lock while sessions come and go.
std::vector<std::shared_ptr<ScriptSession>> DebugService::sessionsLocked() const {
  std::vector<std::shared_ptr<ScriptSession>> all(m_engineSessions);
  for (const auto& entry : m_sessions) all.push_back(entry.second);
  return all;
}

std::vector<std::shared_ptr<ScriptSession>> DebugService::sessions() const {
  std::lock_guard lock(m_mutex);
  return sessionsLocked();
}

std::shared_ptr<ScriptSession> DebugService::sessionOfThread(DWORD threadId) const {
  std::lock_guard lock(m_mutex);
  for (const auto& session : sessionsLocked()) {
    if (session->threadId() == threadId) return session;
  }
  return nullptr;
}

void DebugService::addSession(const std::shared_ptr<ScriptSession>& session) {
  std::lock_guard lock(m_mutex);
  m_engineSessions.push_back(session);
  if (m_sink) m_sink->sessionAdded(session);
}

void DebugService::removeSession(const std::shared_ptr<ScriptSession>& session) {
  std::lock_guard lock(m_mutex);
  // A session that isn't listed, such as one removed before, is ignored, and the sink hears
  // nothing of it.
  const auto it = std::find(m_engineSessions.begin(), m_engineSessions.end(), session);
  if (it == m_engineSessions.end()) return;
  m_engineSessions.erase(it);
  if (m_sink) m_sink->sessionRemoved(session);
}

void DebugService::addDocument(const std::shared_ptr<ScriptSession>& session,
                               std::shared_ptr<const script::ScriptDocument> document) {
  std::lock_guard lock(m_mutex);
  if (m_sink) m_sink->documentAdded(session, document);
}

std::shared_ptr<HeapSession> DebugService::sessionOf(script::ScriptHeap& heap) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_sessions.find(&heap);
  return it == m_sessions.end() ? nullptr : it->second;
}

void DebugService::heapCreated(script::ScriptHeap& heap, std::shared_ptr<DebugTransport> transport) {
  auto session = std::make_shared<HeapSession>(heap.threadId(), std::move(transport), *this);
  // The control refers to the heap itself, so it must be cleared before the heap is gone.
  // heapDestroying does that.
  session->setAbortControl([&heap](bool abort) { heap.setDebuggerEvaluationAbort(abort); });
  session->start();
  std::lock_guard lock(m_mutex);
  m_sessions[&heap] = session;
  if (m_sink) m_sink->sessionAdded(session);
}

void DebugService::heapDestroying(script::ScriptHeap& heap) {
  // This reference keeps the session alive after it leaves the map. It is stopped outside the
  // lock, so that a break being reported on its reader thread can still get the mutex.
  std::shared_ptr<HeapSession> session;
  {
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(&heap);
    if (it == m_sessions.end()) return;
    session = it->second;
    m_sessions.erase(it);
    if (m_sink) m_sink->sessionRemoved(session);
  }
  session->setAbortControl(nullptr);
  session->stop();
}

void DebugService::documentAdded(script::ScriptHeap& heap, std::shared_ptr<const script::ScriptDocument> document) {
  const auto session = sessionOf(heap);
  if (!session) return;
  session->addDocument(document);
  std::lock_guard lock(m_mutex);
  if (m_sink) m_sink->documentAdded(session, document);
}

void DebugService::windowClosed(script::ScriptHeap& heap, std::uint64_t windowId) {
  const auto session = sessionOf(heap);
  if (!session) return;
  session->removeWindowDocuments(windowId);
  std::lock_guard lock(m_mutex);
  if (m_sink) m_sink->windowClosed(session, windowId);
}

void DebugService::compiling(script::ScriptHeap& heap, std::shared_ptr<const script::ScriptDocument> document) {
  if (const auto session = sessionOf(heap)) session->setCompiling(std::move(document));
}

bool DebugService::takeErrorGivenToDebugger(script::ScriptHeap& heap) {
  const auto session = sessionOf(heap);
  return session && session->takeErrorGivenToDebugger();
}

void DebugService::breakHappened(const std::shared_ptr<ScriptSession>& session, BreakEvent event) {
  bool taken = false;
  {
    std::lock_guard lock(m_mutex);
    taken = m_sink != nullptr && m_sink->takeBreak(session, event);
  }
  // Covers both a missing sink and one that declines the break. The script would otherwise stay
  // paused with nobody to resume it.
  if (!taken) session->resume();
}

}  // namespace ombrix::host::debug
