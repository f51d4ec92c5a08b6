/*
 * Runs one browser window on a thread of its own, from creating the windows through the message
 * loop to taking everything down. Other threads reach it through queues under m_mutex, each entry
 * announced by a posted message: calls from other windows run first, then plain tasks, and page
 * tasks only while no script runs. Counts of pending work, loads and due timers are kept under the
 * same lock, so that others can tell when the window has settled. What concerns a page's scripts
 * goes to the engine of the options if there is one, otherwise to PageWindow and the script heap.
 */
#include "host/browser/browser_window.h"

#include <cstdio>
#include <future>
#include <utility>

#include "host/browser/browser_page_source.h"
#include "host/browser/explorer_bar.h"
#include "host/browser/browser_chrome.h"
#include "host/browser/browser_modules.h"
#include "host/browser/local_resource_policy.h"
#include "host/browser/long_script_question.h"
#include "host/browser/owned_popups.h"
#include "host/browser/page_window.h"
#include "host/browser/script_limit_settings.h"
#include "host/settle/settle_signal.h"
#include "host/browser/web_browser_object.h"
#include "host/net/background_loader.h"
#include "host/render/page_view.h"
#include "host/page/user_input.h"
#include "host/dom/document_object.h"
#include "host/dom/dom_node.h"
#include "host/dom/node_limit.h"
#include "host/dom/page_scripts.h"
#include "host/script/script_heap.h"
#include "host/script/script_window.h"
#include "platform/base/module.h"
#include "platform/base/text_conversion.h"
#include "platform/base/thread.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/variant.h"
#include "platform/gdi/system_colors.h"
#include "platform/inet/text_encoding.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"
#include "platform/interfaces/shlobj.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/timers.h"

namespace ombrix::host {
namespace {

constexpr char16_t kFrameClass[] = u"IEFrame";
constexpr char16_t kDocumentViewClass[] = u"Shell DocObject View";
constexpr UINT kRunTasksMessage = WM_APP + 1;
constexpr char16_t kPromptCaption[] = u"Windows Internet Explorer";
// Pictures load on a few connections at once, as browsers of the time kept.
constexpr std::size_t kBackgroundLoadThreads = 4;

LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses(WNDPROC frameProcedure) {
  // A window class is registered once for the process, however many windows are opened.
  static std::once_flag once;
  std::call_once(once, [frameProcedure] {
    WNDCLASSEXW frame{};
    frame.lpfnWndProc = frameProcedure;
    frame.lpszClassName = kFrameClass;
    RegisterClassExW(&frame);
    WNDCLASSEXW view{};
    view.lpfnWndProc = PlainProcedure;
    view.lpszClassName = kDocumentViewClass;
    view.style = CS_DBLCLKS;  // the page hears of double clicks
    // The page area is erased to the window colour, so what is hidden in it does not stay drawn.
    view.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassExW(&view);
  });
}

// What a person types into the address bar: an address, or a host or a file path without
// its scheme.
std::u16string TypedAddress(const std::u16string& typed) {
  if (typed.find(u"://") != std::u16string::npos || typed.starts_with(u"about:") || typed.starts_with(u"javascript:"))
    return typed;
  return (typed.starts_with(u"/") ? u"file://" : u"http://") + typed;
}

std::u16string FileTail(std::u16string_view url) {
  url = url.substr(0, url.find_first_of(u"?#"));
  const std::size_t slash = url.find_last_of(u'/');
  return std::u16string(slash == std::u16string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace

BrowserWindow::BrowserWindow(std::u16string url, BrowserOptions options)
    : m_options(std::move(options)), m_dialogs(m_options.answerDialogs) {
  std::promise<void> ready;
  std::future<void> started = ready.get_future();
  m_thread = std::thread([this, url = std::move(url), &ready]() mutable {
    ThreadMain(std::move(url), [&ready] { ready.set_value(); });
  });
  // Waits until the thread has built its windows and browser, so the methods that need them can be
  // called as soon as the constructor returns.
  started.wait();
}

BrowserWindow::~BrowserWindow() { Close(); }

void BrowserWindow::ThreadMain(std::u16string url, std::function<void()> ready) {
  m_threadId = GetCurrentThreadId();
  // The browser and its helpers belong to this apartment: they are created after this call and
  // must be released, in TearDown, before CoUninitialize.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CreateWindows();
  EnsureBrowserModules();
  if (m_options.engine) {
    // Made before the lock is taken, so a factory that calls back into this window does not meet a
    // lock already held.
    auto engine = m_options.engine(*this);
    std::lock_guard lock(m_mutex);
    m_engine = std::move(engine);
  } else {
    const script::ScriptLimits limits = m_options.limits.value_or(ReadScriptLimits());
    dom::SetNodeLimit(limits.documentNodes);
    {
      std::lock_guard lock(m_mutex);
      // Set under the lock because Close and InterruptScript look at m_heap from other threads.
      m_heap = std::make_unique<script::ScriptHeap>(limits);
    }
    m_heap->setErrorReporter([this](const script::ScriptErrorReport& report) {
      ReportScriptError(report.message, report.url, report.line, report.givenToDebugger);
    });
    // Page tasks that had to wait for a script are started again from this handler.
    m_heap->setIdleHandler([this] { ScriptsReturned(); });
    if (m_options.askBeforeStoppingScripts) {
      m_heap->setLongScriptQuestion([this] { return AskToStopLongScript([this] { return m_heap->stopping(); }); });
    }
  }
  m_browser = WebBrowserObject::Create(this, nullptr);
  m_buttons = ReadToolbarButtons();
  // The number of started threads is compared before and after the helpers are created; a
  // difference is put down to them.
  const auto threadsBefore = StartedThreadCount();
  m_helpers = CreateBrowserHelperObjects(m_browser.Get());
  m_helpersStartedThreads = StartedThreadCount() != threadsBefore;
  // Needs m_browser, from which the view's page source reads.
  if (!m_engine) ShowPagesInView();
  // Queued before the caller goes on, so that the window is not seen settled before it began;
  // run once it has, so that a page that calls its opener at once finds it free.
  if (!url.empty()) {
    Enqueue([this, url] {
      BSTR address = SysAllocString(url.c_str());
      m_browser->Navigate(address, nullptr, nullptr, nullptr, nullptr);
      SysFreeString(address);
    }, false);
  }
  ready();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchOne(message);
  // Comes after the loop has ended, so no queued task or timer of this window runs during the
  // teardown.
  TearDown();
  CoUninitialize();
}

void BrowserWindow::CreateWindows() {
  RegisterClasses(FrameProcedure);
  m_frame = CreateWindowExW(0, kFrameClass, u"Ombrix", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1024, 768, nullptr,
                            nullptr, nullptr, nullptr);
  // Until this is set, FrameProcedure leaves every message to the default procedure. Messages sent
  // while the frame is being created therefore do not reach Layout, which needs the child windows.
  SetWindowLongPtrW(m_frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_documentView = CreateWindowExW(0, kDocumentViewClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                   m_frame, nullptr, nullptr, nullptr);
  // The first handler takes the first open bar anew in each round, so it ends only if CloseBar
  // removes that bar from m_bars.
  m_bar = std::make_unique<ExplorerBar>(
      m_frame, ExplorerBar::Events{[this] {
                                     while (!m_bars.empty()) CloseBar(m_bars.begin()->first);
                                   },
                                   [this](int height) { SetBarHeight(height); }});
  if (m_options.chrome) {
    m_chrome = std::make_unique<BrowserChrome>(
        m_frame, ChromeActions{[this](const std::u16string& address) { NavigateTo(TypedAddress(address)); },
                               [this](int step) { if (m_browser) WebBrowserObject::From(m_browser.Get())->Travel(step); },
                               [this] { if (m_browser) m_browser->Refresh(); },
                               [this] { if (m_browser) m_browser->Stop(); }});
  }
  // Only possible now: it moves the document view and the bar, and both must exist.
  Layout();
  // A browser's frame is on screen: add-ons judge their own bars' visibility by it.
  ShowWindow(m_frame, SW_SHOWNORMAL);
}

void BrowserWindow::Layout() {
  RECT client{};
  GetClientRect(m_frame, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const RECT area = m_chrome ? m_chrome->Layout(width, height) : RECT{0, 0, width, height};
  // The bar gets no more than the area has, so the view's height cannot become negative. With a
  // client area of 1000 by 700, chrome and a bar of 200, the area runs from 30 to 680: the view is
  // 450 high and the bar starts at 480.
  const int bar = std::min<int>(m_bandHeight, area.bottom - area.top);
  MoveWindow(m_documentView, 0, area.top, width, area.bottom - area.top - bar, TRUE);
  MoveWindow(m_bar->window(), 0, area.bottom - bar, width, bar, TRUE);
}

// Runs twice when the window is closed by WM_CLOSE, there and again in TearDown. The second time
// there are no bars and helpers left, but the engine and the browser are told to close again and
// must accept that.
void BrowserWindow::ClosePage() {
  if (m_engine) m_engine->Close();
  if (m_browser) WebBrowserObject::From(m_browser.Get())->Close(true);
  while (!m_bars.empty()) CloseBar(m_bars.begin()->first);
  // A helper holds the browser as its site; taking the site away lets it drop that reference
  // before the helper itself is released.
  for (const auto& helper : m_helpers) helper->SetSite(nullptr);
  m_helpers.clear();
}

void BrowserWindow::ShowPagesInView() {
  m_pageView = std::make_unique<render::PageView>(m_documentView, std::make_unique<BrowserPageSource>(*this, m_browser));
  // The status line shows the link under the mouse.
  if (m_chrome) m_pageView->OnHover([this](const std::string& href) { m_chrome->ShowStatus(Utf8ToWide(href)); });
  m_pageView->OnInput(page::DeliverViewInput);
  if (m_options.settlesWhenDrawn) m_pageView->OnDrawingOwed([this](bool owed) { SetDrawingOwed(owed); });
}

void BrowserWindow::SetDrawingOwed(bool owed) {
  {
    std::lock_guard lock(m_mutex);
    // Only a change is worth waking the waiting threads for.
    if (m_drawingOwed == owed) return;
    m_drawingOwed = owed;
  }
  // Notified after the lock is released, since settleFacts needs the same lock.
  SettleSignal::Process().Notify();
}

void BrowserWindow::NavigateTo(const std::u16string& address) {
  if (!m_browser) return;
  BSTR text = SysAllocString(address.c_str());
  m_browser->Navigate(text, nullptr, nullptr, nullptr, nullptr);
  SysFreeString(text);
}

void BrowserWindow::ShowPageInChrome() {
  IHTMLDocument2* document = m_browser ? WebBrowserObject::From(m_browser.Get())->document() : nullptr;
  if (!document) return;
  dom::HtmlDocument& page = dom::DocumentObject::From(document)->document();
  {
    // These copies are for readers on other threads, which must not touch the document itself.
    std::lock_guard lock(m_mutex);
    m_shownAddress = page.url();
    m_shownTitle = Utf8ToWide(page.title());
  }
  if (!m_chrome) return;
  const TravelLog& log = WebBrowserObject::From(m_browser.Get())->travelLog();
  m_chrome->PageShown(page.url(), log.CanGoBack(), log.CanGoForward());
  const std::u16string title = Utf8ToWide(page.title());
  // The joined title is a temporary that lives until the call has returned, which is long enough
  // for its c_str.
  SetWindowTextW(m_frame, title.empty() ? u"Ombrix" : (title + u" - Ombrix").c_str());
}

void BrowserWindow::TearDown() {
  // The view goes first, as it draws from pages that are closed below.
  m_pageView.reset();
  // With the view gone, nothing will be drawn any more; a drawing still owed would keep the window
  // unsettled.
  SetDrawingOwed(false);
  // The pages' loads are unwanted now: they end as cancelled, their results are not delivered.
  m_backgroundLoads.reset();
  // The pages close while the script heap and the engine still exist, because closing a page ends
  // its scripts and timers.
  ClosePage();
  m_browser.Reset();
  for (const auto& [id, timer] : m_timers) KillTimer(m_frame, id);
  m_timers.clear();
  std::unique_ptr<script::ScriptHeap> heap;
  {
    std::lock_guard lock(m_mutex);
    // Swapped out under the lock and destroyed outside it: other threads find either a live heap
    // or none, and what the destruction calls may take the lock itself. The engine and the opened
    // windows are treated alike.
    heap.swap(m_heap);
  }
  heap.reset();
  std::unique_ptr<PageEngine> engine;
  {
    std::lock_guard lock(m_mutex);
    engine.swap(m_engine);
  }
  engine.reset();
  std::vector<std::unique_ptr<BrowserWindow>> opened;
  {
    std::lock_guard lock(m_mutex);
    opened.swap(m_opened);
  }
  opened.clear();  // outside the lock: their threads may still ask this window
  {
    std::lock_guard lock(m_mutex);
    // Set under the same lock that Enqueue and Call check, so nothing can be queued after the
    // queues are emptied.
    m_ended = true;
    // Only the dropped entries are taken off the count, as TaskDone will not be called for them.
    m_pending -= static_cast<int>(m_tasks.size() + m_pageTasks.size() + m_calls.size());
    m_tasks.clear();
    m_calls.clear();
    m_pageTasks.clear();
    m_timerDue.clear();
  }
  m_settled.notify_all();
  SettleSignal::Process().Notify();
}

LRESULT BrowserWindow::FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<BrowserWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case kRunTasksMessage:
      self->RunTasks();
      return 0;
    case WM_TIMER:
      self->RunTimer(wParam);
      return 0;
    case WM_SIZE:
      self->Layout();
      return 0;
    case WM_COMMAND:
      if (self->m_chrome && self->m_chrome->Command(wParam)) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CLOSE:
      // Taken out of the options before it is called, so it runs once even though a close put off
      // by a script sends WM_CLOSE again.
      if (self->m_options.closing) std::exchange(self->m_options.closing, nullptr)(*self);
      // The message can arrive in a dialog's loop inside a running script. Closing the page now
      // would take it from under that script, so the close is put off until the script has
      // returned.
      if (self->m_heap && self->m_heap->running()) {
        self->CloseUnderScript();
        return 0;
      }
      // The page goes first (OnQuit, add-ons' objects), while the windows still exist.
      self->ClosePage();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void BrowserWindow::PostTask(std::function<void()> task) { Enqueue(std::move(task), true); }

void BrowserWindow::Enqueue(std::function<void()> task, bool page) {
  {
    std::lock_guard lock(m_mutex);
    // After the end a task is dropped without being run or counted.
    if (m_ended) return;
    (page ? m_pageTasks : m_tasks).push_back(std::move(task));
    // A task counts from here until TaskDone, so one that is running still keeps the window from
    // being settled.
    ++m_pending;
  }
  // The message only wakes the thread. RunTasks empties the queues as far as it may, so surplus
  // messages simply find nothing to do.
  PostMessageW(m_frame, kRunTasksMessage, 0, 0);
}

// A waiting thread serves the calls made on it meanwhile (as an apartment does while its own
// call is out), so that two windows calling each other at once both go on.
bool BrowserWindow::Call(std::function<void()> call, BrowserWindow& waiting, std::chrono::milliseconds timeout) {
  // Shared with the queued call, which may still run after this function has given up waiting.
  auto done = std::make_shared<bool>(false);  // under waiting's lock
  {
    std::lock_guard lock(m_mutex);
    if (m_ended) return false;
    m_calls.push_back([call = std::move(call), done, &waiting] {
      call();
      std::lock_guard doneLock(waiting.m_mutex);
      *done = true;
      waiting.m_callsChanged.notify_all();
    });
    ++m_pending;
  }
  m_callsChanged.notify_all();  // this window may itself be waiting in a call
  PostMessageW(m_frame, kRunTasksMessage, 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // This window's lock was released before the other's is taken, so two windows calling each other
  // never wait for one another's lock.
  std::unique_lock lock(waiting.m_mutex);
  while (!*done) {
    if (!waiting.m_calls.empty()) {
      // The incoming call runs without the lock: it may take it itself, and so does TaskDone.
      lock.unlock();
      if (std::function<void()> incoming = waiting.TakeCall()) {
        incoming();
        // The call was counted when it was queued, and here it does not pass through RunTasks.
        waiting.TaskDone();
      }
      lock.lock();
    } else if (waiting.m_callsChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
      // The flag decides and not the timeout, in case the call finished at the last moment.
      return *done;
    }
  }
  return true;
}

std::function<void()> BrowserWindow::TakeCall() {
  std::lock_guard lock(m_mutex);
  if (m_calls.empty()) return {};
  std::function<void()> call = std::move(m_calls.front());
  m_calls.pop_front();
  return call;
}

std::optional<BrowserWindow::QueuedTask> BrowserWindow::NextTask() {
  // Calls go before all else, as another window's thread stands waiting for each of them.
  if (std::function<void()> call = TakeCall()) return QueuedTask{std::move(call), false};
  std::lock_guard lock(m_mutex);
  if (!m_tasks.empty()) {
    QueuedTask next{std::move(m_tasks.front()), false};
    m_tasks.pop_front();
    return next;
  }
  // A page task waits while another one runs, while a close is pending and while a script runs.
  // Plain tasks and calls are not held back, so they can run inside a script's dialog.
  const bool pageMayChange = !m_inPageTask && !m_closePending && !(m_heap && m_heap->running());
  if (!pageMayChange || m_pageTasks.empty()) return std::nullopt;
  QueuedTask next{std::move(m_pageTasks.front()), true};
  m_pageTasks.pop_front();
  return next;
}

void BrowserWindow::RunTasks() {
  while (auto next = NextTask()) {
    // A page task may open dialogs whose loops come back here: page tasks never nest.
    if (next->page) m_inPageTask = true;
    next->task();
    if (next->page) m_inPageTask = false;
    // Counted down only after the task has returned. A task that queues another takes the count
    // from 1 to 2 and back to 1, so it never touches 0 in between.
    TaskDone();
  }
}

void BrowserWindow::TaskDone() {
  {
    std::lock_guard lock(m_mutex);
    --m_pending;
  }
  m_settled.notify_all();
  SettleSignal::Process().Notify();
}

void BrowserWindow::ScriptsReturned() {
  if (m_pageView) m_pageView->ScriptsReturned();
  // The frames are compared with the document only if the tree has changed since the last time.
  // The version is noted first, so changes made by following the frames are noticed at the next
  // return.
  if (m_browser && dom::Node::TreeVersion() != m_framesFollowedAt) {
    m_framesFollowedAt = dom::Node::TreeVersion();
    WebBrowserObject::From(m_browser.Get())->FollowFrameElements();
  }
  if (m_closePending) {
    // The close that CloseUnderScript put off is asked for again, now that no script runs.
    PostMessageW(m_frame, WM_CLOSE, 0, 0);
    return;
  }
  bool waiting = false;
  {
    std::lock_guard lock(m_mutex);
    // The messages that announced these page tasks may have been used up while the script ran, so
    // a new one has to be posted or they would lie in the queue.
    waiting = !m_pageTasks.empty();
  }
  if (waiting) PostMessageW(m_frame, kRunTasksMessage, 0, 0);
}

// Makes the running script return so that the window can close: it is told to stop, and the popups
// it may be waiting in are destroyed. ScriptsReturned then posts WM_CLOSE again.
void BrowserWindow::CloseUnderScript() {
  m_closePending = true;
  m_heap->stopScripts();
  DestroyOwnedPopups(m_frame);
}

void BrowserWindow::InterruptScript() {
  // Called from other threads; the lock keeps TearDown from taking the heap or the engine away
  // during the call.
  std::lock_guard lock(m_mutex);
  if (m_heap) m_heap->interrupt();
  if (m_engine) m_engine->Interrupt();
}

bool BrowserWindow::ShowPageDialog(PageDialogKind kind, std::u16string_view text) {
  // A new dialog would hold up the script that the pending close is waiting for.
  if (m_closePending) return false;
  return m_dialogs.Show(m_frame, kind, text);
}

std::optional<std::u16string> BrowserWindow::ShowPrompt(std::u16string_view text, std::u16string_view answer) {
  if (m_closePending) return std::nullopt;
  return m_dialogs.Prompt(m_frame, text, answer);
}

// For other threads only: on the window's own thread it would wait out the timeout, because that
// thread has to run the task. A timeout does not withdraw the task, which may still run later.
bool BrowserWindow::Run(std::function<void()> task, std::chrono::milliseconds timeout) {
  // Shared with the task, which can outlive this call when the wait times out.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    std::lock_guard lock(m_mutex);
    if (m_ended) return false;
  }
  Enqueue(
      [task = std::move(task), done] {
        task();
        done->set_value();
      },
      false);
  return finished.wait_for(timeout) == std::future_status::ready;
}

bool BrowserWindow::WaitUntilSettled(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // Looks at queued and running tasks only; loads and timers count in settleFacts. A window that
  // has ended is settled.
  return m_settled.wait_for(lock, timeout, [this] { return m_pending == 0 || m_ended; });
}

SettleFacts BrowserWindow::settleFacts() {
  std::lock_guard lock(m_mutex);
  SettleFacts facts;
  // A closing window counts as one task more and so does a drawing still owed: two queued tasks
  // and an owed drawing make 3.
  facts.pendingTasks = m_ended ? 0 : m_pending + (m_closing ? 1 : 0);
  facts.pendingLoads = m_loads;
  if (m_drawingOwed && !m_ended) ++facts.pendingTasks;
  for (const auto& [id, due] : m_timerDue)
    if (!facts.nextTimer || due < *facts.nextTimer) facts.nextTimer = due;
  if (m_engine) m_engine->AddSettleFacts(facts);
  // The windows its pages opened belong to the page: it settles with them. (Locks go from
  // the opener to the opened, never back.)
  for (const auto& window : m_opened) {
    const SettleFacts opened = window->settleFacts();
    facts.pendingTasks += opened.pendingTasks;
    facts.pendingLoads += opened.pendingLoads;
    if (opened.nextTimer && (!facts.nextTimer || *opened.nextTimer < *facts.nextTimer)) facts.nextTimer = opened.nextTimer;
  }
  return facts;
}

LoadedResource BrowserWindow::Load(const std::u16string& url, const PostBody* post) {
  {
    std::lock_guard lock(m_mutex);
    ++m_loads;
  }
  // The transfer runs without the lock, so other threads can ask for the window's state meanwhile
  // and see the load as pending.
  LoadedResource loaded = LoadResource(url, m_options.loader, post);
  {
    std::lock_guard lock(m_mutex);
    --m_loads;
  }
  SettleSignal::Process().Notify();
  return loaded;
}

void BrowserWindow::LoadInBackground(const std::u16string& url, std::weak_ptr<const void> wanted,
                                     std::function<void(LoadedResource)> done) {
  if (!m_backgroundLoads) m_backgroundLoads = std::make_unique<BackgroundLoader>(m_options.loader, kBackgroundLoadThreads);
  {
    std::lock_guard lock(m_mutex);
    ++m_loads;
  }
  // The result is handed over as a page task, so done runs on the window's thread and not inside a
  // running script.
  m_backgroundLoads->Start(url, std::move(wanted), [this, done = std::move(done)](LoadedResource loaded) {
    // Queued before the load stops counting: the page is never seen settled in between.
    Enqueue([done, loaded = std::move(loaded)] { done(loaded); }, true);
    {
      std::lock_guard lock(m_mutex);
      --m_loads;
    }
    SettleSignal::Process().Notify();
  });
}

void BrowserWindow::Close() {
  // A second caller waits here until the first has finished, so the thread has ended for both.
  // Since the thread is joined, this must not be called on it; RequestClose is the way from there.
  std::call_once(m_closeOnce, [this] {
    {
      std::lock_guard lock(m_mutex);
      // A script that runs on would keep the thread from getting to the WM_CLOSE posted below.
      if (m_heap) m_heap->stopScripts();
    }
    RequestClose();
    if (m_thread.joinable()) m_thread.join();
  });
}

void BrowserWindow::RequestClose() { PostMessageW(m_frame, WM_CLOSE, 0, 0); }

UINT_PTR BrowserWindow::StartTimer(UINT milliseconds, bool repeat, std::function<void()> callback) {
  // Ids are not used again, so a WM_TIMER still in the queue for a stopped timer cannot reach a
  // newer one.
  const UINT_PTR id = m_nextTimer++;
  // A delay of 0 becomes 1 millisecond.
  const UINT interval = std::max<UINT>(milliseconds, 1);
  m_timers[id] = Timer{repeat, interval, std::move(callback)};
  SetTimer(m_frame, id, interval, nullptr);
  // The due time is kept apart from m_timers because settleFacts reads it from other threads,
  // under the lock.
  SetTimerDue(id, interval);
  return id;
}

void BrowserWindow::StopTimer(UINT_PTR id) {
  if (m_timers.erase(id) == 0) return;
  KillTimer(m_frame, id);
  ForgetTimerDue(id);
}

void BrowserWindow::RunTimer(UINT_PTR id) {
  const auto it = m_timers.find(id);
  // The timer was stopped after its message had been posted.
  if (it == m_timers.end()) return;
  // Copied, because the callback may stop its own timer and so destroy the stored one.
  std::function<void()> callback = it->second.callback;
  const bool repeat = it->second.repeat;
  const UINT interval = it->second.interval;
  if (!repeat) {
    // Removed before the callback runs, so a message loop inside the callback cannot fire a
    // one-shot timer again.
    m_timers.erase(it);
    KillTimer(m_frame, id);
  }
  // A repeating timer may be stopped in here, so it is looked up again before it gets its next due
  // time.
  callback();
  // Only now is a one-shot timer's work done: its callback may have queued more.
  if (repeat && m_timers.count(id))
    SetTimerDue(id, interval);
  else if (!repeat)
    ForgetTimerDue(id);
}

void BrowserWindow::SetTimerDue(UINT_PTR id, UINT milliseconds) {
  {
    std::lock_guard lock(m_mutex);
    m_timerDue[id] = TimerClock::now() + std::chrono::milliseconds(milliseconds);
  }
  SettleSignal::Process().Notify();
}

void BrowserWindow::ForgetTimerDue(UINT_PTR id) {
  {
    std::lock_guard lock(m_mutex);
    m_timerDue.erase(id);
  }
  SettleSignal::Process().Notify();
}

bool BrowserWindow::PressToolbarButton(std::size_t index) {
  if (index >= m_buttons.size() || !m_browser) return false;
  VARIANT classId;
  VariantInit(&classId);
  classId.vt = VT_BSTR;
  // The variant owns this string and VariantClear frees it; the boolean below holds nothing that
  // needs freeing.
  classId.bstrVal = SysAllocString(m_buttons[index].bandClassId.c_str());
  VARIANT show;
  VariantInit(&show);
  show.vt = VT_BOOL;
  show.boolVal = VARIANT_TRUE;
  const HRESULT hr = m_browser->ShowBrowserBar(&classId, &show, nullptr);
  VariantClear(&classId);
  return SUCCEEDED(hr);
}

void BrowserWindow::ReportScriptError(const std::u16string& message, const std::u16string& url, int line,
                                      bool givenToDebugger) {
  if (!givenToDebugger) {
    std::fprintf(stderr, "ombrix: script error: %s (%s:%d)\n", WideToUtf8(message).c_str(), WideToUtf8(url).c_str(),
                 line);
    return;
  }
  // With a debugger attached the browser asks, and waits for the answer (the debugger's
  // window hook gives it).
  const std::u16string text = std::u16string(kScriptErrorPromptText) + u"\n\nLine: " +
                              Utf8ToWide(std::to_string(line)) + u"\nError: " + message + u"\nURL: " + url;
  // The script stands still until the box is answered. Its loop goes on serving messages, but page
  // tasks wait, as the script counts as running.
  MessageBoxW(m_frame, text.c_str(), kPromptCaption, MB_YESNO | MB_ICONWARNING);
}

com::ComPtr<IHTMLWindow2> BrowserWindow::CreatePageWindow(WebBrowserObject& browser, IHTMLDocument2* document) {
  // Only the top-level page gives the window its address and title; a frame's page leaves them
  // alone.
  if (browser.parentBrowser() == nullptr) {
    // Other windows (an opener, a window opened) see the new address while its scripts run.
    std::lock_guard lock(m_mutex);
    m_shownAddress = browser.location();
    m_shownTitle = Utf8ToWide(dom::DocumentObject::From(document)->document().title());
  }
  if (m_engine) return m_engine->CreatePageWindow(browser, document);
  return PageWindow::Create(*this, browser, document);
}

void BrowserWindow::ClosePageWindow(IHTMLWindow2* window) {
  if (m_engine) return m_engine->ClosePageWindow(window);
  // Without an engine the window objects come from PageWindow::Create, which is what makes this
  // conversion valid.
  PageWindow::From(window)->Close();
}

void BrowserWindow::RunPageScripts(WebBrowserObject& browser) {
  if (m_engine) return m_engine->RunPageScripts(browser);
  // Drawn for the top-level page only, so that it can be seen before its scripts have run.
  if (m_options.drawBeforeScripts && m_pageView && &browser == WebBrowserObject::From(m_browser.Get())) m_pageView->DrawNow();
  IHTMLDocument2* documentInterface = browser.document();
  IHTMLWindow2* windowInterface = browser.pageWindow();
  if (documentInterface == nullptr || windowInterface == nullptr) return;
  // A script may close its own page; these references keep the document and the window object
  // until the last line here has used them.
  com::ComPtr<IHTMLDocument2> keepDocument(documentInterface);
  com::ComPtr<IHTMLWindow2> keepWindow(windowInterface);
  dom::DocumentObject* documentObject = dom::DocumentObject::From(documentInterface);
  dom::HtmlDocument& document = documentObject->document();
  PageWindow* window = PageWindow::From(windowInterface);
  // Taken before the scripts run, so a script that changes the title does not change the name
  // under which the later ones are reported.
  const std::u16string pageUrl = document.url();
  const std::u16string title = Utf8ToWide(document.title());
  dom::RunPageScripts(*documentObject, [&](dom::Node& script) {
    // Once a script has closed the page, the remaining ones are not run, and neither is
    // DocumentParsed.
    if (window->closed()) return false;
    RunScriptElement(*window, document, script, pageUrl, title);
    return !window->closed();
  });
  if (!window->closed()) window->DocumentParsed();
}

void BrowserWindow::PageLoaded(WebBrowserObject& browser) {
  if (m_engine) return;  // another engine's pages load on their own
  if (m_pageView) m_pageView->DocumentChanged();
  // A frame's page also gets here, but the address bar follows the top-level page alone.
  if (&browser == WebBrowserObject::From(m_browser.Get())) ShowPageInChrome();
  IHTMLWindow2* window = browser.pageWindow();
  if (window == nullptr) return;
  // The load event runs scripts that may replace this page; the reference keeps the window object
  // until the call returns.
  com::ComPtr<IHTMLWindow2> keepWindow(window);
  PageWindow::From(window)->PageLoaded();
}

void BrowserWindow::RunScriptElement(PageWindow& window, dom::HtmlDocument& document, dom::Node& element,
                                     const std::u16string& pageUrl, const std::u16string& title) {
  const std::string* src = element.FindAttribute("src");
  if (src == nullptr) {
    // An inline script is named after the page's title, or its address if it has none.
    window.RunScript({title.empty() ? pageUrl : title, FileTail(pageUrl), pageUrl}, Utf8ToWide(element.TextContent()));
    return;
  }
  const auto url = inet::CombineUrl(document.BaseUrl(), Utf8ToWide(*src), ICU_NO_ENCODE);
  if (!url) return;
  if (!MayLoadResource(pageUrl, *url)) {
    // Instead of the refused file, the text of RefusedLoadScript runs under the file's address, so
    // the page gets its effect at the place where the file would have run.
    window.RunScript({*url, FileTail(*url), *url}, RefusedLoadScript(*url));
    return;
  }
  // Loaded at once on this thread, so the scripts run in document order, each after the one before
  // it.
  const LoadedResource loaded = Load(*url, nullptr);
  if (!loaded.ok()) return;  // a missing script is skipped, as browsers do
  window.RunScript({*url, FileTail(*url), *url}, inet::DecodeBody(loaded.body));
}

void BrowserWindow::FragmentChanged(WebBrowserObject& browser, const std::u16string& oldUrl,
                                    const std::u16string& newUrl) {
  if (m_engine) return;  // another engine's pages move on their own
  if (&browser == WebBrowserObject::From(m_browser.Get())) ShowPageInChrome();
  IHTMLWindow2* window = browser.pageWindow();
  if (window == nullptr) return;
  com::ComPtr<IHTMLWindow2> keepWindow(window);
  PageWindow::From(window)->FragmentChanged(oldUrl, newUrl);
}

void BrowserWindow::RunAddressScript(WebBrowserObject& browser, const std::u16string& code) {
  if (m_engine) return m_engine->RunAddressScript(browser, code);
  IHTMLWindow2* window = browser.pageWindow();
  if (window == nullptr) return;
  com::ComPtr<IHTMLWindow2> keepWindow(window);
  // Errors are reported under the page's address, since the code has no file of its own.
  const std::u16string url = browser.location();
  PageWindow::From(window)->RunScript({url, FileTail(url), url}, code);
}

}  // namespace ombrix::host
