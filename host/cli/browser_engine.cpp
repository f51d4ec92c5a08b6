#include "host/cli/browser_engine.h"

#include "host/chromium/chromium_browser.h"
#include "host/chromium/chromium_page_engine.h"

namespace ombrix::cli {

std::optional<host::BrowserOptions> BrowserOptionsForEngine(const std::string& engine, EngineView view,
                                                            std::chrono::milliseconds loadLimit, std::string* error) {
  host::BrowserOptions options;
  if (engine == "builtin") return options;
  if (engine != "chromium") {
    *error = "unknown engine '" + engine + "' (choose " + kEngineNames + ")";
    return std::nullopt;
  }
  // Headless either way: on the desktop its frames are drawn into the window's document view,
  // beside the add-on's bars, and the input given to the view goes to the page. Its page is
  // attached while the window and the add-on start.
  auto browser = host::chromium::ChromiumBrowser::Launch({true, {}}, error);
  if (!browser) return std::nullopt;
  const bool live = view == EngineView::Desktop;
  options.engine = [browser, loadLimit, live](host::BrowserWindow& window) -> std::unique_ptr<host::PageEngine> {
    return std::make_unique<host::chromium::ChromiumPageEngine>(window, browser, loadLimit, live);
  };
  return options;
}

}  // namespace ombrix::cli
