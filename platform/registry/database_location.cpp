/*
 * Chooses the database file from the environment, which is read again on every call. An explicit
 * file wins over the path built from the data folder.
 */
#include "platform/registry/database_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace ombrix::registry {
namespace {

std::filesystem::path HomeFolder() {
  // A variable set to the empty string counts as unset, and the account entry is tried next.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return std::filesystem::temp_directory_path();
}

std::filesystem::path UserDataFolder() {
  // XDG asks that a relative value be ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return data;
  return HomeFolder() / ".local" / "share";
}

}  // namespace

DatabaseLocation CurrentDatabaseLocation() {
  if (const char* file = std::getenv("OMBRIX_REGISTRY"); file && *file) return {file, false};
  return {UserDataFolder() / "ombrix" / "registry.db", true};
}

}  // namespace ombrix::registry
