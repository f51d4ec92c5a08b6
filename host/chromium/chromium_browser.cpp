/*
 * Starts chromium, opens one page in it and carries commands and events between that page and its
 * users. Replies on the connection's reader thread move the page from Attaching to Attached or
 * Failed; until then Send queues commands and Call waits. One mutex guards the page's state, the
 * queue, the session and the event handler, and it is released before a command goes out or a
 * handler runs. Stop drops the event handler, closes the connection and then ends the process.
 */
#include "host/chromium/chromium_browser.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace ombrix::host::chromium {

using nlohmann::json;

namespace {

// The string member `name` of a successful reply's result; empty otherwise.
std::string ResultMember(const DevToolsReply& reply, const char* name) {
  if (!reply.ok) return {};
  // Parsing with exceptions off turns bad text into a discarded value, which is no object, so it
  // ends as an empty string too.
  const json result = json::parse(reply.result, nullptr, false);
  return result.is_object() ? result.value(name, "") : "";
}

std::string Failure(const DevToolsReply& reply) { return "chromium gave no page: " + (reply.ok ? reply.result : reply.error); }

}  // namespace

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::Launch(const LaunchOptions& options, std::string* error) {
  auto process = ChromiumProcess::Start(options, error);
  if (!process) return nullptr;
  std::shared_ptr<ChromiumBrowser> browser(new ChromiumBrowser(std::move(process)));
  browser->AttachPage();
  return browser;
}

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::Start(const LaunchOptions& options, std::string* error) {
  auto browser = Launch(options, error);
  if (!browser || !browser->WaitForPage(std::chrono::seconds(60), error)) return nullptr;
  return browser;
}

ChromiumBrowser::ChromiumBrowser(std::unique_ptr<ChromiumProcess> process) : m_process(std::move(process)) {
  // The connection gets duplicates of the descriptors: closing those leaves the process's own pair
  // open.
  m_connection = std::make_unique<DevToolsConnection>(dup(m_process->commandPipe()), dup(m_process->messagePipe()),
                                                      [this](const DevToolsEvent& event) { Dispatch(event); });
}

// The mutex and the handler are declared after m_connection and so are destroyed before it; the
// connection has to be closed here, while Dispatch can still use them.
ChromiumBrowser::~ChromiumBrowser() { Stop(); }

// The replies come on the reader thread, which ends with the connection, before this object.
void ChromiumBrowser::AttachPage() {
  m_connection->Send("Target.createTarget", R"({"url": "about:blank"})", {}, [this](DevToolsReply target) {
    const std::string targetId = ResultMember(target, "targetId");
    if (targetId.empty()) return PageFailed(Failure(target));
    m_connection->Send("Target.attachToTarget", json{{"targetId", targetId}, {"flatten", true}}.dump(), {},
                       [this](DevToolsReply attached) {
                         const std::string sessionId = ResultMember(attached, "sessionId");
                         if (sessionId.empty()) return PageFailed(Failure(attached));
                         PageAttached(sessionId);
                       });
  });
}

void ChromiumBrowser::PageAttached(const std::string& sessionId) {
  std::unique_lock lock(m_mutex);
  // Set before the queue goes out, so that Dispatch already lets through the events those commands
  // cause.
  m_sessionId = sessionId;
  // Commands sent meanwhile join the end of the queue: the page counts as there once it is empty.
  while (!m_waiting.empty()) {
    Command command = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Sending happens without the lock. The state is still Attaching, so a command given by
    // another thread meanwhile joins the queue instead of overtaking it.
    lock.unlock();
    m_connection->Send(command.method, command.params, sessionId, std::move(command.done));
    lock.lock();
  }
  m_pageState = PageState::Attached;
  lock.unlock();
  m_pageChanged.notify_all();
}

void ChromiumBrowser::PageFailed(const std::string& error) {
  std::deque<Command> waiting;
  {
    std::lock_guard lock(m_mutex);
    m_pageState = PageState::Failed;
    m_pageError = error;
    // Taken out under the lock but answered after it, so that a done handler may call Send again;
    // the state being Failed, that call is answered at once.
    waiting.swap(m_waiting);
  }
  m_pageChanged.notify_all();
  for (Command& command : waiting) command.done({false, {}, error});
}

bool ChromiumBrowser::WaitForPage(std::chrono::milliseconds timeout, std::string* error) {
  std::unique_lock lock(m_mutex);
  m_pageChanged.wait_for(lock, timeout, [this] { return m_pageState != PageState::Attaching; });
  if (m_pageState == PageState::Attached) return true;
  if (error) *error = m_pageState == PageState::Failed ? m_pageError : "chromium gave no page in time";
  return false;
}

void ChromiumBrowser::SetPageEventHandler(PageEventHandler handler) {
  bool replaced = false;
  {
    std::lock_guard lock(m_mutex);
    replaced = m_handler != nullptr;
    // Shared ownership keeps a handler alive for a Dispatch that has already copied the pointer
    // when it is replaced.
    m_handler = handler ? std::make_shared<PageEventHandler>(std::move(handler)) : nullptr;
  }
  // The reply comes on the reader thread after the event it may be handling: once it is
  // here, the previous handler runs no more.
  if (replaced && m_connection) m_connection->Call("Browser.getVersion", "{}", {}, std::chrono::seconds(2));
}

void ChromiumBrowser::Dispatch(const DevToolsEvent& event) {
  std::shared_ptr<PageEventHandler> handler;
  {
    std::lock_guard lock(m_mutex);
    // The second test matters before the page is attached: a browser-wide event has an empty
    // session id, which would then equal the empty m_sessionId.
    if (event.sessionId != m_sessionId || m_sessionId.empty()) return;
    handler = m_handler;
  }
  if (handler) (*handler)(event.method, event.params);
}

std::string ChromiumBrowser::sessionId() {
  std::lock_guard lock(m_mutex);
  return m_sessionId;
}

DevToolsReply ChromiumBrowser::Call(std::string_view method, std::string_view params, std::chrono::milliseconds timeout) {
  // One limit covers both waits: with 10 s given and the page there after 3 s, the command itself
  // gets 7 s.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string error;
  if (!WaitForPage(timeout, &error)) return {false, {}, error};
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return m_connection->Call(method, params, sessionId(), std::max(left, std::chrono::milliseconds(0)));
}

void ChromiumBrowser::Send(std::string_view method, std::string_view params, DevToolsConnection::ReplyHandler done) {
  std::unique_lock lock(m_mutex);
  if (m_pageState == PageState::Attaching) {
    m_waiting.push_back({std::string(method), std::string(params), std::move(done)});
    return;
  }
  const bool failed = m_pageState == PageState::Failed;
  const std::string error = m_pageError;
  const std::string session = m_sessionId;
  lock.unlock();
  // Without a page, done runs here on the caller's thread before Send returns, not on the reader
  // thread.
  if (failed) return done({false, {}, error});
  m_connection->Send(method, params, session, std::move(done));
}

void ChromiumBrowser::Stop() {
  SetPageEventHandler(nullptr);
  if (m_connection) m_connection->Close();
  if (m_process) m_process->Stop();
}

}  // namespace ombrix::host::chromium
