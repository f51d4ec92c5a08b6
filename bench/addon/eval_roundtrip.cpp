// The round trip of a console evaluation: from the request reaching the debugger to the
// answer reaching the panel's window (break requested, marker script, evaluation in the
// stopped frame, resume), median and 99th percentile over a thousand evaluations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/addon/page_window.h"
#include "addon/debugger/quoringer.h"
#include "host/debug/debug_application.h"

namespace {

void EvaluationRoundTrip(benchmark::State& state) {
  BenchPageWindow page;
  page.thread().run({u"Bench", u"bench.html", u"http://bench/bench.html"}, u"var counter = 0;");
  auto debugger = ombrix::com::ComPtr<CQuoringer>::Adopt(CQuoringer::Create());
  debugger->StartDebugSession(ombrix::host::debug::DebugApplication::instance().pointer());
  std::vector<double> samples;
  for (auto _ : state) {
    samples.clear();
    for (int i = 0; i < 1000; ++i) {
      const auto start = BenchPageWindow::Clock::now();
      debugger->StartEvaluation(page.request(u"++counter"));
      const auto end = page.waitForArrival();
      samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  debugger->Detach();
  const auto [median, p99] = MedianAndP99(samples);
  state.counters["median_us"] = median;
  state.counters["p99_us"] = p99;
}
BENCHMARK(EvaluationRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
