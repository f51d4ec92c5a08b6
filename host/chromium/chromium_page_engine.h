// The pages of a browser window, run by chromium. The window's browser objects fire the
// navigation events as always; when the top-level page's scripts are due, chromium navigates to
// it with what the add-on put on the windows installed first (its native objects and the
// scripts it ran), and its frames load there. The host's documents hold what chromium's live
// documents hold (live_document.h), again after each change the page's scripts make. A page
// that goes elsewhere on its own (a script, a form, its history) is followed: the window's
// browser fires the events of that navigation and shows chromium's page, whose history the
// window's travel log keeps. Dialogs are answered through the window's (page_dialog_answer.h). The
// page's calls of native objects come through a binding and are made on the window's thread,
// in order, while the renderer goes on; its scripts and breaks reach the debugging service
// through a ChromiumScriptSession on the window's thread.
//
// Thread: the window's thread, but for the page's events (the connection's reader thread).
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/browser/page_engine.h"
#include "host/chromium/chromium_browser.h"
#include "host/chromium/chromium_document_view.h"
#include "host/chromium/chromium_script_session.h"
#include "host/chromium/page_activity.h"

namespace ombrix::host {
class BrowserWindow;
}

namespace ombrix::host::chromium {

class ChromiumPageWindow;
class PageObjects;

class ChromiumPageEngine final : public PageEngine {
 public:
  // loadLimit bounds the wait for a page's load event, then for its first frames; pictures
  // tells when the view pictures the page (at each frame chromium draws for a window on the
  // desktop).
  ChromiumPageEngine(BrowserWindow& window, std::shared_ptr<ChromiumBrowser> browser, std::chrono::milliseconds loadLimit,
                     PagePictures pictures = PagePictures::AtEachPaint);
  ~ChromiumPageEngine() override;

  // PageEngine
  com::ComPtr<IHTMLWindow2> CreatePageWindow(WebBrowserObject& browser, IHTMLDocument2* document) override;
  void ClosePageWindow(IHTMLWindow2* window) override;
  void RunPageScripts(WebBrowserObject& browser) override;
  void RunAddressScript(WebBrowserObject& browser, const std::u16string& code) override;
  void Interrupt() override;
  void Close() override;
  void AddSettleFacts(SettleFacts& facts) const override;

  // From the page windows.
  void PutNativeObject(ChromiumPageWindow& window, const std::u16string& name, IDispatch* object);
  void RunScript(ChromiumPageWindow& window, const std::u16string& code);
  void WindowClosed(ChromiumPageWindow& window);

 private:
  void HandleEvent(const std::string& method, const std::string& params);
  void HandleBinding(const std::string& params);
  void HandleDialog(const std::string& params);
  void MainFrameNavigated(const std::string& params);
  bool IsMainFrame(const std::string& frameId) const;
  void DocumentChanged(const std::string& payload);
  void DeliverCall(const std::string& payload, int contextId);
  ChromiumPageWindow* WindowAt(const std::vector<int>& path) const;
  // Scripts for the top-level page go in before it loads; then into its frame, now.
  void AddPageScript(ChromiumPageWindow& window, const std::string& script);
  void Navigate(const std::u16string& url);
  // The top-level page went to url on its own: the window's browser follows it there.
  void FollowPage(const std::u16string& url, unsigned long navigation);
  void ShowFollowedPage();
  void InstallPageScripts();
  // Waits for the load event of that navigation's page (or an interrupt, or the page going on
  // elsewhere), then for its first frames.
  void WaitForLoad(unsigned long navigation);
  // The host's documents of the page and its frames become chromium's, and so does the log.
  void ShowLivePage();
  void ShowLiveDocument(const std::vector<int>& path);

  BrowserWindow& m_window;
  std::shared_ptr<ChromiumBrowser> m_browser;
  std::shared_ptr<ChromiumScriptSession> m_session;
  std::shared_ptr<PageObjects> m_objects;
  std::shared_ptr<PageActivity> m_activity;
  std::chrono::milliseconds m_loadLimit;
  ChromiumDocumentView m_view;
  std::vector<ChromiumPageWindow*> m_windows;
  std::vector<std::string> m_pageScripts;     // for the next top-level page, in order
  std::vector<std::string> m_installed;       // the identifiers of the scripts installed
  std::vector<std::string> m_installedScripts;  // and their texts
  bool m_live = false;                        // the top-level page runs in chromium
  bool m_started = false;                     // chromium has left its blank start page
  unsigned long m_following = 0;              // the navigation of chromium's the window follows
  bool m_closed = false;
  std::mutex m_staleMutex;
  std::set<std::vector<int>> m_staleDocuments;  // by frame path; a refresh of each is queued
  // Shared with the replies that may come after the engine has gone.
  struct LoadState {
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long committed = 0;  // the top-level frame's navigations so far
    unsigned long loadedAt = 0;   // the navigation whose page fired its load event last
    bool ownNavigation = false;  // the next main-frame navigation is the engine's own
    std::string mainFrame;       // the top-level frame's id, from its first navigation
    std::string mainLoader;      // the loader of the document it shows
    bool interrupted = false;
    bool terminated = false;
  };
  std::shared_ptr<LoadState> m_load = std::make_shared<LoadState>();
};

}  // namespace ombrix::host::chromium
