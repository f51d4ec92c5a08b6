/*
 * Loads the add-on's shared library and calls its exports, each looked up by name when it is
 * needed, so that a missing one leads to a fallback value and not to a call through null. The
 * exports that give text are called twice, first for the size and then to fill a string of that
 * size.
 */
#include "host/cli/addon_entry.h"

#include <thread>

#include "host/cli/addon_module.h"
#include "host/settle/settle_wait.h"
#include "platform/base/text_conversion.h"
#include "platform/com/com_ptr.h"

namespace ombrix::cli {

LoadedAddon::LoadedAddon() : m_module(LoadLibraryW(Utf8ToWide(DefaultAddonModule().string()).c_str())) {}

LoadedAddon::~LoadedAddon() {
  if (m_module) FreeLibrary(m_module);
}

bool LoadedAddon::Register() const {
  using RegisterFn = HRESULT (*)();
  const auto entry = Entry<RegisterFn>("DllRegisterServer");
  return entry && SUCCEEDED(entry());
}

std::string LoadedAddon::DescribePage(DWORD threadId, bool json, bool* busy) const {
  using DescribeFn = int (*)(DWORD, int, char*, int, int*);
  const auto describe = Entry<DescribeFn>("OmbrixDescribePage");
  // On this path `busy` keeps the value the caller gave it.
  if (!describe) return json ? "{\"notifier\": \"\", \"console\": [], \"errors\": []}" : "\n";
  int pageBusy = 0;
  std::string text(static_cast<size_t>(describe(threadId, json, nullptr, 0, &pageBusy)), '\0');
  describe(threadId, json, text.data(), static_cast<int>(text.size()), &pageBusy);
  // The size counts the closing NUL, which is dropped here: for a text of two characters the
  // export returns 3.
  text.pop_back();
  if (busy) *busy = pageBusy != 0;
  return text;
}

std::string LoadedAddon::DescribePanel(IWebBrowser2* browser, bool json) const {
  using DescribePanelFn = int (*)(IWebBrowser2*, int, char*, int);
  const auto describe = Entry<DescribePanelFn>("OmbrixDescribePanel");
  if (!describe) return json ? "null" : "";
  std::string text(static_cast<size_t>(describe(browser, json, nullptr, 0)), '\0');
  describe(browser, json, text.data(), static_cast<int>(text.size()));
  text.pop_back();
  return text;
}

void WaitForAddonDebugger(const LoadedAddon& addon, host::BrowserWindow& window,
                          std::chrono::steady_clock::time_point deadline) {
  if (!window.helpersStartedThreads() || !host::WaitForDebugger(window, deadline)) return;
  // The add-on counts itself connected when its session call returns, a moment after the host
  // saw it connect, and tells no one: that short gap is waited out here.
  const auto connected = addon.Entry<int (*)()>("OmbrixDebuggerConnected");
  // Both waits share one deadline: if the first took 29 of 30 seconds, about one is left here.
  // Without the export the loop does not run.
  while (connected && !connected() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace ombrix::cli
