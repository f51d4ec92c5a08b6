// The process's script-debugging service: it follows every script heap through its session,
// and hands each break to the sink (the debug application that a debugger connects to).
// A break that no sink takes is resumed at once, so scripts run on as without a debugger.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/debug/heap_session.h"
#include "host/script/script_debug_hooks.h"

namespace ombrix::host::debug {

class BreakSink {
 public:
  virtual ~BreakSink() = default;
  virtual void sessionAdded(const std::shared_ptr<ScriptSession>& session) = 0;
  virtual void sessionRemoved(const std::shared_ptr<ScriptSession>& session) = 0;
  virtual void documentAdded(const std::shared_ptr<ScriptSession>& session,
                             const std::shared_ptr<const script::ScriptDocument>& document) = 0;
  virtual void windowClosed(const std::shared_ptr<ScriptSession>& session, std::uint64_t windowId) = 0;
  // On the session's reader thread; answers true when it has taken the break and will see to
  // the resume, false to have the service resume at once. Must not block.
  virtual bool takeBreak(const std::shared_ptr<ScriptSession>& session, const BreakEvent& event) = 0;
};

class DebugService : public script::ScriptDebugHooks, public SessionListener {
 public:
  static DebugService& instance();

  // Sessions that exist already are announced to the new sink.
  void setSink(BreakSink* sink);
  BreakSink* sink() const;
  std::vector<std::shared_ptr<ScriptSession>> sessions() const;
  std::shared_ptr<ScriptSession> sessionOfThread(DWORD threadId) const;

  // Sessions of other engines (the chromium host's pages), followed like the heaps'.
  void addSession(const std::shared_ptr<ScriptSession>& session);
  void removeSession(const std::shared_ptr<ScriptSession>& session);
  void addDocument(const std::shared_ptr<ScriptSession>& session, std::shared_ptr<const script::ScriptDocument> document);

  // ScriptDebugHooks
  void heapCreated(script::ScriptHeap& heap, std::shared_ptr<DebugTransport> transport) override;
  void heapDestroying(script::ScriptHeap& heap) override;
  void documentAdded(script::ScriptHeap& heap, std::shared_ptr<const script::ScriptDocument> document) override;
  void windowClosed(script::ScriptHeap& heap, std::uint64_t windowId) override;
  void compiling(script::ScriptHeap& heap, std::shared_ptr<const script::ScriptDocument> document) override;
  bool takeErrorGivenToDebugger(script::ScriptHeap& heap) override;

  // SessionListener
  void breakHappened(const std::shared_ptr<ScriptSession>& session, BreakEvent event) override;

 private:
  std::shared_ptr<HeapSession> sessionOf(script::ScriptHeap& heap) const;
  std::vector<std::shared_ptr<ScriptSession>> sessionsLocked() const;

  mutable std::mutex m_mutex;
  std::map<script::ScriptHeap*, std::shared_ptr<HeapSession>> m_sessions;
  std::vector<std::shared_ptr<ScriptSession>> m_engineSessions;
  BreakSink* m_sink = nullptr;
};

}  // namespace ombrix::host::debug
