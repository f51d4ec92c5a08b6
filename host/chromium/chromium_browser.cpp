#include "host/chromium/chromium_browser.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace ombrix::host::chromium {

using nlohmann::json;

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::Start(const LaunchOptions& options, std::string* error) {
  auto process = ChromiumProcess::Start(options, error);
  if (!process) return nullptr;
  std::shared_ptr<ChromiumBrowser> browser(new ChromiumBrowser(std::move(process)));
  if (!browser->AttachPage(error)) return nullptr;
  return browser;
}

ChromiumBrowser::ChromiumBrowser(std::unique_ptr<ChromiumProcess> process) : m_process(std::move(process)) {
  m_connection = std::make_unique<DevToolsConnection>(dup(m_process->commandPipe()), dup(m_process->messagePipe()),
                                                      [this](const DevToolsEvent& event) { Dispatch(event); });
}

ChromiumBrowser::~ChromiumBrowser() { Stop(); }

bool ChromiumBrowser::AttachPage(std::string* error) {
  const DevToolsReply target = m_connection->Call("Target.createTarget", R"({"url": "about:blank"})");
  const std::string targetId = target.ok ? json::parse(target.result).value("targetId", "") : "";
  const DevToolsReply attached =
      targetId.empty() ? target
                       : m_connection->Call("Target.attachToTarget", json{{"targetId", targetId}, {"flatten", true}}.dump());
  const std::string sessionId = attached.ok ? json::parse(attached.result).value("sessionId", "") : "";
  if (sessionId.empty()) *error = "chromium gave no page: " + (attached.ok ? attached.result : attached.error);
  std::lock_guard lock(m_handlerMutex);
  m_sessionId = sessionId;
  return !m_sessionId.empty();
}

void ChromiumBrowser::SetPageEventHandler(PageEventHandler handler) {
  {
    std::lock_guard lock(m_handlerMutex);
    m_handler = handler ? std::make_shared<PageEventHandler>(std::move(handler)) : nullptr;
  }
  // The reply comes on the reader thread after the event it may be handling: once it is
  // here, the previous handler runs no more.
  if (m_connection) m_connection->Call("Browser.getVersion", "{}", {}, std::chrono::seconds(2));
}

void ChromiumBrowser::Dispatch(const DevToolsEvent& event) {
  std::shared_ptr<PageEventHandler> handler;
  {
    std::lock_guard lock(m_handlerMutex);
    if (event.sessionId != m_sessionId || m_sessionId.empty()) return;
    handler = m_handler;
  }
  if (handler) (*handler)(event.method, event.params);
}

std::string ChromiumBrowser::sessionId() {
  std::lock_guard lock(m_handlerMutex);
  return m_sessionId;
}

DevToolsReply ChromiumBrowser::Call(std::string_view method, std::string_view params, std::chrono::milliseconds timeout) {
  return m_connection->Call(method, params, sessionId(), timeout);
}

void ChromiumBrowser::Send(std::string_view method, std::string_view params, DevToolsConnection::ReplyHandler done) {
  m_connection->Send(method, params, sessionId(), std::move(done));
}

void ChromiumBrowser::Stop() {
  SetPageEventHandler(nullptr);
  if (m_connection) m_connection->Close();
  if (m_process) m_process->Stop();
}

}  // namespace ombrix::host::chromium
