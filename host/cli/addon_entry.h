// The add-on module loaded into the front end for as long as the object lives, and its
// exported entry points by name.
#pragma once

#include <chrono>
#include <string>

#include "host/browser/browser_window.h"
#include "platform/base/module.h"

namespace ombrix::cli {

class LoadedAddon {
 public:
  LoadedAddon();
  ~LoadedAddon();
  LoadedAddon(const LoadedAddon&) = delete;
  LoadedAddon& operator=(const LoadedAddon&) = delete;

  bool loaded() const { return m_module != nullptr; }
  // nullptr when the module or the entry is missing.
  template <typename Function>
  Function Entry(const char* name) const {
    return m_module ? reinterpret_cast<Function>(GetProcAddress(m_module, name)) : nullptr;
  }
  // Its DllRegisterServer, so that browser windows create its objects.
  bool Register() const;
  // What it recorded of the page of a window's thread (text or JSON); `busy` tells whether the
  // page still had work pending. On that thread.
  std::string DescribePage(DWORD threadId, bool json, bool* busy) const;
  // The open panel of the browser as its controls show it ("null" / "" without one). On the
  // browser's thread.
  std::string DescribePanel(IWebBrowser2* browser, bool json) const;

 private:
  HMODULE m_module;
};

// The add-on's debugger connects from its own thread, which its helper object starts when the
// window opens: waits until it has (when one was started; at most until the deadline), so that
// what the window reports includes it.
void WaitForAddonDebugger(const LoadedAddon& addon, host::BrowserWindow& window,
                          std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() +
                                                                           std::chrono::seconds(30));

}  // namespace ombrix::cli
