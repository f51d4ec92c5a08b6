// The ombrix program is one command with subcommands; each subcommand lives in its own file
// and registers itself here with a static SubcommandRegistration.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace ombrix::cli {

struct Subcommand {
  std::string_view name;
  std::string_view usage;    // the arguments, for --help
  std::string_view summary;  // one line, for --help
  // args holds what follows the subcommand's name; returns the process exit status.
  int (*run)(std::span<char* const> args);
};

const std::vector<Subcommand>& Subcommands();
// An address or the path of a file: what `ombrix PAGE` opens.
bool LooksLikePage(std::string_view argument);

struct SubcommandRegistration {
  explicit SubcommandRegistration(const Subcommand& command);
};

}  // namespace ombrix::cli
