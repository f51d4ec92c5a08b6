/*
 * Runs the program through the shell with popen, so each word is quoted first, and the output is
 * read to its end before pclose waits for the status.
 */
#include "tests/support/child_process.h"

#include <cstdio>
#include <sys/wait.h>

namespace ombrix::test {

namespace {
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and reopens: it's
  // becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string command = Quoted(program.string());
  for (const auto& argument : arguments) command += " " + Quoted(argument);
  ChildResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = pclose(pipe);
  // A shell that did not exit normally gives -1, as does a failed popen.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::filesystem::path BuiltFile(const std::string& relative) {
  return std::filesystem::path(OMBRIX_BINARY_DIR) / relative;
}

}  // namespace ombrix::test
