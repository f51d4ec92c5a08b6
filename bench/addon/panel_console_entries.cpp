// Console entries appended to an open panel's transcript: the time per entry of ten thousand,
// and the time per entry of a batch appended when the view already holds many, which stays
// the same if appending grows linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "tests/support/panel_window.h"

namespace {

constexpr int kBatch = 1000;
std::map<int, double> g_perEntry;  // microseconds per entry, by entries already shown

// Logs count entries and prints them in the panel; the seconds it took.
double Append(ombrix::test::PanelWindow& window, int count) {
  for (int n = 0; n < count; ++n) window.Log(n % 9 + 1, u"entry number " + std::u16string(1, u'0' + n % 10));
  const auto start = std::chrono::steady_clock::now();
  window.panel().RefreshFromPage();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TenThousandEntries(benchmark::State& state) {
  for (auto _ : state) {
    ombrix::test::PanelWindow window;
    window.panel().ShowConsoleMode();
    const double seconds = Append(window, 10000);
    state.SetIterationTime(seconds);
    state.counters["us_per_entry"] = seconds * 1e6 / 10000;
  }
}
BENCHMARK(TenThousandEntries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BatchAfter(benchmark::State& state) {
  const int before = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ombrix::test::PanelWindow window;
    window.panel().ShowConsoleMode();
    // The pictures are loaded by the first entry: every batch is timed without that.
    Append(window, 1);
    window.panel().ClearConsole();
    Append(window, before);
    state.ResumeTiming();
    const double seconds = Append(window, kBatch);
    state.SetIterationTime(seconds);
    g_perEntry[before] = seconds * 1e6 / kBatch;
    state.counters["us_per_entry"] = g_perEntry[before];
  }
}
BENCHMARK(BatchAfter)->Arg(0)->Arg(4000)->Arg(9000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_perEntry.count(0) && g_perEntry.count(9000) && g_perEntry[0] > 0)
    std::printf("per entry: %.1f us into an empty view, %.1f us after 9000; ratio %.2f (linear growth: about 1)\n",
                g_perEntry[0], g_perEntry[9000], g_perEntry[9000] / g_perEntry[0]);
  return 0;
}
