// Console calls per second from a page's own loop (console.log with three arguments, a
// hundred thousand times) until every entry is in the page record, against the same loop
// calling a native function of the engine that does nothing: the limit of any console.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/addon/addon_page_window.h"
#include "bench/addon/page_window.h"

namespace {

constexpr int kCalls = 100000;
double g_consoleMedian = 0;
double g_nativeMedian = 0;

std::u16string Loop(const char16_t* call) {
  return u"for (var i = 0; i < " + ombrix::Utf8ToWide(std::to_string(kCalls)) + u"; ++i) " + std::u16string(call) +
         u"('%s is %d', 'answer', i);";
}

// Runs the loop once per iteration in a freshly loaded page until the page record holds
// entries entries; answers the median in seconds.
double MeasureLoop(benchmark::State& state, BenchAddonWindow::Addon addon, const char16_t* call, size_t entries) {
  BenchAddonWindow page(addon);
  if (!page.ready()) {
    state.SkipWithError("the add-on could not be registered or its debugger did not connect");
    return 0;
  }
  // The page's first entry slides the notifier in before the loop, outside the timing.
  const auto url = page.Page("loop.html",
                             "<html><body><script>window.nativeNoop = Function.prototype;"
                             "if (window.console) console.log('ready');</script></body></html>");
  std::vector<double> samples;
  for (auto _ : state) {
    if (!ombrix::test::NavigateAndSettle(page.window(), url)) {
      state.SkipWithError("the page did not load");
      break;
    }
    const auto seconds = page.SecondsUntil(page.Script(Loop(call)),
                                           [&](ombrix::test::PageCounts counts) { return counts.logs >= entries; });
    if (!seconds) {
      state.SkipWithError("the entries did not arrive");
      break;
    }
    state.SetIterationTime(*seconds);
    samples.push_back(*seconds * 1e6);
  }
  const double median = MedianAndP99(samples).first / 1e6;
  state.counters["median_ms"] = median * 1e3;
  state.counters["calls/s"] = median > 0 ? kCalls / median : 0;
  return median;
}

void ConsoleLogFromPage(benchmark::State& state) {
  g_consoleMedian = MeasureLoop(state, BenchAddonWindow::Addon::Present, u"console.log", kCalls + 1);
}
BENCHMARK(ConsoleLogFromPage)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void NativeNoopFromPage(benchmark::State& state) {
  g_nativeMedian = MeasureLoop(state, BenchAddonWindow::Addon::Absent, u"nativeNoop", 0);
}
BENCHMARK(NativeNoopFromPage)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_consoleMedian > 0 && g_nativeMedian > 0)
    std::printf("median calls/s: console.log %.0f, native no-op %.0f; the console costs %.1f times the native call\n",
                kCalls / g_consoleMedian, kCalls / g_nativeMedian, g_consoleMedian / g_nativeMedian);
  return 0;
}
