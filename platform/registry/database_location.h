// Where the registry's database file lives: the file named by OMBRIX_REGISTRY, else
// registry.db in the user's data folder ($XDG_DATA_HOME/ombrix, or ~/.local/share/ombrix).
#pragma once

#include <filesystem>

namespace ombrix::registry {

struct DatabaseLocation {
  std::filesystem::path file;
  bool isDefault;  // the per-user default, whose folder is created on first use
};

DatabaseLocation CurrentDatabaseLocation();

}  // namespace ombrix::registry
