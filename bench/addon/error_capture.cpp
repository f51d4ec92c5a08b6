// The time from a throw fifty frames deep to the arrival of its error record (one record per
// frame) at the window's notifier: break, call stack, records, post.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/addon/page_window.h"
#include "addon/debugger/quoringer.h"
#include "host/debug/debug_application.h"

namespace {

void ThrowFiftyFramesDeep(benchmark::State& state) {
  BenchPageWindow page;
  // Atomic because the script's thread writes it and the benchmark's thread reads it.
  std::atomic<BenchPageWindow::Clock::rep> thrownAt{0};
  page.thread().post([&](ombrix::host::script::ScriptHeap& heap, ombrix::host::script::ScriptWindow& window) {
    // Each iteration ends in an uncaught error, so the reports are swallowed here.
    heap.setErrorReporter([](const ombrix::host::script::ScriptErrorReport&) {});
    window.defineFunction(u"markThrow", [&](std::span<const VARIANT>, VARIANT*) {
      thrownAt = BenchPageWindow::Clock::now().time_since_epoch().count();
      return S_OK;
    });
  });
  auto debugger = ombrix::com::ComPtr<CQuoringer>::Adopt(CQuoringer::Create());
  debugger->StartDebugSession(ombrix::host::debug::DebugApplication::instance().pointer());
  // down runs with n from 49 to 1, which is 49 frames; the top-level code that calls it makes the
  // fiftieth. markThrow has already returned when the throw happens, so it adds none.
  const std::u16string script =
      u"function down(n) { if (n === 1) { markThrow(); throw new Error('deep'); } down(n - 1); }\ndown(49);";
  std::vector<double> samples;
  for (auto _ : state) {
    page.thread().start({u"Bench", u"bench.js", u"http://bench/bench.js"}, script);
    const auto arrived = page.waitForArrival();
    // Rebuilds the time point from the tick count stored by markThrow, so compiling the script and
    // descending through the calls stay out of the sample.
    const BenchPageWindow::Clock::time_point thrown{BenchPageWindow::Clock::duration(thrownAt.load())};
    samples.push_back(std::chrono::duration<double, std::micro>(arrived - thrown).count());
  }
  debugger->Detach();
  const auto [median, p99] = MedianAndP99(samples);
  state.counters["median_us"] = median;
  state.counters["p99_us"] = p99;
  state.counters["records"] = static_cast<double>(page.lastChainLength());
}
BENCHMARK(ThrowFiftyFramesDeep)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
