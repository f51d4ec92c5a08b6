// The browser process of the chromium host: it answers the protocol on its pipe, has a profile
// folder of its own, and nothing of it is left once the run ends, whichever way it ends.
#include "host/chromium/chromium_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/chromium/devtools_connection.h"
#include "tests/host/chromium/chromium_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_directory.h"

namespace ombrix::host::chromium {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::unique_ptr<ChromiumProcess> StartBrowser() {
  std::string error;
  auto browser = ChromiumProcess::Start({}, &error);
  // Reports the reason but still returns null, so callers assert on the result before using it.
  EXPECT_TRUE(browser) << error;
  return browser;
}

DevToolsConnection Connect(ChromiumProcess& browser) {
  // The connection gets duplicates of the pipe ends, and the browser object keeps its own.
  return DevToolsConnection(dup(browser.commandPipe()), dup(browser.messagePipe()), nullptr);
}

TEST(ChromiumProcess, AnswersTheProtocolOnItsPipeWithAProfileOfItsOwn) {
  OMBRIX_SKIP_WITHOUT_CHROMIUM();
  auto browser = StartBrowser();
  ASSERT_TRUE(browser);
  const std::filesystem::path profile = browser->profileFolder();
  EXPECT_TRUE(std::filesystem::is_directory(profile));
  {
    DevToolsConnection connection = Connect(*browser);
    const DevToolsReply version = connection.Call("Browser.getVersion");
    ASSERT_TRUE(version.ok) << version.error;
    EXPECT_NE(json::parse(version.result).value("userAgent", "").find("HeadlessChrome/"), std::string::npos)
        << version.result;
    // A method the browser doesn't know is answered with an error that names it, so the call
    // returns instead of waiting in vain.
    const DevToolsReply unknown = connection.Call("No.suchMethod");
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.error.find("No.suchMethod"), std::string::npos) << unknown.error;
  }
  browser->Stop();
  EXPECT_FALSE(std::filesystem::exists(profile));
}

// Those of the processes that still exist (process ids are not reused this soon).
std::vector<pid_t> StillRunning(const std::vector<pid_t>& processes) {
  std::vector<pid_t> running;
  // Signal 0 delivers nothing and only asks whether the process can be found. One that has ended
  // but hasn't been waited for still counts as running.
  for (pid_t process : processes)
    if (kill(process, 0) == 0) running.push_back(process);
  return running;
}

// Each way a run ends; afterwards no process of the browser's group exists.
enum class Ending { Stopped, BrowserClosed, BrowserKilled, StarterKilled };

struct EndingCase {
  const char* name;
  Ending ending;
};

class RunEnding : public testing::TestWithParam<EndingCase> {};

// The guard of a browser started by the starter program, once the starter is gone, is
// re-parented to this test (a subreaper), so the test can wait for it.
void KillStarterAndWaitForGuard() {
  // Must be set before the starter is killed. Otherwise the orphaned guard would get another
  // parent, and waitpid on it would fail.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int input[2], output[2];
  // With O_CLOEXEC the starter keeps just the two ends put on its standard input and output, as
  // dup2 clears the flag on its copies.
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const std::string program = test::BuiltFile("bin/test-program-chromium-starter").string();
  const pid_t starter = fork();
  if (starter == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    execl(program.c_str(), program.c_str(), nullptr);
    // Reached if the program couldn't be run. _exit leaves without the exit handlers and buffered
    // output copied from the test process.
    _exit(127);
  }
  close(input[0]);
  // With the test's own copy of the write end closed, the read below can meet the end of the file
  // instead of blocking when the starter prints nothing.
  close(output[1]);
  FILE* lines = fdopen(output[0], "r");
  int guard = 0, group = 0;
  char profile[4096] = {};
  // The starter prints guard, group and profile folder. The width 4095 leaves room for the
  // terminating zero, and a folder name with a space would be cut there.
  ASSERT_EQ(std::fscanf(lines, "%d %d %4095s", &guard, &group, profile), 3);
  std::fclose(lines);
  EXPECT_GE(ProcessesOfGroup(group).size(), 2u);
  // Collected while the guard lives, since its descendants can't be found through it afterwards.
  // The list also covers processes outside the browser's group.
  const std::vector<pid_t> started = DescendantsOf(guard);
  EXPECT_TRUE(std::filesystem::is_directory(profile));
  ASSERT_EQ(kill(starter, SIGKILL), 0);
  ASSERT_EQ(waitpid(starter, nullptr, 0), starter);
  // The guard's end is the signal that the cleanup is over; checking the processes and the folder
  // earlier would race with it.
  ASSERT_EQ(waitpid(guard, nullptr, 0), guard);
  // Held open until now so that the starter didn't see the end of its input and was ended by the
  // kill alone.
  close(input[1]);
  EXPECT_EQ(ProcessesOfGroup(group), std::vector<pid_t>{});
  EXPECT_EQ(StillRunning(started), std::vector<pid_t>{});
  EXPECT_FALSE(std::filesystem::exists(profile));
}

TEST_P(RunEnding, LeavesNoProcessOfTheBrowser) {
  OMBRIX_SKIP_WITHOUT_CHROMIUM();
  if (GetParam().ending == Ending::StarterKilled) return KillStarterAndWaitForGuard();
  auto browser = StartBrowser();
  ASSERT_TRUE(browser);
  const pid_t group = browser->processGroup();
  const std::filesystem::path profile = browser->profileFolder();
  std::vector<pid_t> started;
  {
    DevToolsConnection connection = Connect(*browser);
    ASSERT_TRUE(connection.Call("Browser.getVersion").ok);
    // Every renderer and helper the browser started belongs to its group.
    ASSERT_TRUE(connection.Call("Target.createTarget", R"({"url": "about:blank"})").ok);
    EXPECT_GE(ProcessesOfGroup(group).size(), 2u);
    // Noted before the browser is ended, for the same reason as in the starter's case: the process
    // tree is gone later.
    started = DescendantsOf(browser->guardProcess());
    if (GetParam().ending == Ending::BrowserClosed) {
      // The reply is ignored, since the browser may close the pipe before answering; the closed
      // connection is what the test waits for.
      connection.Send("Browser.close", "{}", "", [](DevToolsReply) {});
      EXPECT_TRUE(connection.WaitUntilClosed(10s));
    } else if (GetParam().ending == Ending::BrowserKilled) {
      // A positive id addresses just the group's leader, so the other processes are left for the
      // cleanup to end.
      ASSERT_EQ(kill(group, SIGKILL), 0);
      EXPECT_TRUE(connection.WaitUntilClosed(10s));
    }
  }
  // Also called when the browser has already ended, and it must still remove what is left of the
  // group and the profile.
  browser->Stop();
  EXPECT_EQ(ProcessesOfGroup(group), std::vector<pid_t>{});
  EXPECT_EQ(StillRunning(started), std::vector<pid_t>{});
  EXPECT_FALSE(std::filesystem::exists(profile));
}

INSTANTIATE_TEST_SUITE_P(Endings, RunEnding,
                         testing::Values(EndingCase{"Stopped", Ending::Stopped},
                                         EndingCase{"BrowserClosed", Ending::BrowserClosed},
                                         EndingCase{"BrowserKilled", Ending::BrowserKilled},
                                         EndingCase{"StarterKilled", Ending::StarterKilled}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChromiumProcess, WithoutChromiumTheErrorSaysHowToGetIt) {
  test::TempDirectory folder;
  // Two unusable choices: a path that doesn't exist, and one that exists but is a folder and can't
  // be executed.
  for (const std::string& program : {(folder / "absent").string(), folder.path().string()}) {
    test::ScopedEnvironment chosen("OMBRIX_CHROMIUM", program);
    std::string error;
    EXPECT_FALSE(ChromiumProcess::Start({}, &error)) << program;
    EXPECT_NE(error.find("apt-get install chromium"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ombrix::host::chromium
