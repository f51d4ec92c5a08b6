/*
 * Runs a browser window's pages in chromium and keeps the window's own frames, documents and
 * history in step with them. Navigation starts on the window's thread: scripts collected for the
 * page are installed, the address is loaded, and the live markup is copied into the window's
 * document. Events arrive on chromium's reader thread, which must not wait for replies, so work on
 * the window is posted to its thread. The two threads meet in the mutex-guarded m_load and in
 * m_staleDocuments. Each commit of a main-frame document gets a number, by which a wait knows its
 * own page.
 */
#include "host/chromium/chromium_page_engine.h"

#include <algorithm>
#include <utility>
#include <nlohmann/json.hpp>

#include "host/browser/browser_window.h"
#include "host/browser/web_browser_object.h"
#include "host/chromium/chromium_page_window.h"
#include "host/chromium/chromium_remote_object.h"
#include "host/chromium/document_change_script.h"
#include "host/chromium/live_document.h"
#include "host/chromium/navigation_history.h"
#include "host/chromium/page_dialog_answer.h"
#include "host/chromium/native_object_properties.h"
#include "host/chromium/native_object_script.h"
#include "host/chromium/page_timer_script.h"
#include "host/debug/debug_service.h"
#include "host/dom/document_object.h"
#include "host/script/host_com_module.h"
#include "platform/base/text_conversion.h"
#include "platform/base/thread.h"

namespace ombrix::host::chromium {

using nlohmann::json;

namespace {

// By default dump() throws on text that is not valid UTF-8; text from pages and add-ons passes
// through here, so bad bytes are replaced instead.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// A round trip past the tasks the page has queued (see page_timer_script.h).
std::string AfterTasksProbe() {
  // The typeof test lets a document without the helper answer 0 at once instead of throwing. With
  // awaitPromise, the reply otherwise comes only when the helper's promise settles.
  const std::string expression = std::string("typeof __ombrixAfterTasks === 'function' ? __ombrixAfterTasks() : 0") + kHostScriptUrlLine;
  return Dump(json{{"expression", expression}, {"awaitPromise", true}});
}

// How long an interrupted load waits for the engine to end the page's script.
constexpr std::chrono::seconds kTerminationWait{2};

// The positions of browser's frame and of its ancestors among their siblings, from the top.
std::vector<int> FramePath(WebBrowserObject& browser) {
  // The walk goes from the frame upwards, so each position is put in front: the second frame
  // inside the page's first frame gives {0, 1}. The top-level page gives an empty path.
  std::vector<int> path;
  for (WebBrowserObject* frame = &browser; frame->parentBrowser() != nullptr; frame = frame->parentBrowser()) {
    const auto& siblings = frame->parentBrowser()->frames();
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [&](const auto& sibling) { return WebBrowserObject::From(sibling.Get()) == frame; });
    path.insert(path.begin(), static_cast<int>(it - siblings.begin()));
  }
  return path;
}

// The script, run in the frame at path from the top-level page's scope (same-origin frames).
std::string ScriptInFrame(const std::vector<int>& path, const std::string& script) {
  // For {0, 1} and the script f() this gives window.frames[0].frames[1].eval("f()"). Dumping the
  // script as a JSON string does the quoting that eval's argument needs.
  if (path.empty()) return script;
  std::string frame = "window";
  for (int index : path) frame += ".frames[" + std::to_string(index) + "]";
  return frame + ".eval(" + Dump(json(script)) + ")";
}

}  // namespace

// What the page keeps for the objects it described: read and let go through the protocol.
class PageObjects final : public RemoteObjectOwner {
 public:
  explicit PageObjects(std::shared_ptr<ChromiumBrowser> browser) : m_browser(std::move(browser)) {}

  // Gives the property's description as JSON text: empty when the call fails or the script throws,
  // and {} when the result carries no value. It waits up to 2 s for the reply, so it must not be
  // called on the reader thread.
  std::string ReadProperty(int contextId, long long id, std::u16string_view name) override {
    const json command = {{"expression", "__ombrixNative.property(" + std::to_string(id) + ", " +
                                             Dump(json(WideToUtf8(name))) + ")"},
                          {"contextId", contextId},
                          {"returnByValue", true}};
    const DevToolsReply reply = m_browser->Call("Runtime.evaluate", Dump(command), std::chrono::seconds(2));
    const json result = reply.ok ? json::parse(reply.result, nullptr, false) : json();
    if (!result.is_object() || result.contains("exceptionDetails")) return {};
    return Dump(result.value("result", json::object()).value("value", json::object()));
  }

  // Nothing depends on the outcome, so no reply is waited for. The context id goes along because
  // the id is looked up in the script context that described the object.
  void Release(int contextId, long long id) override {
    const json command = {{"expression", "__ombrixNative.release(" + std::to_string(id) + ")"}, {"contextId", contextId}};
    m_browser->Send("Runtime.evaluate", Dump(command), [](DevToolsReply) {});
  }

 private:
  std::shared_ptr<ChromiumBrowser> m_browser;
};

ChromiumPageEngine::ChromiumPageEngine(BrowserWindow& window, std::shared_ptr<ChromiumBrowser> browser,
                                       std::chrono::milliseconds loadLimit, PagePictures pictures)
    : m_window(window),
      m_browser(std::move(browser)),
      m_session(std::make_shared<ChromiumScriptSession>(GetCurrentThreadId(), m_browser, debug::DebugService::instance())),
      m_objects(std::make_shared<PageObjects>(m_browser)),
      m_activity(std::make_shared<PageActivity>([browser = m_browser](std::function<void()> answered) {
        // Holds the browser and not the engine, so that a late reply does not reach into an engine
        // that is gone. A failed reply counts as an answer too.
        browser->Send("Runtime.evaluate", AfterTasksProbe(), [answered = std::move(answered)](DevToolsReply) { answered(); });
      })),
      m_loadLimit(loadLimit),
      m_view(window.documentView(), m_browser, pictures) {
  // Set before the domains are enabled, so that the first events they send are not lost. It
  // captures this, which is why Close has to take it away again.
  m_browser->SetPageEventHandler([this](const std::string& method, const std::string& params) { HandleEvent(method, params); });
  // The page's commands run in order: only the last one is waited for.
  m_browser->Send("Runtime.enable", "{}", [](DevToolsReply) {});
  m_browser->Send("Page.enable", "{}", [](DevToolsReply) {});
  m_browser->Send("Network.enable", "{}", [](DevToolsReply) {});
  m_browser->Send("Runtime.addBinding", Dump(json{{"name", kNativeCallBinding}}), [](DevToolsReply) {});
  m_browser->Send("Runtime.addBinding", Dump(json{{"name", kTimerBinding}}), [](DevToolsReply) {});
  m_browser->Send("Runtime.addBinding", Dump(json{{"name", kDocumentChangeBinding}}), [](DevToolsReply) {});
  m_session->Enable();
  // Keeps the debugger's stepping out of the host's own scripts, which are recognised by their
  // address.
  m_browser->Send("Debugger.setBlackboxPatterns",
                  Dump(json{{"patterns", json::array({"^" + std::string(kHostScriptUrl) + "$"})}}), [](DevToolsReply) {});
  debug::DebugService::instance().addSession(m_session);
}

ChromiumPageEngine::~ChromiumPageEngine() { Close(); }

// Runs once, whether called directly or by the destructor. The event handler goes first, so that
// no new event posts work while the rest is taken down; tasks already posted test m_closed and do
// nothing.
void ChromiumPageEngine::Close() {
  if (m_closed) return;
  m_closed = true;
  m_browser->SetPageEventHandler(nullptr);
  debug::DebugService::instance().removeSession(m_session);
  // Walks a copy, since WindowClosed erases from m_windows while a window is closing.
  for (ChromiumPageWindow* window : std::vector<ChromiumPageWindow*>(m_windows)) window->Close();
  m_windows.clear();
}

void ChromiumPageEngine::Interrupt() {
  {
    std::lock_guard lock(m_load->mutex);
    m_load->interrupted = true;
    // Reset before the command is sent, so that the wait in WaitForLoad ends on the answer to this
    // interrupt and not on that of an earlier one.
    m_load->terminated = false;
  }
  m_load->changed.notify_all();
  // The engine ends the script that runs, or else the next one: the window waits for its
  // answer (see Navigate) so that the next one is not the add-on's own.
  m_browser->Send("Runtime.terminateExecution", "{}", [load = m_load](DevToolsReply) {
    {
      std::lock_guard lock(load->mutex);
      load->terminated = true;
    }
    load->changed.notify_all();
  });
}

void ChromiumPageEngine::AddSettleFacts(SettleFacts& facts) const { m_activity->AddTo(facts); }

// Runs on the reader thread. m_activity sees each event first, including those that nothing below
// handles; the debugger's events and uncaught exceptions then go to the session alone.
void ChromiumPageEngine::HandleEvent(const std::string& method, const std::string& params) {
  m_activity->HandleEvent(method, params);
  // The add-on posts what it saw in a pause to the window's thread before it lets the page go
  // on: the pause counts until the thread has handled those messages.
  if (method == "Debugger.resumed") m_view.AfterPostedMessages([activity = m_activity] { activity->PauseEnded(); });
  if (method.starts_with("Debugger.") || method == "Runtime.exceptionThrown") return m_session->HandleEvent(method, params);
  if (method == "Runtime.bindingCalled") {
    HandleBinding(params);
  } else if (method == "Page.loadEventFired") {
    {
      std::lock_guard lock(m_load->mutex);
      // The load event carries no document number, so it counts for the newest commit: after the
      // third commit, loadedAt becomes 3.
      m_load->loadedAt = m_load->committed;
    }
    m_load->changed.notify_all();
  } else if (method == "Page.frameNavigated") {
    MainFrameNavigated(params);
  } else if (method == "Page.navigatedWithinDocument") {
    const json parsed = json::parse(params, nullptr, false);
    // Moves within a frame's document are left out: only those of the main frame change the
    // window's address.
    if (!parsed.is_object() || !IsMainFrame(parsed.value("frameId", ""))) return;
    m_window.PostTask([this, url = Utf8ToWide(parsed.value("url", ""))] {
      WebBrowserObject* top = m_closed ? nullptr : WebBrowserObject::From(m_window.browser());
      if (top == nullptr) return;
      top->FollowMoveWithinPage(url);
      FollowNavigationHistory(*m_browser, top->travelLog());
    });
  } else if (method == "Page.screencastFrame") {
    const json parsed = json::parse(params, nullptr, false);
    const int frame = parsed.is_object() ? parsed.value("sessionId", 0) : 0;
    // Chromium holds back further screencast frames until the ones it sent are acknowledged, so
    // this is done here at once, without waiting for the window's thread.
    m_browser->Send("Page.screencastFrameAck", Dump(json{{"sessionId", frame}}), [](DevToolsReply) {});
    m_window.PostTask([this] {
      if (!m_closed) m_view.FrameDrawn();
    });
  } else if (method == "Page.javascriptDialogOpening") {
    HandleDialog(params);
  }
}

void ChromiumPageEngine::HandleBinding(const std::string& params) {
  const json parsed = json::parse(params, nullptr, false);
  if (!parsed.is_object()) return;
  const std::string name = parsed.value("name", "");
  if (name == kDocumentChangeBinding) return DocumentChanged(parsed.value("payload", ""));
  // The timer binding's calls end here as well; m_activity was given the event before this method
  // was called.
  if (name != kNativeCallBinding) return;
  m_window.PostTask([this, payload = parsed.value("payload", ""), contextId = parsed.value("executionContextId", 0)] {
    if (!m_closed) DeliverCall(payload, contextId);
  });
}

void ChromiumPageEngine::HandleDialog(const std::string& params) {
  // Answered directly on the reader thread: the page's script stands still until the dialog is
  // answered, and the window's thread may be waiting for that page.
  m_browser->Send("Page.handleJavaScriptDialog", AnswerPageDialog(m_window.pageDialogs(), params), [](DevToolsReply) {});
}

// Numbers each new main-frame document and tells navigations the window asked for from those the
// page began itself. Only the latter are posted to FollowPage. A frame with a parentId is a
// subframe and is not counted.
void ChromiumPageEngine::MainFrameNavigated(const std::string& params) {
  const json parsed = json::parse(params, nullptr, false);
  const json frame = parsed.is_object() ? parsed.value("frame", json::object()) : json::object();
  if (!frame.is_object() || frame.contains("parentId")) return;
  const std::u16string url = Utf8ToWide(frame.value("url", ""));
  unsigned long navigation = 0;
  {
    std::lock_guard lock(m_load->mutex);
    m_load->mainFrame = frame.value("id", "");
    // Chromium may tell of the same document twice.
    const std::string loader = frame.value("loaderId", "");
    // A repeated loader id means a document already counted; counting it again would make
    // WaitForLoad believe that another page had replaced it.
    if (!loader.empty() && std::exchange(m_load->mainLoader, loader) == loader) return;
    navigation = ++m_load->committed;
    // Taken once, by the commit Navigate expects. With committed at 4, Navigate waits for 5 and
    // this commit makes it 5; if the page then moves on by itself, that commit is 6, ends the wait
    // and is followed. No wake-up is needed here, since reaching 5 alone ends no wait.
    if (std::exchange(m_load->ownNavigation, false)) return;
  }
  m_load->changed.notify_all();
  m_window.PostTask([this, url, navigation] {
    if (!m_closed) FollowPage(url, navigation);
  });
}

bool ChromiumPageEngine::IsMainFrame(const std::string& frameId) const {
  std::lock_guard lock(m_load->mutex);
  return !frameId.empty() && frameId == m_load->mainFrame;
}

// Merges bursts of changes: a path already in m_staleDocuments has a task on its way, so three
// changes before that task runs cause one reading. A payload that is no array gives the empty
// path, which is the top-level document.
void ChromiumPageEngine::DocumentChanged(const std::string& payload) {
  const json parsed = json::parse(payload, nullptr, false);
  std::vector<int> path;
  for (const json& index : parsed.is_array() ? parsed : json::array())
    if (index.is_number_integer()) path.push_back(index.get<int>());
  {
    std::lock_guard lock(m_staleMutex);
    if (!m_staleDocuments.insert(path).second) return;
  }
  m_window.PostTask([this, path] {
    {
      std::lock_guard lock(m_staleMutex);
      // Erased before the document is read, so that a change arriving during the reading posts a
      // new task instead of being lost.
      m_staleDocuments.erase(path);
    }
    if (!m_closed && m_live) ShowLiveDocument(path);
  });
}

// Carries a page's call to a native object, on the window's thread. The object is looked up by
// name in the window of the calling frame and then in the top-level one; an unknown object or
// method drops the call.
void ChromiumPageEngine::DeliverCall(const std::string& payload, int contextId) {
  const json call = json::parse(payload, nullptr, false);
  if (!call.is_object()) return;
  std::vector<int> path;
  for (const json& index : call.value("frame", json::array()))
    if (index.is_number_integer()) path.push_back(index.get<int>());
  ChromiumPageWindow* window = WindowAt(path);
  const std::u16string objectName = Utf8ToWide(call.value("object", ""));
  com::ComPtr<IDispatch> object = window ? window->NativeObject(objectName) : nullptr;
  if (!object && !m_windows.empty()) object = WindowAt({}) ? WindowAt({})->NativeObject(objectName) : nullptr;
  if (!object) return;
  std::u16string method = Utf8ToWide(call.value("method", ""));
  LPOLESTR names[] = {method.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return;
  const json args = call.value("args", json::array());
  // For the arguments (a, b, c), a lands in values[2], b in values[1] and c in values[0], the
  // order in which Invoke expects them.
  std::vector<VARIANT> values(args.size());
  // Arguments go in reverse order.
  for (std::size_t i = 0; i < args.size(); ++i)
    VariantFromDescription(Dump(args[i]), m_objects, contextId, &values[args.size() - 1 - i]);
  DISPPARAMS params{values.data(), nullptr, static_cast<UINT>(values.size()), 0};
  VARIANT result;
  VariantInit(&result);
  object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  // The page gets no return value from here; the result is cleared to free what it may hold, as
  // are the arguments.
  VariantClear(&result);
  for (VARIANT& value : values) VariantClear(&value);
}

// The reverse of FramePath: {0, 1} leads to the second frame of the first frame. Frames may have
// changed since the page sent the path, so an index out of range gives null, as does a frame
// without a window.
ChromiumPageWindow* ChromiumPageEngine::WindowAt(const std::vector<int>& path) const {
  IWebBrowser2* top = m_window.browser();
  if (top == nullptr) return nullptr;
  WebBrowserObject* browser = WebBrowserObject::From(top);
  for (int index : path) {
    if (index < 0 || static_cast<std::size_t>(index) >= browser->frames().size()) return nullptr;
    browser = WebBrowserObject::From(browser->frames()[static_cast<std::size_t>(index)].Get());
  }
  const auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](ChromiumPageWindow* w) { return w->browser() == browser; });
  return it == m_windows.end() ? nullptr : *it;
}

com::ComPtr<IHTMLWindow2> ChromiumPageEngine::CreatePageWindow(WebBrowserObject& browser, IHTMLDocument2* document) {
  com::ComPtr<com::ComObject<ChromiumPageWindow>> window;
  if (FAILED(com::ComObject<ChromiumPageWindow>::Create(hostComModule(), &window, *this, browser, document))) return nullptr;
  // A new top-level page: what the add-on puts on it now is for that page, before it runs.
  if (browser.parentBrowser() == nullptr) m_live = false;
  // A plain pointer that holds no reference: WindowClosed has to take it out before the window is
  // destroyed.
  m_windows.push_back(window.Get());
  return com::ComPtr<IHTMLWindow2>(window.Get());
}

void ChromiumPageEngine::WindowClosed(ChromiumPageWindow& window) {
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), &window), m_windows.end());
}

void ChromiumPageEngine::ClosePageWindow(IHTMLWindow2* window) { ChromiumPageWindow::From(window)->Close(); }

void ChromiumPageEngine::RunPageScripts(WebBrowserObject& browser) {
  // Frames are loaded by chromium with their page.
  if (browser.parentBrowser() != nullptr) return;
  // Set only while FollowPage runs. Chromium already has this document, so navigating to its
  // address would load it a second time.
  if (m_following != 0) return ShowFollowedPage();
  Navigate(browser.location());
}

void ChromiumPageEngine::RunAddressScript(WebBrowserObject& browser, const std::u16string& code) {
  if (browser.pageWindow() != nullptr) RunScript(*ChromiumPageWindow::From(browser.pageWindow()), code);
}

void ChromiumPageEngine::PutNativeObject(ChromiumPageWindow& window, const std::u16string& name, IDispatch* object) {
  // Only a script built from the name and the properties goes to the page. The object itself is
  // not kept here; DeliverCall asks the window for it by name.
  AddPageScript(window, DefineNativeObjectScript(WideToUtf8(name), NativeObjectProperties(object)));
}

void ChromiumPageEngine::RunScript(ChromiumPageWindow& window, const std::u16string& code) {
  AddPageScript(window, WideToUtf8(code));
}

// Before the page is live, a top-level script waits in m_pageScripts and one for a frame is
// dropped. Afterwards the script runs at once in the window's frame, and its result is not waited
// for.
void ChromiumPageEngine::AddPageScript(ChromiumPageWindow& window, const std::string& script) {
  if (m_closed || window.browser() == nullptr) return;
  const bool top = window.browser()->parentBrowser() == nullptr;
  if (!m_live) {
    if (top) m_pageScripts.push_back(script);
    return;
  }
  const json command = {{"expression", ScriptInFrame(FramePath(*window.browser()), script)}};
  m_browser->Send("Runtime.evaluate", Dump(command), [](DevToolsReply) {});
}

void ChromiumPageEngine::InstallPageScripts() {
  // The host's scripts are registered ahead of the add-on's. They also take part in the comparison
  // below, so both lists have the same shape.
  m_pageScripts.insert(m_pageScripts.begin(), {PageTimerScript(), NativeObjectsScript(), DocumentChangeScript()});
  // A page may already be going on to the next document: the scripts it gets stay in place
  // unless the add-on put other ones.
  if (m_pageScripts != m_installedScripts) {
    for (const std::string& identifier : m_installed)
      m_browser->Send("Page.removeScriptToEvaluateOnNewDocument", Dump(json{{"identifier", identifier}}), [](DevToolsReply) {});
    m_installed.clear();
    for (const std::string& script : m_pageScripts) {
      // Waits for each reply, unlike the removals above, because the identifier in it is what a
      // later removal needs.
      const DevToolsReply added = m_browser->Call("Page.addScriptToEvaluateOnNewDocument", Dump(json{{"source", script}}));
      if (added.ok) m_installed.push_back(json::parse(added.result).value("identifier", ""));
    }
    m_installedScripts = std::move(m_pageScripts);
  }
  // Needed on both paths: the moved-from list has no promised content, and an unchanged list would
  // otherwise be added to the next page's scripts.
  m_pageScripts.clear();
  m_live = true;
  m_view.PageShown();
}

// Loads an address the window asked for and returns once it is loaded and shown, or has failed,
// was interrupted or ran out of time. It blocks the window's thread, while commits and load events
// come in on the reader thread.
void ChromiumPageEngine::Navigate(const std::u16string& url) {
  InstallPageScripts();
  unsigned long navigation = 0;
  {
    std::lock_guard lock(m_load->mutex);
    m_load->interrupted = false;
    m_load->ownNavigation = true;
    // The expected number is fixed before the command goes out, together with ownNavigation, so
    // that even a commit that arrives before the reply is recognised.
    navigation = m_load->committed + 1;
  }
  const std::string address = WideToUtf8(url);
  // Chromium's blank start page is no page of the person's: the first one takes its place in
  // the history (a page on the network may replace it; a file may not).
  const bool replaceStart = !std::exchange(m_started, true) && !address.starts_with("file:");
  const DevToolsReply navigated =
      replaceStart ? m_browser->Call("Runtime.evaluate", Dump(json{{"expression", "location.replace(" + Dump(json(address)) + ")"}}), m_loadLimit)
                   : m_browser->Call("Page.navigate", Dump(json{{"url", address}}), m_loadLimit);
  // Page.navigate reports an unreachable address in a successful reply with errorText. No commit
  // is then expected, and a flag left set would swallow the next navigation the page begins.
  if (!navigated.ok || json::parse(navigated.result, nullptr, false).contains("errorText")) {
    std::lock_guard lock(m_load->mutex);
    m_load->ownNavigation = false;
    return;
  }
  WaitForLoad(navigation);
  ShowLivePage();
}

// Brings the window to a page chromium has already moved to. RunNavigation goes through the
// window's usual steps, and RunPageScripts then finds m_following set and only shows the page.
// Commit numbers come from ++committed, so 0 is free to mean that nothing is being followed.
void ChromiumPageEngine::FollowPage(const std::u16string& url, unsigned long navigation) {
  WebBrowserObject* top = WebBrowserObject::From(m_window.browser());
  if (top == nullptr) return;
  WebBrowserObject::NavigationRequest request(url);
  request.shownByEngine = true;
  m_following = navigation;
  top->RunNavigation(std::move(request));
  m_following = 0;
}

// The page's document has run the scripts installed for the one before, which the add-on put
// there the same way: those it puts now are for the pages after it.
void ChromiumPageEngine::ShowFollowedPage() {
  InstallPageScripts();
  {
    std::lock_guard lock(m_load->mutex);
    // An interrupt meant for an earlier load would otherwise end this wait at once. ownNavigation
    // stays alone, as this page's commit has already been counted.
    m_load->interrupted = false;
  }
  WaitForLoad(m_following);
  ShowLivePage();
}

void ChromiumPageEngine::WaitForLoad(unsigned long navigation) {
  LoadState& load = *m_load;
  std::unique_lock lock(load.mutex);
  // For navigation 5 the wait ends when loadedAt reaches 5, when a sixth document is committed in
  // its place, on an interrupt or at the time limit. The numbers are tested before sleeping, so a
  // load event that came earlier is not missed.
  load.changed.wait_for(lock, m_loadLimit, [&load, navigation] {
    return load.loadedAt >= navigation || load.committed > navigation || load.interrupted;
  });
  if (load.interrupted) {
    // After an interrupt the drawing is not waited for. The termination's answer is, but only for
    // kTerminationWait, so that a silent chromium cannot hold the window.
    load.changed.wait_for(lock, kTerminationWait, [&load] { return load.terminated; });
    return;
  }
  // The reader thread takes this mutex to handle load events and also delivers the reply awaited
  // below; holding the lock here could keep that reply from coming.
  lock.unlock();
  // The page counts as loaded once it has drawn (a picture of it shows its content) and the
  // texts of its scripts, asked for before its load event came, are in: this reply comes after
  // theirs. A loaded machine may take as long to draw as to load.
  m_browser->Call("Runtime.evaluate",
                  R"js({"expression": "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))",
                        "awaitPromise": true})js",
                  m_loadLimit);
}

void ChromiumPageEngine::ShowLivePage() {
  WebBrowserObject* top = WebBrowserObject::From(m_window.browser());
  if (top == nullptr) return;
  // The empty path stands for the top-level document. Later changes, in it or in its frames, come
  // through DocumentChanged.
  ShowLiveDocument({});
  FollowNavigationHistory(*m_browser, top->travelLog());
}

void ChromiumPageEngine::ShowLiveDocument(const std::vector<int>& path) {
  ChromiumPageWindow* window = WindowAt(path);
  // Checked before the markup is asked for, so that no round trip to chromium is spent on a
  // document the window does not have.
  if (window == nullptr || window->browser() == nullptr || window->browser()->document() == nullptr) return;
  const std::optional<std::string> markup = ReadLiveMarkup(*m_browser, path);
  // The window may have gone meanwhile.
  window = WindowAt(path);
  if (!markup || window == nullptr || window->browser()->document() == nullptr) return;
  ShowLiveMarkup(*dom::DocumentObject::From(window->browser()->document()), *markup);
}

}  // namespace ombrix::host::chromium
