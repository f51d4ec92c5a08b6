// The entry of libombrix_commands.so: the subcommands registered in it, for the program.
#include "host/cli/subcommand.h"

extern "C" __attribute__((visibility("default"))) const std::vector<ombrix::cli::Subcommand>* OmbrixSubcommands() {
  return &ombrix::cli::Subcommands();
}
