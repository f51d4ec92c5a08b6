// A page's loop of a hundred thousand console.log calls until every entry is in the page
// record, with the panel open in Console mode (each entry printed in its transcript) against
// the notifier alone; the goal is at most twice the notifier's time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "addon/browser/atl_quorin_panel_info.h"
#include "addon/panel/dialog_panel_info.h"
#include "bench/addon/addon_page_window.h"
#include "bench/addon/page_window.h"

namespace {

constexpr int kCalls = 100000;
double g_panelMedian = 0;
double g_notifierMedian = 0;

// Opens the band and puts its panel in Console mode, on the window's thread.
bool OpenConsole(ombrix::host::BrowserWindow& window) {
  bool open = false;
  window.Run([&] {
    if (!ombrix::test::ShowBand(window, true)) return;
    const auto band = ombrix::test::OpenBandOf(window);
    const auto panel = band ? band.As<IATLQuorinPanelInfo>() : nullptr;
    if (!panel) return;
    static_cast<CATLQuorinPanelInfo*>(panel.Get())->Panel()->ShowConsoleMode();
    open = true;
  });
  return open;
}

double MeasureLoop(benchmark::State& state, bool withPanel) {
  BenchAddonWindow page(BenchAddonWindow::Addon::Present);
  if (!page.ready()) {
    state.SkipWithError("the add-on could not be registered or its debugger did not connect");
    return 0;
  }
  const auto url = page.Page("loop.html", "<html><body><script>console.log('ready');</script></body></html>");
  std::vector<double> samples;
  for (auto _ : state) {
    if (!ombrix::test::NavigateAndSettle(page.window(), url) || (withPanel && !OpenConsole(page.window()))) {
      state.SkipWithError("the page or the panel did not open");
      break;
    }
    const auto seconds = page.SecondsUntil(
        page.Script(u"for (var i = 0; i < " + ombrix::Utf8ToWide(std::to_string(kCalls)) + u"; ++i) console.log('entry', i);"),
        [&](ombrix::test::PageCounts counts) { return counts.logs >= kCalls + 1; });
    if (!seconds) {
      state.SkipWithError("the entries did not arrive");
      break;
    }
    state.SetIterationTime(*seconds);
    samples.push_back(*seconds * 1e6);
  }
  const double median = MedianAndP99(samples).first / 1e6;
  state.counters["median_ms"] = median * 1e3;
  return median;
}

void LoopWithThePanelInConsoleMode(benchmark::State& state) { g_panelMedian = MeasureLoop(state, true); }
BENCHMARK(LoopWithThePanelInConsoleMode)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void LoopWithTheNotifierAlone(benchmark::State& state) { g_notifierMedian = MeasureLoop(state, false); }
BENCHMARK(LoopWithTheNotifierAlone)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_panelMedian > 0 && g_notifierMedian > 0)
    std::printf("median: panel open %.0f ms, notifier alone %.0f ms; ratio %.2f (goal: at most 2)\n", g_panelMedian * 1e3,
                g_notifierMedian * 1e3, g_panelMedian / g_notifierMedian);
  return 0;
}
