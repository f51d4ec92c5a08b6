/*
 * Forks children and polls for their end, so that a hanging child holds up the test only until the
 * limit.
 */
#include "tests/support/forked_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace ombrix::test {

pid_t StartChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

int WaitForChild(pid_t child, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    // A child ended by SIGKILL (9) gives 137.
    if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (ended < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  // Collects the killed child, which would otherwise stay behind as a zombie.
  waitpid(child, &status, 0);
  return -1;
}

}  // namespace ombrix::test
