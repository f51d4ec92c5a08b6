/*
 * Starts a program with its output sent to files in a temporary directory, waits for it through
 * WaitForChild, then reads the files back. With files in place of pipes, a child that prints a lot
 * cannot block on a full pipe while the parent waits.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <spawn.h>

#include <fstream>
#include <iterator>

#include "tests/support/forked_child.h"
#include "tests/support/temp_directory.h"

extern char** environ;

namespace ombrix::test {
namespace {

std::string Content(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         std::chrono::seconds limit) {
  TempDirectory outputs;
  const std::string out = (outputs / "out").string(), err = (outputs / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers refer into words, which must not change from here until the spawn; the null ends
  // the list for the child.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  ProgramResult result;
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed start keeps the defaults of ProgramResult: -1 and empty texts.
  if (spawned != 0) return result;
  result.exitCode = WaitForChild(child, limit);
  // The files must be read before the return, when the destructor of outputs removes them.
  result.out = Content(out);
  result.err = Content(err);
  return result;
}

}  // namespace ombrix::test
