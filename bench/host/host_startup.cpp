// Time to start a browser window, load a small page and close it again (the host in-process).
#include <benchmark/benchmark.h>

#include "host/browser/browser_window.h"
#include "host/net/resource_loader.h"

namespace {

void BM_StartLoadSmallPageAndClose(benchmark::State& state) {
  ombrix::host::RegisterMemoryResource(u"memory://bench/small.html",
                                       "<html><head><title>Small</title></head><body><p id=x>hello</p>"
                                       "<script>document.getElementById('x').innerHTML = 'done';</script></body></html>");
  for (auto _ : state) {
    ombrix::host::BrowserWindow window(u"memory://bench/small.html");
    if (!window.WaitUntilSettled(std::chrono::seconds(20))) state.SkipWithError("the page did not settle");
    window.Close();
  }
}
BENCHMARK(BM_StartLoadSmallPageAndClose)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
