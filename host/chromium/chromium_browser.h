// A started chromium with one page (a target attached through a flat session): commands for
// the page, and the page's events, in order, to one handler. The browser ends with this object.
//
// Owns: the process and the connection. Thread: commands from any thread; the event handler
// runs on the connection's reader thread and must not wait for a reply.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/chromium/chromium_process.h"
#include "host/chromium/devtools_connection.h"

namespace ombrix::host::chromium {

class ChromiumBrowser {
 public:
  using PageEventHandler = std::function<void(const std::string& method, const std::string& params)>;

  // Nothing, with *error set, when chromium cannot be started or gives no page.
  static std::shared_ptr<ChromiumBrowser> Start(const LaunchOptions& options, std::string* error);
  ~ChromiumBrowser();
  ChromiumBrowser(const ChromiumBrowser&) = delete;
  ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

  // Events of the page from now on (the previous handler is dropped).
  void SetPageEventHandler(PageEventHandler handler);
  DevToolsReply Call(std::string_view method, std::string_view params = "{}",
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Send(std::string_view method, std::string_view params, DevToolsConnection::ReplyHandler done);
  ChromiumProcess& process() { return *m_process; }
  // Ends the browser: the connection, then every process of it.
  void Stop();

 private:
  explicit ChromiumBrowser(std::unique_ptr<ChromiumProcess> process);
  bool AttachPage(std::string* error);
  void Dispatch(const DevToolsEvent& event);
  std::string sessionId();

  std::unique_ptr<ChromiumProcess> m_process;
  std::unique_ptr<DevToolsConnection> m_connection;
  std::mutex m_handlerMutex;  // guards the session id and the handler
  std::string m_sessionId;
  std::shared_ptr<PageEventHandler> m_handler;
};

}  // namespace ombrix::host::chromium
