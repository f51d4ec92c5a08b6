/*
 * Derives the module's place from the running executable: /opt/x/bin/ombrix gives
 * /opt/x/lib/libombrix.so.
 */
#include "host/cli/addon_module.h"

namespace ombrix::cli {

std::filesystem::path DefaultAddonModule() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / ".." / "lib" / "libombrix.so").lexically_normal();
}

}  // namespace ombrix::cli
