// One browser window: its own user-interface thread with a frame window (class "IEFrame"),
// a "Shell DocObject View" child holding the page area, a band site along the bottom, a
// script heap, the top-level browser object and the message loop that runs its tasks
// (navigations among them) and timers. Closing ends the thread cleanly: OnQuit, release of
// the add-ons' objects, the page, the heap.
//
// Other threads reach the window only through Run (a task on the window's thread) and the
// waits below.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/browser/addon_registry.h"
#include "host/browser/browser_host.h"
#include "host/browser/page_dialogs.h"
#include "host/browser/page_engine.h"
#include "host/browser/travel_log.h"
#include "host/script/script_limits.h"
#include "host/settle/settle_rules.h"
#include "platform/com/com_ptr.h"
#include "platform/interfaces/exdisp.h"
#include "platform/interfaces/shlobj.h"

namespace ombrix::dom {
class HtmlDocument;
class Node;
}  // namespace ombrix::dom

namespace ombrix::host {

namespace script {
class ScriptHeap;
}
class PageWindow;
class ExplorerBar;
class BrowserChrome;
class BackgroundLoader;
namespace render {
class PageView;
}
class BrowserWindow;

struct BrowserOptions {
  LoaderSettings loader;
  // Runs the pages in place of the window's own script heap when set (made on its thread).
  std::function<std::unique_ptr<PageEngine>(BrowserWindow&)> engine;
  // The page's dialogs answered at once (OK) and listed, for unattended runs.
  bool answerDialogs = false;
  // The browser's own buttons, address bar and status line, for a window a person uses.
  bool chrome = false;
  // A script past its running time asks the person first whether to stop it (the platform's
  // message box, long_script_question.h); otherwise it is stopped at once.
  bool askBeforeStoppingScripts = false;
  // A page is drawn once it is parsed, before its scripts run, as browsers draw while they
  // load: a person sees it even while a script, or an add-on called from one, holds the thread.
  bool drawBeforeScripts = false;
  // Limits of the window's scripts; the registry's settings when not given.
  std::optional<script::ScriptLimits> limits;
  // Called on the window's thread when it is asked to close, while the page and its add-ons
  // are still there.
  std::function<void(BrowserWindow&)> closing;
  // The page is settled only once the view has drawn its latest change (and so asked for its
  // pictures): for a window that is pictured or seen, not for one whose report alone counts.
  bool settlesWhenDrawn = true;
  // The window whose script opened this one (window.open), and the name it gave.
  BrowserWindow* opener = nullptr;
  std::u16string name;
};

// A window that a page's script opened, as it shows now.
struct OpenedWindow {
  std::u16string url;
  std::u16string title;
  std::u16string name;
  bool closed = false;
};

class BrowserWindow final : public BrowserHost {
 public:
  // Starts the thread and returns once its windows and browser exist; then navigates to url
  // (when not empty).
  explicit BrowserWindow(std::u16string url = {}, BrowserOptions options = {});
  // Closes the window and waits for its thread.
  ~BrowserWindow();
  BrowserWindow(const BrowserWindow&) = delete;
  BrowserWindow& operator=(const BrowserWindow&) = delete;

  DWORD threadId() const { return m_threadId; }
  HWND frameWindow() const { return m_frame; }
  HWND documentView() const { return m_documentView; }

  // Runs task on the window's thread and waits for it; false when it did not run in time or
  // the window is closed (task must then own what it uses: it may still run later).
  bool Run(std::function<void()> task, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // As Run, for a call that the page of waiting, another window, makes on this one's: while
  // waiting's thread waits it serves the calls made on it, so that two windows calling each
  // other at once both go on.
  bool Call(std::function<void()> call, BrowserWindow& waiting, std::chrono::milliseconds timeout);
  // Waits until every queued task (navigations included) has run; false on time-out.
  bool WaitUntilSettled(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // What the page still has coming (tasks, loads, timers), from any thread; the process's
  // SettleSignal tells when it changes.
  SettleFacts settleFacts();
  // Whether the helper objects started threads of their own while they were sited (an
  // add-on's debugger attaches from such a thread).
  bool helpersStartedThreads() const { return m_helpersStartedThreads; }
  // Ends the window and waits for its thread (at most once; later calls return at once).
  // A script still running is stopped.
  void Close();
  // From any thread: the script running now (if any) stops with an "execution timeout"
  // error, as one past the time limit does.
  void InterruptScript();
  // From any thread: the page shown (the top-level one), as the caption and the address bar
  // show it; whether the window has ended; what it was opened as.
  std::u16string shownAddress() const;
  std::u16string shownTitle() const;
  bool ended() const;
  bool openedByScript() const { return m_options.opener != nullptr; }
  const std::u16string& name() const { return m_options.name; }
  // From any thread: the top-level browser navigates, as its page's location would.
  void NavigateFromOtherWindow(std::u16string url, HistoryStep how);
  // From any thread: the windows that this window's scripts opened, and the ones those
  // opened, in order of opening.
  std::vector<OpenedWindow> OpenedWindows() const;
  // From any thread: the dialogs answered at once (with answerDialogs).
  std::vector<AnsweredDialog> AnsweredDialogs() const { return m_dialogs.Answered(); }
  std::size_t DialogsNotListed() const { return m_dialogs.NotListed(); }
  // The page's dialogs, for an engine whose pages open theirs on another thread.
  PageDialogs& pageDialogs() { return m_dialogs; }

  // On the window's thread only.
  IWebBrowser2* browser() const { return m_browser.Get(); }
  // The window of the top-level page (null while there is none).
  PageWindow* topPageWindow() const;
  // Starts a navigation of the top-level browser, as its Navigate does.
  void NavigateTo(const std::u16string& address);
  script::ScriptHeap& heap() { return *m_heap; }
  // The toolbar buttons of the registered extensions; pressing one opens its bar.
  const std::vector<ToolbarButton>& toolbarButtons() const { return m_buttons; }
  bool PressToolbarButton(std::size_t index);
  // The horizontal Explorer bar's frame along the bottom (always there; zero high while closed).
  HWND barWindow() const;
  // Whether the open band has the focus, as the band reported it or the focus is in it; key
  // messages then go to the band first. On the window's thread.
  bool barHasFocus() const;
  // Dispatches this thread's messages the way its loop does (the bar gets its keys first) until
  // done() holds after a message, or the time limit; false on time-out. On the window's thread.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Starts a timer whose callback runs on this thread until StopTimer (or once); answers its id.
  UINT_PTR StartTimer(UINT milliseconds, bool repeat, std::function<void()> callback);
  void StopTimer(UINT_PTR id);
  // The page windows of this window's heap by their script environment's id.
  void AddPageWindow(std::uint64_t scriptId, PageWindow* window) { m_pageWindows[scriptId] = window; }
  void RemovePageWindow(std::uint64_t scriptId) { m_pageWindows.erase(scriptId); }
  PageWindow* PageWindowOf(std::uint64_t scriptId) const {
    const auto it = m_pageWindows.find(scriptId);
    return it == m_pageWindows.end() ? nullptr : it->second;
  }
  // Shows a dialog of the page; answers whether it was confirmed (false at once while the
  // window closes).
  bool ShowPageDialog(PageDialogKind kind, std::u16string_view text);
  // The page's prompt: the answer, nothing when cancelled (at once while the window closes).
  std::optional<std::u16string> ShowPrompt(std::u16string_view text, std::u16string_view answer);
  // window.open: a new window on a thread of its own showing url (about:blank when empty),
  // or the window this one opened under that name, led to url; answers it as its scripts
  // see it (null past kMaxOpenedWindows).
  com::ComPtr<IDispatch> OpenWindow(const std::u16string& url, const std::u16string& name);
  // The opener as this window's scripts see it (window.opener; null when no script opened it).
  com::ComPtr<IDispatch> OpenerObject();
  // postMessage from the page of the calling script to the top page of target, a window
  // this one opened or its opener: the data copied here, the message event there in a task
  // of target's thread; E_INVALIDARG when the data cannot be copied.
  HRESULT PostMessageTo(BrowserWindow& target, const VARIANT* data, const VARIANT* targetOrigin);
  // window.close() by the page: a window that a script opened closes after the running
  // script; any other asks the person first (refused at once in unattended runs, and listed).
  void CloseFromPage();
  static constexpr std::size_t kMaxOpenedWindows = 20;
  // From any thread: a script closes this window (one that a script opened); until it has
  // ended, the window counts as not settled.
  void CloseOpenedWindow();

  // BrowserHost
  const LoaderSettings& loaderSettings() const { return m_options.loader; }
  HWND FrameWindow() const override { return m_frame; }
  void PostTask(std::function<void()> task) override;
  bool ShowBrowserBar(const std::u16string& classId, bool show) override;
  LoadedResource Load(const std::u16string& url, const PostBody* post) override;
  void LoadInBackground(const std::u16string& url, std::weak_ptr<const void> wanted,
                        std::function<void(LoadedResource)> done) override;
  void RequestClose() override;
  void FollowLink(WebBrowserObject& from, const std::u16string& url, const std::u16string& target) override;
  com::ComPtr<IHTMLWindow2> CreatePageWindow(WebBrowserObject& browser, IHTMLDocument2* document) override;
  void ClosePageWindow(IHTMLWindow2* window) override;
  void RunPageScripts(WebBrowserObject& browser) override;
  void RunAddressScript(WebBrowserObject& browser, const std::u16string& code) override;
  void FragmentChanged(WebBrowserObject& browser, const std::u16string& oldUrl, const std::u16string& newUrl) override;
  void PageLoaded(WebBrowserObject& browser) override;

 private:
  struct Timer {
    bool repeat;
    UINT interval;
    std::function<void()> callback;
  };

  static LRESULT FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ThreadMain(std::u16string url, std::function<void()> ready);
  void CreateWindows();
  void Layout();
  void RunTasks();
  void Enqueue(std::function<void()> task, bool page);
  struct QueuedTask {
    std::function<void()> task;
    bool page;
  };
  // The next task that may run now: queued calls first; page tasks once no script runs.
  std::optional<QueuedTask> NextTask();
  // Another window's call, taken from the queue (empty when none), and a task's end counted.
  std::function<void()> TakeCall();
  void TaskDone();
  void ScriptsReturned();
  // WM_CLOSE while a script runs: the script is stopped, its modal loops end, and the window
  // closes once the engine has returned.
  void CloseUnderScript();
  void RunTimer(UINT_PTR id);
  void SetTimerDue(UINT_PTR id, UINT milliseconds);
  void ForgetTimerDue(UINT_PTR id);
  void TearDown();
  // The built-in engine's page view on the document view.
  void ShowPagesInView();
  void SetDrawingOwed(bool owed);
  std::u16string AddressToOpen(WebBrowserObject& opener, const std::u16string& requested);
  // The chrome, the caption and the shown address follow the page now shown.
  void ShowPageInChrome();
  // OnQuit, then the add-ons' objects and the open bars go, while the windows still exist.
  void ClosePage();
  // By value: callers may pass the key of the entry that closing removes.
  void CloseBar(std::u16string classId);
  // The bar's part of the message loop, before a message is dispatched: key messages go to the
  // band while it has the focus, a click into it activates it; true when the band took it.
  bool OfferToBar(MSG& message);
  // One message of the loop: offered to the bar, else translated and dispatched.
  void DispatchOne(MSG& message);
  bool MoveFocusWithTab(IInputObject& band, MSG& message);
  void OnBandFocusChange(IUnknown* band, BOOL setFocus);
  void SetBarHeight(int height);
  com::ComPtr<IInputObject> BarInput() const;
  void RunScriptElement(PageWindow& window, dom::HtmlDocument& document, dom::Node& element,
                        const std::u16string& pageUrl, const std::u16string& title);
  void ReportScriptError(const std::u16string& message, const std::u16string& url, int line, bool givenToDebugger);

  BrowserOptions m_options;
  DWORD m_threadId = 0;
  HWND m_frame = nullptr;
  HWND m_documentView = nullptr;
  std::unique_ptr<ExplorerBar> m_bar;
  std::unique_ptr<render::PageView> m_pageView;  // the built-in engine's drawing of the page
  std::unique_ptr<BackgroundLoader> m_backgroundLoads;  // made on first use, on the window's thread
  std::unique_ptr<BrowserChrome> m_chrome;       // with BrowserOptions::chrome
  int m_bandHeight = 0;   // the bar with its frame; 0 while closed
  int m_bandMinimum = 0;  // the band's minimum height with the bar's frame
  IUnknown* m_focusedPane = nullptr;  // the band that said it has the focus (compared only)
  std::vector<com::ComPtr<IObjectWithSite>> m_helpers;
  std::vector<ToolbarButton> m_buttons;
  std::map<std::u16string, com::ComPtr<IUnknown>> m_bars;  // open bars by class id string
  std::unique_ptr<script::ScriptHeap> m_heap;  // set and reset under m_mutex
  // The windows that scripts opened; added under m_mutex, dropped (joined) after the heap.
  std::vector<std::unique_ptr<BrowserWindow>> m_opened;
  std::u16string m_shownAddress;  // under m_mutex
  std::u16string m_shownTitle;    // under m_mutex
  std::unique_ptr<PageEngine> m_engine;
  PageDialogs m_dialogs;
  std::map<std::uint64_t, PageWindow*> m_pageWindows;
  bool m_closePending = false;
  std::uint64_t m_framesFollowedAt = 0;  // the tree version whose frame elements the frames follow
  bool m_inPageTask = false;
  com::ComPtr<IWebBrowser2> m_browser;
  std::map<UINT_PTR, Timer> m_timers;
  UINT_PTR m_nextTimer = 1;

  mutable std::mutex m_mutex;
  std::condition_variable m_settled;
  std::deque<std::function<void()>> m_tasks;      // calls from other threads (Run)
  std::deque<std::function<void()>> m_calls;      // other windows' calls (Call)
  std::condition_variable m_callsChanged;         // a call queued here, or one made from here done
  std::deque<std::function<void()>> m_pageTasks;  // navigations: never inside a running script
  int m_pending = 0;     // tasks queued or running
  int m_loads = 0;       // loads under way
  bool m_drawingOwed = false;  // the view has a change to draw (with settlesWhenDrawn)
  std::map<UINT_PTR, TimerClock::time_point> m_timerDue;  // a firing timer stays until its callback returns
  bool m_helpersStartedThreads = false;
  bool m_closing = false;  // CloseOpenedWindow was asked
  bool m_ended = false;  // the thread has left its loop
  std::once_flag m_closeOnce;
  std::thread m_thread;
};

}  // namespace ombrix::host
