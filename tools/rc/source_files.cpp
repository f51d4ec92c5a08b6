/*
 * Loads whole files from disk or memory, giving nullopt for a missing one.
 */
#include "tools/rc/source_files.h"

#include <fstream>
#include <sstream>

namespace ombrix::rc {

std::optional<std::string> DiskFiles::Read(const std::filesystem::path& path) {
  std::error_code error;
  // With an error_code, a failed lookup gives false instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::optional<std::string> MemoryFiles::Read(const std::filesystem::path& path) {
  // Add normalizes its keys likewise, so a/../b.h finds b.h.
  auto it = m_files.find(path.lexically_normal());
  if (it == m_files.end()) return std::nullopt;
  return it->second;
}

}  // namespace ombrix::rc
