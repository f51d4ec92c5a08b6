#include "host/cli/browser_engine.h"

#include "host/chromium/chromium_browser.h"
#include "host/chromium/chromium_page_engine.h"

namespace ombrix::cli {

namespace {

host::chromium::PagePictures PicturesFor(EngineView view) {
  switch (view) {
    case EngineView::Unseen: return host::chromium::PagePictures::Never;
    case EngineView::Captured: return host::chromium::PagePictures::AtEachPaint;
    case EngineView::Desktop: return host::chromium::PagePictures::AtEachFrame;
  }
  return host::chromium::PagePictures::AtEachPaint;
}

}  // namespace

std::optional<host::BrowserOptions> BrowserOptionsForEngine(const std::string& engine, EngineView view,
                                                            std::chrono::milliseconds loadLimit, std::string* error,
                                                            EngineReady* ready) {
  host::BrowserOptions options;
  // A report alone does not wait for the page to be drawn; a picture of it does.
  options.settlesWhenDrawn = view != EngineView::Unseen;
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
  const host::chromium::PagePictures pictures = PicturesFor(view);
  options.engine = [browser, loadLimit, pictures](host::BrowserWindow& window) -> std::unique_ptr<host::PageEngine> {
    return std::make_unique<host::chromium::ChromiumPageEngine>(window, browser, loadLimit, pictures);
  };
  if (ready) {
    *ready = [weak = std::weak_ptr(browser)](std::chrono::milliseconds timeout, std::string* error) {
      const auto started = weak.lock();
      if (!started) *error = "chromium has ended";
      return started && started->WaitForPage(timeout, error);
    };
  }
  return options;
}

}  // namespace ombrix::cli
