// The time to capture a thousand uncaught errors thrown by timers: from the navigation to a
// page that sets 1000 timers, each throwing, until the thousandth error is in the page record.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/addon/addon_page_window.h"
#include "bench/addon/page_window.h"

namespace {

constexpr size_t kErrors = 1000;

void ThousandTimerErrors(benchmark::State& state) {
  BenchAddonWindow page(BenchAddonWindow::Addon::Present);
  if (!page.ready()) {
    state.SkipWithError("the add-on could not be registered or its debugger did not connect");
    return;
  }
  const auto url = page.Page("timers.html",
                             "<html><body><script>for (var i = 0; i < 1000; ++i)"
                             " setTimeout(function () { throw new Error('timer'); }, 0);</script></body></html>");
  std::vector<double> samples;
  for (auto _ : state) {
    const auto seconds =
        page.SecondsUntil(page.Navigation(url), [](ombrix::test::PageCounts counts) { return counts.errors >= kErrors; },
                          std::chrono::seconds(120));
    if (!seconds) {
      state.SkipWithError("the errors did not arrive");
      break;
    }
    state.SetIterationTime(*seconds);
    samples.push_back(*seconds * 1e6);
  }
  const double median = MedianAndP99(samples).first;
  state.counters["median_ms"] = median / 1e3;
  state.counters["errors/s"] = median > 0 ? kErrors / (median / 1e6) : 0;
}
BENCHMARK(ThousandTimerErrors)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
