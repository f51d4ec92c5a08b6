// Where the resource compiler reads its scripts, headers and data files: the disk, or (for
// tests and fuzzing) a set of files in memory.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ombrix::rc {

class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  // The whole file, or nothing when it cannot be read.
  virtual std::optional<std::string> Read(const std::filesystem::path& path) = 0;
};

class DiskFiles : public SourceFiles {
 public:
  std::optional<std::string> Read(const std::filesystem::path& path) override;
};

class MemoryFiles : public SourceFiles {
 public:
  void Add(const std::filesystem::path& path, std::string content) { m_files[path.lexically_normal()] = std::move(content); }
  std::optional<std::string> Read(const std::filesystem::path& path) override;

 private:
  std::map<std::filesystem::path, std::string> m_files;
};

}  // namespace ombrix::rc
