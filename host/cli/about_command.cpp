// `ombrix about`: opens a browser window with the add-on, as `ombrix run` does, and prints
// what the About dialog of that window would show: the version line, the diagnostics, the
// log file line and the status picture's id.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/browser/browser_modules.h"
#include "host/browser/browser_version.h"
#include "host/browser/browser_window.h"
#include "host/cli/addon_entry.h"
#include "host/cli/addon_host.h"
#include "host/cli/subcommand.h"

namespace ombrix::cli {
namespace {

using DescribeFn = int (*)(char*, int);

constexpr std::size_t kTextCapacity = 1 << 14;
// As `ombrix run`'s default time-out: the debugger's attachment ends the wait, this only bounds it.
constexpr auto kDebuggerTimeout = std::chrono::seconds(30);
constexpr char kUsage[] = "usage: ombrix about [--registry FILE] [--browser-version MAJOR[.MINOR]]\n";

bool ParseOptions(std::span<char* const> args, host::EmulationSettings& emulation) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    if (i + 1 >= args.size()) return false;
    if (arg == "--registry") {
      setenv("OMBRIX_REGISTRY", args[++i], 1);
    } else if (arg == "--browser-version") {
      const auto version = host::ParseBrowserVersion(args[++i]);
      if (!version) return false;
      emulation.browserVersion = *version;
    } else {
      return false;
    }
  }
  return true;
}

std::string DescribeInWindow(const LoadedAddon& addon) {
  const auto describe = addon.Entry<DescribeFn>("OmbrixDescribeAbout");
  std::string text(kTextCapacity, '\0');
  host::BrowserWindow window;
  WaitForAddonDebugger(addon, window, std::chrono::steady_clock::now() + kDebuggerTimeout);
  window.Run([&] { describe(text.data(), static_cast<int>(text.size())); });
  window.Close();
  text.resize(text.find('\0'));
  return text;
}

int RunAbout(std::span<char* const> args) {
  host::EmulationSettings emulation;
  if (!ParseOptions(args, emulation)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  const AddonHost addonHost(emulation);
  if (!addonHost.registered() || !addonHost.addon().Entry<DescribeFn>("OmbrixDescribeAbout")) {
    std::fprintf(stderr, "ombrix about: the add-on module could not be loaded and registered\n");
    return 1;
  }
  std::printf("%s", DescribeInWindow(addonHost.addon()).c_str());
  return 0;
}

const SubcommandRegistration registration({"about", "[--registry FILE] [--browser-version V]",
                                           "open a browser window with the add-on and print what its About dialog shows",
                                           RunAbout});

}  // namespace
}  // namespace ombrix::cli
