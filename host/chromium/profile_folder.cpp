/*
 * Tries the candidate folders in order of preference until mkdtemp succeeds in one, so a place
 * that cannot take the folder only costs a try.
 */
#include "host/chromium/profile_folder.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/chromium/browser_program.h"

namespace ombrix::host::chromium {
namespace {

// A folder of this user's own that only this user may write to.
bool IsPrivateFolder(const char* path) {
  struct stat status {};
  // The null test comes first because getenv gives null for an unset variable.
  return path && *path && stat(path, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::vector<std::filesystem::path> Candidates() {
  std::vector<std::filesystem::path> folders;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); IsPrivateFolder(runtime)) folders.emplace_back(runtime);
  if (!SmallSharedMemory() && access("/dev/shm", W_OK) == 0) folders.emplace_back("/dev/shm");
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  // Added whatever the earlier checks said, so the list is never empty.
  folders.push_back(error ? std::filesystem::path("/tmp") : temporary);
  return folders;
}

}  // namespace

std::optional<std::filesystem::path> NewProfileFolder() {
  for (const std::filesystem::path& folder : Candidates()) {
    // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds
    // the real name.
    std::string pattern = (folder / "ombrix-chromium-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) return std::filesystem::path(pattern);
  }
  return std::nullopt;
}

}  // namespace ombrix::host::chromium
