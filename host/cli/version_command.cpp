// `ombrix version`: the program's own version.
#include <cstdio>

#include "host/cli/subcommand.h"

namespace ombrix::cli {
namespace {

int RunVersion(std::span<char* const>) {
  std::printf("ombrix %s\n", OMBRIX_VERSION);
  return 0;
}

const SubcommandRegistration registration({"version", "", "print the version", RunVersion});

}  // namespace
}  // namespace ombrix::cli
