// Runs a program as a child process (with the test's environment) and collects what it
// printed on standard output and its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ombrix::test {

struct ChildResult {
  int exitCode = -1;
  std::string output;
};

ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// A file of the build tree: bin/<name> or lib/<name>.
std::filesystem::path BuiltFile(const std::string& relative);

}  // namespace ombrix::test
