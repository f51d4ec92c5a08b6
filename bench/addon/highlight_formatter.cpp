// The syntax highlighter inside the process: megabytes of source per second on the files
// given (format by extension: .html/.htm as a page, .js as JavaScript, else plain), each at
// 1x, 2x and 4x its size to show that the cost grows linearly.
//
//   bench_highlight_formatter [benchmark flags] FILE...
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "addon/format/source_highlighter.h"
#include "platform/base/text_conversion.h"

namespace {

struct Source {
  std::string name;
  SourceFormat format;
  std::u16string text;
  std::size_t bytes;  // of the UTF-8 file
};

SourceFormat FormatOfFile(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".html" || extension == ".htm") return SourceFormat::Html;
  if (extension == ".js") return SourceFormat::JavaScript;
  return SourceFormat::Plain;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return content.str();
}

// The caller's string kept from one call to the next, as a view that is refreshed reuses it.
void FormatReused(benchmark::State& state, const Source& source) {
  std::u16string document;
  for (auto _ : state) {
    FormatSourceRtf(source.text.c_str(), source.format, document);
    benchmark::DoNotOptimize(document.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.bytes));
  state.counters["output_chars"] = double(document.size());
}

// A new string for every call.
void FormatFresh(benchmark::State& state, const Source& source) {
  for (auto _ : state) {
    std::u16string document;
    FormatSourceRtf(source.text.c_str(), source.format, document);
    benchmark::DoNotOptimize(document.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.bytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [benchmark flags] FILE...\n", argv[0]);
    return 2;
  }
  std::vector<Source> sources;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path = argv[i];
    const std::string utf8 = ReadFile(path);
    if (utf8.empty()) {
      std::fprintf(stderr, "%s: cannot read %s, or it is empty\n", argv[0], argv[i]);
      return 1;
    }
    const std::u16string text = ombrix::Utf8ToWide(utf8);
    for (int copies : {1, 2, 4}) {
      Source source{path.filename().string() + "/x" + std::to_string(copies), FormatOfFile(path), {}, 0};
      for (int c = 0; c < copies; ++c) source.text += text;
      source.bytes = utf8.size() * std::size_t(copies);
      sources.push_back(std::move(source));
    }
  }
  for (const Source& source : sources) {
    benchmark::RegisterBenchmark(("Reused/" + source.name).c_str(), FormatReused, source)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Fresh/" + source.name).c_str(), FormatFresh, source)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
