// Entry of the ombrix program: dispatches to the subcommand named by the first argument. The
// program holds the commands that need no library of the project (highlight); the others live
// in libombrix_commands.so, which brings the host, the add-on and the platform with their
// libraries, and is opened only when one of them is asked for.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/cli/subcommand.h"

namespace ombrix::cli {
namespace {

using CommandList = const std::vector<Subcommand>* (*)();

const std::vector<Subcommand>& ModuleCommands() {
  static const std::vector<Subcommand>* commands = [] {
    static const std::vector<Subcommand> none;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path path = (self.parent_path() / ".." / "lib" / "libombrix_commands.so").lexically_normal();
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
      std::fprintf(stderr, "ombrix: cannot open its commands: %s\n", dlerror());
      return &none;
    }
    const auto list = reinterpret_cast<CommandList>(dlsym(module, "OmbrixSubcommands"));
    return list ? list() : &none;
  }();
  return *commands;
}

const Subcommand* Find(const std::vector<Subcommand>& commands, std::string_view name) {
  const auto found = std::find_if(commands.begin(), commands.end(), [&](const Subcommand& c) { return c.name == name; });
  return found == commands.end() ? nullptr : &*found;
}

void PrintHelp(std::FILE* out) {
  std::fprintf(out, "usage: ombrix <command> [arguments]\n\ncommands:\n");
  std::vector<Subcommand> commands = Subcommands();
  commands.insert(commands.end(), ModuleCommands().begin(), ModuleCommands().end());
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

}  // namespace ombrix::cli

int main(int argc, char** argv) {
  using namespace ombrix::cli;
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    PrintHelp(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string_view name = argv[1];
  const Subcommand* command = Find(Subcommands(), name);
  if (!command) command = Find(ModuleCommands(), name);
  if (command) return command->run(std::span<char* const>(argv + 2, argv + argc));
  // `ombrix PAGE` browses the page.
  if (LooksLikePage(name)) {
    if (const Subcommand* browse = Find(ModuleCommands(), "browse"))
      return browse->run(std::span<char* const>(argv + 1, argv + argc));
  }
  std::fprintf(stderr, "ombrix: unknown command '%s' (see ombrix --help)\n", argv[1]);
  return 2;
}
