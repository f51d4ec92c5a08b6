// What the chromium host's tests share: a skip when the machine has no chromium, and the
// processes of a group as /proc lists them.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <vector>

#include "host/chromium/chromium_process.h"

namespace ombrix::host::chromium {

#define OMBRIX_SKIP_WITHOUT_CHROMIUM()                                                                   \
  do {                                                                                                  \
    if (::ombrix::host::chromium::ChromiumExecutable().empty())                                         \
      GTEST_SKIP() << "chromium is not installed here; these tests need it: "                           \
                   << ::ombrix::host::chromium::MissingChromiumMessage();                               \
  } while (0)

// The processes of that group that exist now (zombies included).
std::vector<pid_t> ProcessesOfGroup(pid_t group);
// The processes below that one (children, their children, ...) that exist now.
std::vector<pid_t> DescendantsOf(pid_t process);

}  // namespace ombrix::host::chromium
