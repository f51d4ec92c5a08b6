// Entry of the ombrix program: dispatches to the subcommand named by the first argument.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/cli/subcommand.h"

namespace ombrix::cli {
namespace {

std::vector<Subcommand>& Registry() {
  static std::vector<Subcommand> commands;
  return commands;
}

void PrintHelp(std::FILE* out) {
  std::fprintf(out, "usage: ombrix <command> [arguments]\n\ncommands:\n");
  auto commands = Registry();
  std::sort(commands.begin(), commands.end(), [](const Subcommand& a, const Subcommand& b) { return a.name < b.name; });
  for (const Subcommand& command : commands) {
    std::fprintf(out, "  %.*s %.*s\n      %.*s\n", int(command.name.size()), command.name.data(), int(command.usage.size()),
                 command.usage.data(), int(command.summary.size()), command.summary.data());
  }
}

}  // namespace

bool LooksLikePage(std::string_view argument) {
  if (argument.find("://") != std::string_view::npos || argument.starts_with("about:")) return true;
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(argument), error);
}

const std::vector<Subcommand>& Subcommands() { return Registry(); }

SubcommandRegistration::SubcommandRegistration(const Subcommand& command) { Registry().push_back(command); }

}  // namespace ombrix::cli

int main(int argc, char** argv) {
  using namespace ombrix::cli;
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    PrintHelp(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string_view name = argv[1];
  for (const Subcommand& command : Subcommands()) {
    if (command.name == name) return command.run(std::span<char* const>(argv + 2, argv + argc));
  }
  // `ombrix PAGE` browses the page.
  if (LooksLikePage(name)) {
    for (const Subcommand& command : Subcommands())
      if (command.name == "browse") return command.run(std::span<char* const>(argv + 1, argv + argc));
  }
  std::fprintf(stderr, "ombrix: unknown command '%s' (see ombrix --help)\n", argv[1]);
  return 2;
}
