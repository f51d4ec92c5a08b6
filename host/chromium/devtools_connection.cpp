/*
 * Matches commands written to a pipe with the replies read from it. Send stores a handler under a
 * new id and writes the command; Receive takes the handler out by that id, or passes a message
 * without an id to the event handler. Closed fails whatever is still pending. Handlers are removed
 * under m_mutex and run after it is released, so they run once and may send again.
 */
#include "host/chromium/devtools_connection.h"

#include <future>
#include <nlohmann/json.hpp>

namespace ombrix::host::chromium {

using nlohmann::json;

DevToolsConnection::DevToolsConnection(int writeFd, int readFd, EventHandler handler) : m_handler(std::move(handler)) {
  // Created last, when the other members are ready, because its callbacks use them and may come at
  // once.
  m_pipe = std::make_unique<DevToolsPipe>(
      writeFd, readFd,
      DevToolsPipe::Receiver{[this](std::string message) { Receive(message); }, [this] { Closed(); }});
}

DevToolsConnection::~DevToolsConnection() { Close(); }

void DevToolsConnection::Send(std::string_view method, std::string_view params, std::string_view sessionId,
                              ReplyHandler done) {
  json command = {{"method", method}, {"params", json::parse(params, nullptr, false)}};
  if (command["params"].is_discarded() || !command["params"].is_object()) {
    done({false, {}, "the parameters are not a JSON object"});
    return;
  }
  if (!sessionId.empty()) command["sessionId"] = sessionId;
  std::unique_lock lock(m_mutex);
  if (m_closed) {
    lock.unlock();
    done({false, {}, "the browser's connection is closed"});
    return;
  }
  const std::int64_t id = m_nextId++;
  // Stored before the write, or a quick reply would find no handler.
  m_pending.emplace(id, std::move(done));
  command["id"] = id;
  lock.unlock();
  if (!m_pipe->Send(command.dump())) {
    lock.lock();
    auto it = m_pending.find(id);
    // Closed may have taken and failed the handler meanwhile; running it again would break the
    // once-only rule.
    if (it == m_pending.end()) return;
    ReplyHandler failed = std::move(it->second);
    m_pending.erase(it);
    lock.unlock();
    failed({false, {}, "the browser's connection is closed"});
  }
}

DevToolsReply DevToolsConnection::Call(std::string_view method, std::string_view params, std::string_view sessionId,
                                       std::chrono::milliseconds timeout) {
  // Shared with the handler, because a reply may come after the time-out, when this call's locals
  // are gone.
  auto reply = std::make_shared<std::promise<DevToolsReply>>();
  std::future<DevToolsReply> answer = reply->get_future();
  Send(method, params, sessionId, [reply](DevToolsReply r) { reply->set_value(std::move(r)); });
  if (answer.wait_for(timeout) != std::future_status::ready)
    return {false, {}, "no reply from the browser to " + std::string(method)};
  return answer.get();
}

void DevToolsConnection::Receive(const std::string& message) {
  const json parsed = json::parse(message, nullptr, false);
  if (!parsed.is_object()) return;
  const auto id = parsed.find("id");
  if (id == parsed.end()) {
    DevToolsEvent event{parsed.value("method", ""), parsed.contains("params") ? parsed["params"].dump() : "{}",
                        parsed.value("sessionId", "")};
    if (m_handler) m_handler(event);
    return;
  }
  if (!id->is_number_integer()) return;
  ReplyHandler done;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_pending.find(id->get<std::int64_t>());
    if (it == m_pending.end()) return;
    done = std::move(it->second);
    m_pending.erase(it);
  }
  if (const auto error = parsed.find("error"); error != parsed.end())
    done({false, {}, error->is_object() ? error->value("message", error->dump()) : error->dump()});
  else
    done({true, parsed.contains("result") ? parsed["result"].dump() : "{}", {}});
}

void DevToolsConnection::Closed() {
  std::map<std::int64_t, ReplyHandler> pending;
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // Swapped in the same locked step that sets m_closed, so a concurrent Send either sees the
    // flag or has its handler failed here.
    pending.swap(m_pending);
  }
  m_closedChanged.notify_all();
  for (auto& [id, done] : pending) done({false, {}, "the browser's connection closed before its reply"});
}

bool DevToolsConnection::WaitUntilClosed(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // The predicate covers a connection already closed before the wait, and spurious wake-ups.
  return m_closedChanged.wait_for(lock, timeout, [this] { return m_closed; });
}

bool DevToolsConnection::closed() const {
  std::lock_guard lock(m_mutex);
  return m_closed;
}

void DevToolsConnection::Close() {
  if (m_pipe) m_pipe->Close();
}

}  // namespace ombrix::host::chromium
