/*
 * Keeps the process's one list of subcommands, which registration objects append to as they are
 * constructed.
 */
#include "host/cli/subcommand.h"

namespace ombrix::cli {
namespace {

// Built on first use, so static registrations in other files can run in whatever order.
std::vector<Subcommand>& Registry() {
  static std::vector<Subcommand> commands;
  return commands;
}

}  // namespace

const std::vector<Subcommand>& Subcommands() { return Registry(); }

SubcommandRegistration::SubcommandRegistration(const Subcommand& command) { Registry().push_back(command); }

}  // namespace ombrix::cli
