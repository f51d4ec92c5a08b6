/*
 * Checks the trace log by writing lines and reading the raw bytes back from disk. The fixture
 * opens a log on drive C of an isolated machine, and LogPath finds the same file in the folder
 * that stands for that drive. The tests of TraceStep open the module-wide g_logFile instead, and
 * close it before reading because that object outlives the test.
 */
#include "addon/module/trace_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "addon/module/trace_steps.h"
#include "platform/base/drive_map.h"
#include "platform/base/thread.h"
#include "platform/base/winerror.h"
#include "tests/support/temp_directory.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  // Binary mode keeps "\r\n" as two characters, so the tests can compare line ends exactly.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Prefix() {
  return std::to_string(static_cast<int>(GetCurrentProcessId())) + "(" +
         std::to_string(static_cast<int>(GetCurrentThreadId())) + ") : ";
}

class TraceLogTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_log.Open(u"c:\\ombrix.log")); }
  std::filesystem::path LogPath() const { return m_machine.driveC() / "ombrix.log"; }

  // Declared before m_log, so the log object is destroyed while its machine still exists.
  ombrix::test::IsolatedMachine m_machine;
  CTraceLogFile m_log;
};

TEST_F(TraceLogTest, LineHasProcessAndThreadPrefixAndEndsInOneCrLf) {
  m_log.WriteLine(Prefix() + "STEP 005\r\n");
  // The log is still open here, so the line has to be readable without a Close.
  EXPECT_EQ(ReadAll(LogPath()), Prefix() + "STEP 005\r\n");
}

TEST_F(TraceLogTest, TraceStepWritesThroughTheModuleLog) {
  ASSERT_TRUE(g_logFile.Open(u"c:\\module.log"));
  TraceStep(Step::StartupComplete);
  TraceStep(Step::BhoDestructionBegins);
  g_logFile.Close();
  EXPECT_EQ(ReadAll(m_machine.driveC() / "module.log"), Prefix() + "STEP 008\r\n" + Prefix() + "STEP BHO 1000\r\n");
}

TEST_F(TraceLogTest, EarlierContentIsKept) {
  m_log.WriteLine("first\r\n");
  m_log.Close();
  CTraceLogFile again;
  ASSERT_TRUE(again.Open(u"c:\\ombrix.log"));
  again.WriteLine("second\r\n");
  EXPECT_EQ(ReadAll(LogPath()), "first\r\nsecond\r\n");
}

TEST_F(TraceLogTest, ConcurrentWritersNeverInterleaveLines) {
  ASSERT_TRUE(g_logFile.Open(u"c:\\threads.log"));
  constexpr int kThreads = 8;
  constexpr int kLines = 1000;
  std::vector<std::thread> writers;
  for (int i = 0; i < kThreads; ++i)
    writers.emplace_back([] {
      for (int line = 0; line < kLines; ++line) TraceStep(Step::AttachPassBegins);
    });
  for (auto& writer : writers) writer.join();
  g_logFile.Close();

  std::istringstream lines(ReadAll(m_machine.driveC() / "threads.log"));
  // getline removes the "\n" but leaves the "\r", which the pattern therefore demands.
  const std::regex whole(R"(\d+\(\d+\) : STEP 210\r)");
  int count = 0;
  // A torn line fails the match and a lost one fails the count, which must reach 8 * 1000 = 8000.
  for (std::string line; std::getline(lines, line); ++count) ASSERT_TRUE(std::regex_match(line, whole)) << line;
  EXPECT_EQ(count, kThreads * kLines);
}

TEST(TraceLog, WritesWithoutAnOpenFileDoNothing) {
  CTraceLogFile closed;
  closed.WriteLine("lost\r\n");
  EXPECT_FALSE(closed.IsOpen());
}

TEST(TraceLog, FailedOpenKeepsThePathOfTheAttempt) {
  ombrix::test::IsolatedMachine machine;
  CTraceLogFile log;
  EXPECT_FALSE(log.Open(u"c:\\missing-folder\\ombrix.log"));
  EXPECT_EQ(log.GetFilePath(), u"c:\\missing-folder\\ombrix.log");
}

TEST(TraceLog, FormatStepShowsResultInLowerCaseHexWithoutLeadingZeros) {
  EXPECT_EQ(FormatStep(Step::EnumApplicationsResult, E_FAIL), "STEP 302 : 80004005");
  EXPECT_EQ(FormatStep(Step::SessionInterfaceResult, S_FALSE), "STEP 305 : 1");
  EXPECT_EQ(FormatStep(Step::ConnectResult, E_NOINTERFACE), "STEP 311 : 80004002");
}

}  // namespace
