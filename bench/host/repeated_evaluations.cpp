// A page evaluated again and again under one address (the console's In lines, a timer's
// text): each evaluation is a document the debugging service keeps while the page lives, and
// each needs a name of its own. The time per evaluation stays the same however many came
// before (the complexity fit reads O(N) for N evaluations).
#include <benchmark/benchmark.h>

#include "host/script/script_heap.h"
#include "host/script/script_window.h"

namespace {

void BM_EvaluationsOfOnePage(benchmark::State& state) {
  const ombrix::host::script::DocumentNames page{u"Page", u"page.html", u"http://bench.test/page.html"};
  for (auto _ : state) {
    ombrix::host::script::ScriptHeap heap;
    auto window = heap.createWindow();
    for (std::int64_t i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(window->evaluate(page, u"1"));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EvaluationsOfOnePage)->RangeMultiplier(4)->Range(256, 16384)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
