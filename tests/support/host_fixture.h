// Starting the host in-process for tests: a private machine (registry file and drive folder),
// a local HTTP server that serves tests/pages under /pages/, addresses of those pages as
// files and over HTTP, and browser windows that are waited for until their queued work
// (navigations, frames, scripts) has run. EventRecorder is a DWebBrowserEvents2 sink that
// writes down each event it receives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/browser/browser_window.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {

class HostFixture {
 public:
  HostFixture();

  std::u16string FileUrl(const std::string& page) const;
  std::u16string HttpUrl(const std::string& page) const;
  LocalHttpServer& server() { return m_server; }
  const IsolatedMachine& machine() const { return m_machine; }

  // A window on url (empty: none), waited for until it has settled.
  std::unique_ptr<host::BrowserWindow> Open(const std::u16string& url, host::BrowserOptions options = {});

 private:
  IsolatedMachine m_machine;
  LocalHttpServer m_server;
};

// Each event as "Name" or "Name(argument)", where the argument is the address (shortened to
// its last part) of BeforeNavigate2, NavigateComplete2 and DocumentComplete, and "top" or
// "frame" tells which browser object sent it.
class EventRecorder {
 public:
  // Subscribes to browser's events; on the window's thread.
  explicit EventRecorder(IWebBrowser2* browser);
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  std::vector<std::string> events() const;
  void Clear();
  // Called with every event, after it is written down (on the window's thread).
  void OnEvent(std::function<void(DISPID, DISPPARAMS*)> handler);

  struct Sink;

 private:
  std::shared_ptr<Sink> m_sink;
};

}  // namespace ombrix::test
