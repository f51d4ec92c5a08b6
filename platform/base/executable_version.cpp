/*
 * Keeps one process-wide version block behind a mutex and returns a copy of it for names that lead
 * to the running executable.
 */
#include "platform/base/executable_version.h"

#include <filesystem>
#include <mutex>

#include "platform/base/drive_map.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

struct ExecutableVersion {
  std::mutex lock;
  std::optional<std::vector<BYTE>> block;
};

ExecutableVersion& State() {
  static ExecutableVersion state;
  return state;
}

bool NamesExecutable(std::u16string_view fileName) {
  const auto path = HostPathFromWindowsPath(fileName);
  if (!path) return false;
  std::error_code error;
  // Compares file identity, not spelling, so a link to the executable matches too; a failed lookup
  // counts as no match.
  return fs::equivalent(*path, "/proc/self/exe", error) && !error;
}

}  // namespace

void SetExecutableVersionInfo(std::vector<BYTE> block) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  state.block = std::move(block);
}

void ClearExecutableVersionInfo() {
  auto& state = State();
  std::lock_guard guard(state.lock);
  state.block.reset();
}

namespace kernel {

std::optional<std::vector<BYTE>> ExecutableVersionInfoFor(std::u16string_view fileName) {
  auto& state = State();
  {
    std::lock_guard guard(state.lock);
    // With no block set, the path is not resolved at all.
    if (!state.block) return std::nullopt;
  }
  if (!NamesExecutable(fileName)) return std::nullopt;
  std::lock_guard guard(state.lock);
  // The lock was free during the file lookup, so the block may have been replaced or cleared; the
  // current value is returned.
  return state.block;
}

}  // namespace kernel
}  // namespace ombrix
