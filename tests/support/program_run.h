// Runs a program as a child process with the test's environment and a bounded wait, and
// gives back its exit status and what it printed.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ombrix::test {

struct ProgramResult {
  int exitCode = -1;  // -1 when it did not end in time (it is then killed) or did not start
  std::string out;
  std::string err;
};

ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace ombrix::test
