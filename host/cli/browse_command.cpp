// `ombrix browse`: the host browser with the add-on in a window on the user's desktop, used
// with the mouse and the keyboard; it ends when the window is closed, and then prints what the
// add-on recorded of the page shown last, as `ombrix run` does.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/browser/browser_modules.h"
#include "host/browser/browser_version.h"
#include "host/browser/browser_window.h"
#include "host/cli/addon_entry.h"
#include "host/cli/addon_host.h"
#include "host/cli/browser_engine.h"
#include "host/cli/page_address.h"
#include "host/cli/report_text.h"
#include "host/cli/subcommand.h"
#include "host/desktop/desktop_session.h"
#include "platform/base/text_conversion.h"
#include "platform/user/window.h"

namespace ombrix::cli {
namespace {

constexpr char kUsage[] =
    "usage: ombrix browse [--browser-version MAJOR[.MINOR]] [--registry FILE] [--engine builtin|chromium] [PAGE]\n";

struct BrowseOptions {
  std::string page = "about:blank";
  std::string engine = "builtin";
  host::EmulationSettings emulation;
};

// Options and the page may come in any order. An option that is last on the line has no value, so
// a closing `--engine` passes the first three tests by and is refused for its leading dash; a
// second page is refused in the same branch.
std::optional<BrowseOptions> ParseOptions(std::span<char* const> args) {
  BrowseOptions options;
  bool pageGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--browser-version" && hasValue) {
      const auto version = host::ParseBrowserVersion(args[++i]);
      if (!version) return std::nullopt;
      options.emulation.browserVersion = *version;
    } else if (arg == "--engine" && hasValue) {
      // Any name is accepted here; BrowserOptionsForEngine refuses an unknown one later.
      options.engine = args[++i];
    } else if (arg == "--registry" && hasValue) {
      // Goes into the environment while parsing, and so before AddonHost loads the add-on.
      setenv("OMBRIX_REGISTRY", args[++i], 1);
    } else if (arg.starts_with("-") || pageGiven) {
      return std::nullopt;
    } else {
      options.page = arg;
      pageGiven = true;
    }
  }
  return options;
}

// The add-on's record of the page and its panel's transcript, while the window still has them.
void PrintRecord(const LoadedAddon& addon, host::BrowserWindow& window) {
  const std::string text = addon.DescribePage(window.threadId(), false, nullptr) + addon.DescribePanel(window.browser(), false);
  std::fputs(TerminalText(text).c_str(), stdout);
  std::fflush(stdout);
}

// Options, page and desktop are checked before an engine is launched or the add-on loaded, so
// these failures leave nothing to undo. They return 2; an engine that cannot start or an add-on
// that cannot be registered returns 1.
int Browse(std::span<char* const> args) {
  const auto options = ParseOptions(args);
  if (!options) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  const auto url = PageAddress(options->page);
  if (!url) {
    std::fprintf(stderr, "ombrix browse: cannot open page '%s': no such readable file\n", options->page.c_str());
    return 2;
  }
  host::desktop::DesktopSession desktop;
  if (!desktop.ok()) {
    std::fprintf(stderr, "ombrix browse: no desktop to show the window on (is DISPLAY set?)\n");
    return 2;
  }
  std::string engineError;
  auto browserOptions = BrowserOptionsForEngine(options->engine, EngineView::Desktop, std::chrono::seconds(30), &engineError);
  if (!browserOptions) {
    std::fprintf(stderr, "ombrix browse: %s\n", engineError.c_str());
    return 1;
  }
  // Declared before the window so that it is destroyed after it: the closing callback below holds
  // a reference to it, and the window must be gone before the module is freed.
  const AddonHost addonHost(options->emulation);
  if (!addonHost.registered()) {
    std::fprintf(stderr, "ombrix browse: the add-on module could not be registered\n");
    return 1;
  }
  browserOptions->chrome = true;
  browserOptions->closing = [&addonHost](host::BrowserWindow& closed) { PrintRecord(addonHost.addon(), closed); };
  browserOptions->askBeforeStoppingScripts = true;
  browserOptions->drawBeforeScripts = true;
  host::BrowserWindow window({}, std::move(*browserOptions));
  // Waiting before the navigation lets the debugger be attached by the time the page's scripts
  // run; once the default 30 seconds are over, the page is opened all the same.
  WaitForAddonDebugger(addonHost.addon(), window);
  window.Run([&window, address = Utf8ToWide(*url)] { window.NavigateTo(address); });
  const HWND frame = window.frameWindow();
  // The predicate holds its own copy of the frame's handle and turns true once that handle no
  // longer names a window, which is how closing the window ends the command.
  desktop.Run([frame] { return !IsWindow(frame); });
  window.Close();
  return 0;
}

const SubcommandRegistration registration({"browse", "[--browser-version V] [--registry FILE] [--engine E] [PAGE]",
                                           "open PAGE in the host browser with the add-on in a window on the desktop",
                                           Browse});

}  // namespace
}  // namespace ombrix::cli
