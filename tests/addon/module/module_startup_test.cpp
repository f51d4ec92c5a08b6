// Start-up of the add-on module as a browser process loads it: the trace log it leaves and
// the refusal inside the Windows shell.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

// Returns the text of each log line without its prefix. When prefix is given, every line must also
// carry the same prefix. Tests that put lines of another run into the log pass null.
std::vector<std::string> StepsIn(const std::filesystem::path& log, std::string* prefix) {
  std::ifstream in(log, std::ios::binary);
  std::vector<std::string> steps;
  // The first group takes a prefix such as "12(34) : ", the second the step. The \r is part of the
  // pattern because getline removes only the \n, so a line that does not end in both is reported.
  const std::regex line(R"((\d+\(\d+\) : )(.*)\r)");
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(text, match, line)) << text;
    // A line that did not match has already been reported and has no groups to read.
    if (match.empty()) continue;
    if (prefix) {
      // The first line sets the prefix that the later ones are held to.
      if (prefix->empty()) *prefix = match[1];
      EXPECT_EQ(match[1], *prefix);
    }
    steps.push_back(match[2]);
  }
  return steps;
}

ChildResult LoadAddon(const std::filesystem::path& loader) {
  return RunChild(loader, {BuiltFile("lib/libombrix.so").string()});
}

class ModuleStartup : public testing::Test {
 protected:
  std::filesystem::path PrimaryLog() const { return m_machine.driveC() / "ombrix.log"; }
  // The folder's name contains the user's number, so the path must be worked out at run time.
  std::filesystem::path TempLog() const {
    return m_machine.root() / "tmp" / ("ombrix-" + std::to_string(getuid())) / "ombrix.log";
  }

  IsolatedMachine m_machine;
  // Reads m_machine, so it has to be declared after it. Members are destroyed in reverse order, so
  // this one also goes first.
  ScopedEnvironment m_temp{"TMPDIR", (m_machine.root() / "tmp").string()};
  std::filesystem::path m_loader = BuiltFile("bin/test-program-module-loader");
};

TEST_F(ModuleStartup, SuccessfulStartWritesItsStepsFromOneThread) {
  std::filesystem::create_directories(m_machine.root() / "tmp");
  const ChildResult result = LoadAddon(m_loader);
  EXPECT_EQ(result.output, "loaded\n");
  std::string prefix;
  // One shared prefix on all six lines shows that the steps came from one thread.
  EXPECT_EQ(StepsIn(PrimaryLog(), &prefix),
            (std::vector<std::string>{"STEP 000", "STEP 001", "STEP 003", "STEP 005", "STEP 006", "STEP 008"}));
}

TEST_F(ModuleStartup, EarlierRunsStayInTheLog) {
  std::ofstream(PrimaryLog(), std::ios::binary) << "1(1) : STEP 999\r\n";
  LoadAddon(m_loader);
  const auto steps = StepsIn(PrimaryLog(), nullptr);
  // One line from before and six from this start: the log is added to, not begun again.
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps.front(), "STEP 999");
  EXPECT_EQ(steps.back(), "STEP 008");
}

TEST_F(ModuleStartup, WindowsShellInAnyCaseRefusesTheLoad) {
  // The loader is copied under the shell's file name, so the process that loads the module appears
  // to be the shell. The upper case checks that the name is compared without regard to case.
  const auto shell = m_machine.root() / "Windows" / "EXPLORER.EXE";
  std::filesystem::create_directories(shell.parent_path());
  std::filesystem::copy_file(m_loader, shell);
  const ChildResult result = LoadAddon(shell);
  EXPECT_EQ(result.output, "refused\n");
  EXPECT_NE(result.exitCode, 0);
  // The path splits after STEP 001: a refusal writes STEP 002 and ends, where a normal start goes
  // on with STEP 003.
  EXPECT_EQ(StepsIn(PrimaryLog(), nullptr), (std::vector<std::string>{"STEP 000", "STEP 001", "STEP 002"}));
}

TEST_F(ModuleStartup, UnwritableFirstPathSendsTheLinesToTheTemporaryFolder) {
  // A folder where the log file should be makes the first open fail, even for root.
  std::filesystem::create_directories(PrimaryLog());
  std::filesystem::create_directories(m_machine.root() / "tmp");
  EXPECT_EQ(LoadAddon(m_loader).output, "loaded\n");
  // All six steps are here, so the line whose write failed at the first path was not lost.
  EXPECT_EQ(StepsIn(TempLog(), nullptr).size(), 6u);
}

}  // namespace
