// Parsing pages that nest deep, at three depths each: the time per element should not grow
// with the depth (Gumbo alone takes the square of it; the depth cap keeps it linear).
#include <benchmark/benchmark.h>

#include <string>

#include "host/dom/html_parser.h"

namespace {

std::string Repeat(const std::string& text, long count) {
  std::string repeated;
  for (long i = 0; i < count; ++i) repeated += text;
  return repeated;
}

void Parse(benchmark::State& state, const std::string& markup) {
  for (auto _ : state) benchmark::DoNotOptimize(ombrix::dom::ParseHtmlDocument(markup));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void NestedDivs(benchmark::State& state) {
  Parse(state, Repeat("<div>", state.range(0)) + "deep" + Repeat("</div>", state.range(0)));
}

void DivsInSpans(benchmark::State& state) { Parse(state, Repeat("<span><div></span>", state.range(0))); }

void FormattingReopened(benchmark::State& state) { Parse(state, Repeat("<p><button><em>", state.range(0))); }

}  // namespace

BENCHMARK(NestedDivs)->Arg(10'000)->Arg(30'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(DivsInSpans)->Arg(10'000)->Arg(30'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(FormattingReopened)->Arg(10'000)->Arg(30'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
