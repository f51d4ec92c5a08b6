// Test helpers: a private directory removed at the end of the test, and an environment
// variable set for the test's duration (tests run in parallel processes, so each gets its own).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ombrix::test {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_previous;
};

// A private directory with OMBRIX_DRIVE_C and OMBRIX_REGISTRY pointing inside it.
class IsolatedMachine {
 public:
  IsolatedMachine();
  const TempDirectory& root() const { return m_root; }
  std::filesystem::path driveC() const { return m_root / "drive_c"; }
  std::filesystem::path registry() const { return m_root / "registry.db"; }

 private:
  TempDirectory m_root;
  ScopedEnvironment m_drive;
  ScopedEnvironment m_registry;
};

}  // namespace ombrix::test
