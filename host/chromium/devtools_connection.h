// A client of the debugging protocol over its pipe: commands get increasing ids and their
// replies are matched by id; events (messages without an id) go to one handler in the order
// they arrive. Commands for an attached target carry its session id. Parameters, results
// and event parameters are JSON texts.
//
// Owns: the pipe. Thread: commands from any thread; reply callbacks and the event handler run
// on the pipe's reader thread, so they must not wait for another reply.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/chromium/devtools_pipe.h"

namespace ombrix::host::chromium {

struct DevToolsReply {
  bool ok = false;
  std::string result;  // the reply's "result" object
  std::string error;   // the reply's error message, or why there was no reply
};

struct DevToolsEvent {
  std::string method;
  std::string params;
  std::string sessionId;  // empty for the browser's own events
};

class DevToolsConnection {
 public:
  using ReplyHandler = std::function<void(DevToolsReply)>;
  using EventHandler = std::function<void(const DevToolsEvent&)>;

  // Takes both descriptors; events reach handler from the start.
  DevToolsConnection(int writeFd, int readFd, EventHandler handler);
  ~DevToolsConnection();
  DevToolsConnection(const DevToolsConnection&) = delete;
  DevToolsConnection& operator=(const DevToolsConnection&) = delete;

  // done runs once: with the reply, or failed when the connection ends first.
  void Send(std::string_view method, std::string_view params, std::string_view sessionId, ReplyHandler done);
  // Sends and waits at most timeout; never on the reader thread.
  DevToolsReply Call(std::string_view method, std::string_view params = "{}", std::string_view sessionId = {},
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the peer has closed its end (or the time-out); true when it has.
  bool WaitUntilClosed(std::chrono::milliseconds timeout);
  bool closed() const;
  // Stops reading; pending commands fail.
  void Close();

 private:
  void Receive(const std::string& message);
  void Closed();

  mutable std::mutex m_mutex;
  std::condition_variable m_closedChanged;
  std::map<std::int64_t, ReplyHandler> m_pending;
  std::int64_t m_nextId = 1;
  bool m_closed = false;
  EventHandler m_handler;
  std::unique_ptr<DevToolsPipe> m_pipe;
};

}  // namespace ombrix::host::chromium
