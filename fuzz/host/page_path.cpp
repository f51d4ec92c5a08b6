// The whole page path: the input is a page (markup and scripts) shown in a host window with the
// add-on and its debugger; then the add-on's report is read. The JSON report must
// parse, and the text report, made safe for a terminal, must hold no control character other
// than line feed and tab. Scripts are held to a short time limit and a small heap.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "addon/module/page_report.h"
#include "host/browser/browser_window.h"
#include "host/cli/report_text.h"
#include "platform/base/json_text.h"
#include "host/net/resource_loader.h"
#include "tests/support/addon_browser.h"
#include "tests/support/host_fixture.h"

namespace {

constexpr char16_t kPage[] = u"memory://fuzz/page.html";

struct Session {
  Session() : addon(ombrix::test::Band::None, ombrix::test::Debugger::On) {
    if (!addon.ok()) std::abort();
    ombrix::host::BrowserOptions options;
    options.answerDialogs = true;
    options.limits = ombrix::host::script::ScriptLimits{std::chrono::milliseconds(200), std::size_t{32} << 20};
    window = fixture.Open(u"", std::move(options));
  }
  ombrix::test::HostFixture fixture;
  ombrix::test::AddonRegistration addon;
  std::unique_ptr<ombrix::host::BrowserWindow> window;
};

void CheckTerminalText(const std::string& text) {
  for (const char c : ombrix::cli::TerminalText(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7f) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Never destroyed: the run ends with the window still open.
  static Session& session = *new Session;
  ombrix::host::RegisterMemoryResource(kPage, std::string(reinterpret_cast<const char*>(data), size));
  // A page that never settles (it reloads itself, say) is left for a blank one.
  if (!ombrix::test::NavigateAndSettle(*session.window, kPage) &&
      !ombrix::test::NavigateAndSettle(*session.window, u"about:blank")) {
    std::abort();
  }
  std::string json;
  std::string text;
  if (!session.window->Run([&] {
        json = DescribePage(session.window->threadId(), true);
        text = DescribePage(session.window->threadId(), false);
      })) {
    std::abort();
  }
  if (!nlohmann::json::accept(json)) std::abort();
  if (!nlohmann::json::accept("\"" + ombrix::JsonText(text) + "\"")) std::abort();
  CheckTerminalText(text);
  return 0;
}
