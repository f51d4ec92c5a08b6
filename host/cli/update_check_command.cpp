// `ombrix update-check`: the add-on's own update check (its download and its decision) with
// the text of the message box it would show; --yes or --no answers the question, and the
// address that would then be opened follows on a second line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/cli/addon_entry.h"
#include "host/cli/subcommand.h"

namespace ombrix::cli {
namespace {

using CheckFn = int (*)(int, char*, int, unsigned*);

constexpr std::size_t kTextCapacity = 1 << 14;
constexpr char kUsage[] = "usage: ombrix update-check [--registry FILE] [--yes|--no]\n";

bool ParseOptions(std::span<char* const> args, bool& answerYes) {
  bool answered = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    if ((arg == "--yes" || arg == "--no") && !answered) {
      answerYes = arg == "--yes";
      answered = true;
    } else if (arg == "--registry" && i + 1 < args.size()) {
      setenv("OMBRIX_REGISTRY", args[++i], 1);
    } else {
      return false;
    }
  }
  return true;
}

int RunUpdateCheck(std::span<char* const> args) {
  bool answerYes = false;
  if (!ParseOptions(args, answerYes)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  LoadedAddon addon;
  const auto check = addon.Entry<CheckFn>("OmbrixCheckForUpdate");
  if (!check) {
    std::fprintf(stderr, "ombrix update-check: the add-on module could not be loaded\n");
    return 1;
  }
  // One run (a second download could answer otherwise), into room for the longest message
  // and the longest address a setting holds.
  std::string text(kTextCapacity, '\0');
  check(answerYes, text.data(), static_cast<int>(text.size()), nullptr);
  std::printf("%s\n", text.c_str());
  return 0;
}

const SubcommandRegistration registration({"update-check", "[--registry FILE] [--yes|--no]",
                                           "run the add-on's update check and print the message it would show",
                                           RunUpdateCheck});

}  // namespace
}  // namespace ombrix::cli
