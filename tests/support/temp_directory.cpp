/*
 * Gives a test its own directory and environment, both undone by destructors. IsolatedMachine
 * depends on member order: m_root is declared first, so it exists before the variables that point
 * into it and is removed after they are restored.
 */
#include "tests/support/temp_directory.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace ombrix::test {

namespace {
std::filesystem::path TempBase() {
  if (const char* base = std::getenv("OMBRIX_TEST_TMP")) {
    std::filesystem::create_directories(base);
    return base;
  }
  return std::filesystem::temp_directory_path();
}
}  // namespace

TempDirectory::TempDirectory() {
  std::string pattern = (TempBase() / "ombrix-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  m_path = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Gives the owner access again in case a test took it away, which would hinder the removal.
  // Errors are ignored because a destructor must not throw.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(m_path, ignored);
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name)) {
  // An unset variable leaves m_previous empty, so the destructor unsets it again; one set to an
  // empty string is restored as such.
  if (const char* old = std::getenv(m_name.c_str())) m_previous = old;
  setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (m_previous)
    setenv(m_name.c_str(), m_previous->c_str(), 1);
  else
    unsetenv(m_name.c_str());
}

IsolatedMachine::IsolatedMachine()
    : m_drive("OMBRIX_DRIVE_C", (m_root / "drive_c").string()),
      m_registry("OMBRIX_REGISTRY", (m_root / "registry.db").string()) {
  // Only the drive directory is created; registry.db is just named.
  std::filesystem::create_directories(driveC());
}

}  // namespace ombrix::test
