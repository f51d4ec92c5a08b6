#include "host/cli/browser_engine.h"

#include "host/chromium/chromium_browser.h"
#include "host/chromium/chromium_page_engine.h"

namespace ombrix::cli {

std::optional<host::BrowserOptions> BrowserOptionsForEngine(const std::string& engine, bool headless,
                                                            std::chrono::milliseconds loadLimit, std::string* error) {
  host::BrowserOptions options;
  if (engine == "builtin") return options;
  if (engine != "chromium") {
    *error = "unknown engine '" + engine + "' (choose " + kEngineNames + ")";
    return std::nullopt;
  }
  auto browser = host::chromium::ChromiumBrowser::Start({headless, {}}, error);
  if (!browser) return std::nullopt;
  options.engine = [browser, loadLimit](host::BrowserWindow& window) -> std::unique_ptr<host::PageEngine> {
    return std::make_unique<host::chromium::ChromiumPageEngine>(window, browser, loadLimit);
  };
  return options;
}

}  // namespace ombrix::cli
