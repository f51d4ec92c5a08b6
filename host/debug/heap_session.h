// The debugging service's view of one script heap: it reads what the engine's debugger
// writes, tells breaks apart (uncaught error, compile failure, requested pause, break
// statement), and sends requests whose replies it matches in order.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/debug/debug_protocol.h"
#include "host/debug/debug_transport.h"
#include "host/debug/script_session.h"
#include "host/script/script_document.h"
#include "platform/base/types.h"

namespace ombrix::host::debug {

class HeapSession : public ScriptSession, public std::enable_shared_from_this<HeapSession> {
 public:
  using ReplyHandler = std::function<void(std::optional<DebugMessage>)>;

  HeapSession(DWORD threadId, std::shared_ptr<DebugTransport> transport, SessionListener& listener);
  ~HeapSession();
  HeapSession(const HeapSession&) = delete;
  HeapSession& operator=(const HeapSession&) = delete;

  // Starts reading and lets the engine leave the pause it starts in.
  void start();
  // Closes the connection and waits for the reader.
  void stop();

  DWORD threadId() const override { return m_threadId; }
  bool paused() const override;

  // Sends a request; the handler gets its reply (or nothing when the connection ends).
  void send(std::int32_t command, const std::vector<Dvalue>& arguments, ReplyHandler handler);
  // Sends and waits at most `timeout` for the reply.
  std::optional<DebugMessage> request(std::int32_t command, const std::vector<Dvalue>& arguments,
                                      std::chrono::milliseconds timeout);

  // The frames of the paused heap, innermost first; nothing when not paused or on failure.
  std::optional<std::vector<CallFrame>> callStack(std::chrono::milliseconds timeout) override;
  // Evaluates in the frame at `level` (-1 innermost) of the paused heap.
  void evaluate(std::int32_t level, const std::string& expression,
                std::function<void(std::optional<EvalReply>)> done) override;
  // Stops the evaluation that runs in the paused heap (it fails with a time-out error).
  void abortEvaluation() override;
  // How the session reaches its heap's evaluation abort; cleared before the heap ends.
  void setAbortControl(std::function<void(bool)> control);
  // Lets a paused heap go on; a pause requested meanwhile is requested again.
  void resume() override;
  // Asks the heap to pause when it next runs script (at most one request outstanding).
  void requestPause() override;

  // Documents of the heap, by the name the engine compiles them under.
  void addDocument(std::shared_ptr<const script::ScriptDocument> document);
  void removeWindowDocuments(std::uint64_t windowId);
  std::shared_ptr<const script::ScriptDocument> document(const std::string& engineFile) const;
  std::vector<std::shared_ptr<const script::ScriptDocument>> documents() const override;
  void setCompiling(std::shared_ptr<const script::ScriptDocument> document);

  // Set when a connected debugger was given an error, taken by the engine once.
  void markErrorGivenToDebugger() override { m_errorGivenToDebugger = true; }
  bool takeErrorGivenToDebugger() { return m_errorGivenToDebugger.exchange(false); }

 private:
  void readLoop();
  void handle(const DebugMessage& message);
  void handleStatus(bool nowPaused, bool atStatement);
  void failPendingReplies();

  const DWORD m_threadId;
  std::shared_ptr<DebugTransport> m_transport;
  SessionListener& m_listener;
  std::thread m_reader;

  mutable std::mutex m_mutex;  // guards everything below
  std::deque<ReplyHandler> m_pendingReplies;
  bool m_paused = false;
  bool m_resumeSent = false;
  bool m_pauseRequested = false;
  bool m_pauseAbsorbed = false;  // a pause request that arrived while already paused
  bool m_attachPause = true;     // the pause the engine starts in, until its resume is answered
  std::optional<BreakEvent> m_fatalThrow;
  std::shared_ptr<const script::ScriptDocument> m_compiling;
  bool m_compileBreakGiven = false;
  std::map<std::string, std::shared_ptr<const script::ScriptDocument>> m_documents;
  std::atomic<bool> m_errorGivenToDebugger{false};
  std::function<void(bool)> m_abortControl;
};

}  // namespace ombrix::host::debug
