/*
 * Runs a reader thread that decodes the engine's messages, hands replies and errors to the
 * handlers that wait for them, and turns throw and status notifications into break events for the
 * listener. Replies are paired with requests by order alone, through a queue of handlers filled in
 * sending order. One mutex guards that queue, the pause flags and the documents; reply handlers
 * and the listener are called without it, since they may lock the session again. Until the resume
 * sent by start is answered, statuses are ignored.
 */
#include "host/debug/heap_session.h"

#include <utility>

#include "host/script/engine_text.h"

namespace ombrix::host::debug {
namespace {

// Replies to a waiting caller, who may have stopped waiting.
struct ReplyWaiter {
  std::mutex mutex;
  std::condition_variable ready;
  bool arrived = false;
  std::optional<DebugMessage> reply;
};

}  // namespace

HeapSession::HeapSession(DWORD threadId, std::shared_ptr<DebugTransport> transport, SessionListener& listener)
    : m_threadId(threadId), m_transport(std::move(transport)), m_listener(listener) {}

HeapSession::~HeapSession() { stop(); }

void HeapSession::start() {
  m_reader = std::thread([this] { readLoop(); });
  // The flag falls only when this resume is answered or fails. Until then handleStatus drops what
  // the engine reports, so the starting pause does not reach the listener as a break.
  send(command::Resume, {}, [this](const std::optional<DebugMessage>&) {
    std::lock_guard lock(m_mutex);
    m_attachPause = false;
  });
}

void HeapSession::stop() {
  // Closing comes first because it wakes the reader and lets its loop end; a join before it could
  // wait for ever.
  m_transport->close();
  if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
}

bool HeapSession::paused() const {
  std::lock_guard lock(m_mutex);
  // The heap counts as running from the moment a resume is sent, although m_paused stays true
  // until the engine reports its new status.
  return m_paused && !m_resumeSent;
}

void HeapSession::send(std::int32_t commandNumber, const std::vector<Dvalue>& arguments, ReplyHandler handler) {
  const std::string bytes = encodeRequest(commandNumber, arguments);
  {
    // Sending and queueing share one lock. If two callers could interleave between the steps,
    // their handlers would stand in another order than their requests, and each would get the
    // other's reply.
    std::lock_guard lock(m_mutex);
    if (m_transport->send(bytes)) {
      m_pendingReplies.push_back(std::move(handler));
      return;
    }
  }
  // Reached when the transport is closed. The lock is released by now, which handlers such as the
  // one in start rely on, as they take it themselves.
  if (handler) handler(std::nullopt);
}

// Must not be called on the reader thread, for instance from a reply handler: that thread delivers
// the reply, so the wait could only end by time-out.
std::optional<DebugMessage> HeapSession::request(std::int32_t commandNumber, const std::vector<Dvalue>& arguments,
                                                 std::chrono::milliseconds timeout) {
  // Owned jointly with the handler, so a reply that comes after the time-out still finds a waiter
  // to write into.
  auto waiter = std::make_shared<ReplyWaiter>();
  send(commandNumber, arguments, [waiter](std::optional<DebugMessage> reply) {
    {
      std::lock_guard lock(waiter->mutex);
      waiter->reply = std::move(reply);
      waiter->arrived = true;
    }
    waiter->ready.notify_all();
  });
  std::unique_lock lock(waiter->mutex);
  if (!waiter->ready.wait_for(lock, timeout, [&] { return waiter->arrived; })) return std::nullopt;
  return std::move(waiter->reply);
}

std::optional<std::vector<CallFrame>> HeapSession::callStack(std::chrono::milliseconds timeout) {
  if (!paused()) return std::nullopt;
  const auto reply = request(command::GetCallStack, {}, timeout);
  if (!reply || reply->kind != DvalueType::Reply) return std::nullopt;
  std::vector<CallFrame> frames;
  // Four values make one frame, and an incomplete group at the end is dropped: with 9 values, i
  // takes 0 and 4, and the ninth value is left out.
  for (std::size_t i = 0; i + 3 < reply->values.size(); i += 4) {
    frames.push_back({reply->textAt(i), reply->textAt(i + 1), static_cast<std::uint32_t>(reply->integerAt(i + 2)),
                      static_cast<std::uint32_t>(reply->integerAt(i + 3))});
  }
  return frames;
}

void HeapSession::abortEvaluation() {
  std::lock_guard lock(m_mutex);
  // Called under the lock, so once setAbortControl has replaced the control, no call through the
  // old one is still running. The control must therefore not call back into the session.
  if (m_abortControl) m_abortControl(true);
}

void HeapSession::setAbortControl(std::function<void(bool)> control) {
  std::lock_guard lock(m_mutex);
  m_abortControl = std::move(control);
}

void HeapSession::evaluate(std::int32_t level, const std::string& expression,
                           std::function<void(std::optional<EvalReply>)> done) {
  {
    std::lock_guard lock(m_mutex);
    if (m_abortControl) m_abortControl(false);  // an earlier abort must not reach this one
  }
  send(command::Eval, {Dvalue::ofInteger(level), Dvalue::ofString(expression)},
       [done = std::move(done)](std::optional<DebugMessage> reply) {
         // An error message, a reply with fewer than two values and a lost connection all reach
         // the caller as no result.
         if (!reply || reply->kind != DvalueType::Reply || reply->values.size() < 2) return done(std::nullopt);
         done(EvalReply{reply->integerAt(0) != 0, reply->values[1]});
       });
}

void HeapSession::resume() {
  bool pauseAgain = false;
  {
    std::lock_guard lock(m_mutex);
    if (!m_paused || m_resumeSent) return;
    m_resumeSent = true;
    // The engine has used up the absorbed request in this stop. Clearing m_pauseRequested as well
    // lets requestPause below send a new one; otherwise it would return early.
    pauseAgain = std::exchange(m_pauseAbsorbed, false);
    if (pauseAgain) m_pauseRequested = false;
  }
  send(command::Resume, {}, nullptr);
  if (pauseAgain) requestPause();
}

void HeapSession::requestPause() {
  {
    std::lock_guard lock(m_mutex);
    if (m_pauseRequested) return;
    m_pauseRequested = true;
  }
  // The handler holds the session weakly because it waits in the session's own queue; a strong
  // pointer there would be a cycle.
  send(command::Pause, {}, [weak = weak_from_this()](const std::optional<DebugMessage>&) {
    // A pause that reaches a heap which is already paused ends with that pause; remember it
    // so that the resume asks again.
    if (auto self = weak.lock()) {
      std::lock_guard lock(self->m_mutex);
      if (self->m_paused && self->m_pauseRequested) self->m_pauseAbsorbed = true;
    }
  });
}

void HeapSession::addDocument(std::shared_ptr<const script::ScriptDocument> document) {
  std::lock_guard lock(m_mutex);
  // A document added under a name already present replaces the earlier one.
  m_documents[document->engineName()] = std::move(document);
}

void HeapSession::removeWindowDocuments(std::uint64_t windowId) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_documents, [&](const auto& entry) { return entry.second->windowId() == windowId; });
}

std::shared_ptr<const script::ScriptDocument> HeapSession::document(const std::string& engineFile) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_documents.find(engineFile);
  return it == m_documents.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<const script::ScriptDocument>> HeapSession::documents() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::shared_ptr<const script::ScriptDocument>> all;
  for (const auto& entry : m_documents) all.push_back(entry.second);
  return all;
}

void HeapSession::setCompiling(std::shared_ptr<const script::ScriptDocument> document) {
  std::lock_guard lock(m_mutex);
  m_compiling = std::move(document);
  // Resetting the flag with each change of document gives every compilation one break of its own.
  m_compileBreakGiven = false;
}

void HeapSession::readLoop() {
  DebugMessageDecoder decoder(true);
  DebugMessage message;
  std::string handshake;
  while (!m_transport->receiveEnded()) {
    const std::string bytes = m_transport->receive(std::chrono::milliseconds(200));
    if (bytes.empty()) continue;
    decoder.feed(bytes);
    for (;;) {
      const auto result = decoder.next(message, handshake);
      if (result == DebugMessageDecoder::Result::NeedMore) break;
      if (result == DebugMessageDecoder::Result::Malformed) {
        m_transport->close();  // the engine detaches; its scripts run on undebugged
        break;
      }
      if (result == DebugMessageDecoder::Result::Message) handle(message);
    }
  }
  // The transport is closed by now, so send refuses new requests and none can join the queue after
  // it is emptied here.
  failPendingReplies();
}

void HeapSession::handle(const DebugMessage& message) {
  // An error answers a request just as a reply does. Leaving its handler in the queue would shift
  // each later reply to the wrong request.
  if (message.kind == DvalueType::Reply || message.kind == DvalueType::Error) {
    ReplyHandler handler;
    {
      std::lock_guard lock(m_mutex);
      if (m_pendingReplies.empty()) return;
      handler = std::move(m_pendingReplies.front());
      m_pendingReplies.pop_front();
    }
    // A null handler only keeps the place of a request whose reply nobody needs, such as the
    // resume sent by resume().
    if (handler) handler(message);
    return;
  }
  if (message.kind != DvalueType::Notify) return;
  switch (message.integerAt(0)) {
    case command::Status:
      // A pause taken before any script runs (the outermost call lets the engine read its
      // commands first) is reported without a statement; the engine stops at the first one.
      handleStatus(message.integerAt(1) == 1, message.values.size() > 2 && message.values[2].type != DvalueType::Undefined);
      break;
    case command::Throw:
      // The throw is only noted here; the break is raised when a paused status follows. The
      // document stays null until handleStatus looks it up.
      if (message.integerAt(1) != 0) {
        std::lock_guard lock(m_mutex);
        m_fatalThrow = BreakEvent{BreakEvent::Kind::Error, script::fromEngineText(message.textAt(2)),
                                  message.textAt(3), static_cast<std::uint32_t>(message.integerAt(4)), nullptr};
      }
      break;
    default:
      break;
  }
}

void HeapSession::handleStatus(bool nowPaused, bool atStatement) {
  BreakEvent event;
  bool quietResume = false;
  {
    std::lock_guard lock(m_mutex);
    if (m_attachPause) return;
    // Only the step from running to paused goes further. A repeated paused status or a running one
    // just updates the flag.
    if (!nowPaused || m_paused) {
      m_paused = nowPaused;
      return;
    }
    if (!atStatement && !m_fatalThrow) {
      // Not stopped yet: ask again. The engine answers when it next reads its commands, on its
      // way to the first statement, so the question waits in the engine, not here.
      m_pendingReplies.push_back(nullptr);
      // The lock is held since the push, so on failure the last entry is still the one just added.
      // Calling send() here would lock the mutex a second time.
      if (!m_transport->send(encodeRequest(command::TriggerStatus))) m_pendingReplies.pop_back();
      return;
    }
    m_paused = true;
    m_resumeSent = false;
    // An error takes precedence over a requested pause, which then stays noted; with neither, the
    // event keeps its default kind.
    if (m_fatalThrow) {
      event = std::move(*m_fatalThrow);
      m_fatalThrow.reset();
      if (m_compiling) {
        event.kind = BreakEvent::Kind::CompileError;
        event.document = m_compiling;
        // The compiler throws its error a second time on the way out: one break is enough.
        quietResume = std::exchange(m_compileBreakGiven, true);
      } else if (const auto it = m_documents.find(event.engineFile); it != m_documents.end()) {
        event.document = it->second;
      }
    } else if (m_pauseRequested) {
      event.kind = BreakEvent::Kind::Halt;
      m_pauseRequested = false;
    }
  }
  // Done after the lock is released, because resume() takes it again and the listener is handed
  // the session to call.
  if (quietResume) {
    resume();
  } else {
    m_listener.breakHappened(shared_from_this(), std::move(event));
  }
}

void HeapSession::failPendingReplies() {
  std::deque<ReplyHandler> pending;
  {
    std::lock_guard lock(m_mutex);
    pending.swap(m_pendingReplies);
  }
  for (auto& handler : pending) {
    if (handler) handler(std::nullopt);
  }
}

}  // namespace ombrix::host::debug
