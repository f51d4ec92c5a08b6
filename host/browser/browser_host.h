// What a window's thread offers its browser objects: its frame window, a queue of tasks run
// by its message loop (navigations are such tasks, so they never run inside a caller's call),
// the Explorer bar, the loader and the page's script runner.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/net/resource_loader.h"
#include "platform/base/types.h"
#include "platform/com/com_ptr.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::host {

class WebBrowserObject;

class BrowserHost {
 public:
  virtual HWND FrameWindow() const = 0;
  // A task that changes the page (navigation, reload, history, document.open): it runs on
  // the window's thread once no script of the window runs, so a running script keeps its
  // window and document until it has returned.
  virtual void PostTask(std::function<void()> task) = 0;
  // Opens or closes the Explorer bar of that class id string; false when it cannot.
  virtual bool ShowBrowserBar(const std::u16string& classId, bool show) = 0;
  // Loads with the window's loader settings (with POST when post is given); the load counts
  // as pending while it runs.
  virtual LoadedResource Load(const std::u16string& url, const PostBody* post) = 0;
  // Loads off the window's thread with the same settings; `done` gets the result on the
  // window's thread, in a task of its own, unless the window has ended. The load counts as
  // pending until done has returned; once `wanted` has expired it is cancelled.
  virtual void LoadInBackground(const std::u16string& url, std::weak_ptr<const void> wanted,
                                std::function<void(LoadedResource)> done) = 0;
  // A link of from's page was followed to the absolute url: it leads there the frame or
  // window that its target names (link_targets.cpp), after the running script.
  virtual void FollowLink(WebBrowserObject& from, const std::u16string& url, const std::u16string& target) = 0;
  // Closes the window (posted: it happens after the current task).
  virtual void RequestClose() = 0;
  // The window object of a new page of browser showing document.
  virtual com::ComPtr<IHTMLWindow2> CreatePageWindow(WebBrowserObject& browser, IHTMLDocument2* document) = 0;
  // The page of that window goes: its scripts and timers end.
  virtual void ClosePageWindow(IHTMLWindow2* window) = 0;
  // Runs the scripts of browser's page, now that its document is in place.
  virtual void RunPageScripts(WebBrowserObject& browser) = 0;
  // Tells browser's page that it has loaded with its frames (readyState "complete", the
  // window's load event).
  virtual void PageLoaded(WebBrowserObject& browser) = 0;
  // browser's page now stands at another fragment of its address: it gets hashchange.
  virtual void FragmentChanged(WebBrowserObject& browser, const std::u16string& oldUrl,
                               const std::u16string& newUrl) = 0;
  // Runs the text of a javascript: address in browser's current window.
  virtual void RunAddressScript(WebBrowserObject& browser, const std::u16string& code) = 0;

 protected:
  ~BrowserHost() = default;
};

}  // namespace ombrix::host
