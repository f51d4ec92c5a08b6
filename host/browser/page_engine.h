// What runs the pages of a browser window when it is not the window's own script heap: the
// chromium host's engine, say. The window's browser objects load and parse their pages and
// fire their events as always; the engine gives each page its window object and runs it.
// Every call comes on the window's thread but Interrupt.
#pragma once

#include <string>

#include "host/settle/settle_rules.h"
#include "platform/com/com_ptr.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::host {

class WebBrowserObject;

class PageEngine {
 public:
  virtual ~PageEngine() = default;
  // The window object of a new page of browser showing document.
  virtual com::ComPtr<IHTMLWindow2> CreatePageWindow(WebBrowserObject& browser, IHTMLDocument2* document) = 0;
  // The page of that window (one this engine made) goes.
  virtual void ClosePageWindow(IHTMLWindow2* window) = 0;
  // Runs browser's page, now that its document is in place.
  virtual void RunPageScripts(WebBrowserObject& browser) = 0;
  // Runs the text of a javascript: address in browser's current window.
  virtual void RunAddressScript(WebBrowserObject& browser, const std::u16string& code) = 0;
  // From any thread: the script that runs now stops, and so does a wait for the page.
  virtual void Interrupt() = 0;
  // The window closes: the engine lets go of its pages (before the browser objects go).
  virtual void Close() = 0;
  // From any thread: adds what the engine's pages still have coming that the window cannot
  // see (their own loads and timers) to the window's facts.
  virtual void AddSettleFacts(SettleFacts&) const {}
};

}  // namespace ombrix::host
