// A started chromium with one page (a target attached through a flat session): commands for
// the page, and the page's events, in order, to one handler. The page is attached while the
// caller goes on (chromium takes a while to start): commands sent before it is there wait for
// it and go out first, in order. The browser ends with this object.
//
// Owns: the process and the connection. Thread: commands from any thread; the event handler
// runs on the connection's reader thread and must not wait for a reply.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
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

  // Starts chromium and waits for its page; nothing, with *error set, when chromium cannot be
  // started or gives no page.
  static std::shared_ptr<ChromiumBrowser> Start(const LaunchOptions& options, std::string* error);
  // Starts chromium and attaches its page meanwhile; nothing, with *error set, when chromium
  // cannot be started. A page that does not come fails the commands given for it.
  static std::shared_ptr<ChromiumBrowser> Launch(const LaunchOptions& options, std::string* error);
  ~ChromiumBrowser();
  ChromiumBrowser(const ChromiumBrowser&) = delete;
  ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

  // Waits until the page is there; false, with *error set, when it did not come in time.
  bool WaitForPage(std::chrono::milliseconds timeout, std::string* error);
  // Events of the page from now on (the previous handler is dropped).
  void SetPageEventHandler(PageEventHandler handler);
  DevToolsReply Call(std::string_view method, std::string_view params = "{}",
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Send(std::string_view method, std::string_view params, DevToolsConnection::ReplyHandler done);
  ChromiumProcess& process() { return *m_process; }
  // Ends the browser: the connection, then every process of it.
  void Stop();

 private:
  enum class PageState { Attaching, Attached, Failed };
  struct Command {
    std::string method;
    std::string params;
    DevToolsConnection::ReplyHandler done;
  };

  explicit ChromiumBrowser(std::unique_ptr<ChromiumProcess> process);
  void AttachPage();
  void PageAttached(const std::string& sessionId);
  void PageFailed(const std::string& error);
  void Dispatch(const DevToolsEvent& event);
  std::string sessionId();

  std::unique_ptr<ChromiumProcess> m_process;
  std::unique_ptr<DevToolsConnection> m_connection;
  std::mutex m_mutex;  // guards everything below
  std::condition_variable m_pageChanged;
  PageState m_pageState = PageState::Attaching;
  std::string m_pageError;
  std::deque<Command> m_waiting;  // sent before the page was there, in order
  std::string m_sessionId;
  std::shared_ptr<PageEventHandler> m_handler;
};

}  // namespace ombrix::host::chromium
