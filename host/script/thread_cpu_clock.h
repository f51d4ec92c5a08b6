// The processor time the calling thread has used, as a chrono clock. A script's running time
// is measured on it: a thread waiting (a dialog, a paused debugger, a blocking load) uses none,
// and a thread that a loaded machine leaves unscheduled loses none of what it did use.
#pragma once

#include <chrono>
#include <ctime>

namespace ombrix::host::script {

struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadCpuClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return time_point(std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec));
  }
};

}  // namespace ombrix::host::script
