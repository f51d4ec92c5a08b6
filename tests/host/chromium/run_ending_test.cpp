// `ombrix run --engine chromium` ended every way, with its page running in chromium: when the
// run ends by itself and when it is killed or stopped by a signal, no process of the browser
// is left and its profile folder is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/host/chromium/chromium_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_directory.h"

namespace ombrix::host::chromium {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartBound = 90s;

std::string CommandLine(pid_t process) {
  std::ifstream file("/proc/" + std::to_string(process) + "/cmdline", std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

// The processes below the run once one of them is chromium's renderer, which runs the page.
std::vector<pid_t> WaitForRenderer(pid_t run) {
  const auto deadline = std::chrono::steady_clock::now() + kStartBound;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::vector<pid_t> below = DescendantsOf(run);
    for (pid_t process : below)
      if (CommandLine(process).find("--type=renderer") != std::string::npos) return below;
    std::this_thread::sleep_for(20ms);  // a look at /proc, again until the condition holds
  }
  return {};
}

std::filesystem::path ProfileOf(const std::vector<pid_t>& processes) {
  const std::string flag = "--user-data-dir=";
  for (pid_t process : processes) {
    const std::string line = CommandLine(process);
    if (const std::size_t at = line.find(flag); at != std::string::npos)
      return line.substr(at + flag.size(), line.find(' ', at) - at - flag.size());
  }
  return {};
}

std::vector<pid_t> StillThere(const std::vector<pid_t>& processes) {
  std::vector<pid_t> running;
  for (pid_t process : processes)
    if (kill(process, 0) == 0) running.push_back(process);
  return running;
}

struct Ending {
  std::string name;
  int signal;  // 0: the run ends by its time-out
};

TEST(ChromiumRunEnding, LeavesNoProcessOfTheBrowserAndNoProfile) {
  OMBRIX_SKIP_WITHOUT_CHROMIUM();
  // Processes whose parent died come to this test, which reaps them.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  test::IsolatedMachine machine;
  const auto page = machine.root() / "busy.html";
  std::ofstream(page) << "<html><body><script>setInterval(function () {}, 5);</script></body></html>";
  const std::string program = test::BuiltFile("bin/ombrix").string();
  for (const Ending& ending : std::vector<Ending>{{"ended by its time-out", 0},
                                                  {"killed", SIGKILL},
                                                  {"terminated", SIGTERM},
                                                  {"interrupted", SIGINT}}) {
    const std::string timeout = ending.signal ? "60" : "3";
    const pid_t run = fork();
    if (run == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDOUT_FILENO);
      execl(program.c_str(), program.c_str(), "run", "--engine", "chromium", "--timeout", timeout.c_str(), page.c_str(),
            nullptr);
      _exit(127);
    }
    ASSERT_GT(run, 0);
    const std::vector<pid_t> started = WaitForRenderer(run);
    ASSERT_FALSE(started.empty()) << ending.name;
    const std::filesystem::path profile = ProfileOf(started);
    ASSERT_FALSE(profile.empty()) << ending.name;
    if (ending.signal) {
      ASSERT_EQ(kill(run, ending.signal), 0) << ending.name;
    }
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run) << ending.name;
    if (!ending.signal) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << ending.name;
    }
    // Whatever was left of the run has come to this test; each of them is waited for.
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    EXPECT_EQ(StillThere(started), std::vector<pid_t>{}) << ending.name;
    EXPECT_FALSE(std::filesystem::exists(profile)) << ending.name << " " << profile;
  }
}

}  // namespace
}  // namespace ombrix::host::chromium
