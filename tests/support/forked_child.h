// Child processes for tests: a forked body whose answer is the exit status, and a bounded
// wait for any child.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace ombrix::test {

// Runs body in a forked child whose exit status is body's answer (the child ends with
// _exit, running no exit handlers of the test program).
pid_t StartChild(const std::function<int()>& body);
// The child's exit status (128 + the signal when one ended it), or -1 when it did not end
// in time; it is then killed.
int WaitForChild(pid_t child, std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace ombrix::test
