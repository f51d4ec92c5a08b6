// Appending small rich-text pieces at the end of a rich edit, as the console view does, for
// growing transcripts (the time per piece should not grow), and the rich text reading speed.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/controls/rich_edit.h"
#include "platform/controls/rich_edit_rtf.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/user/window.h"

namespace {

// One paragraph of 34 characters, counting its end. Entry 0 of the colour table is left empty for
// the default colour, entry 1 is blue and entry 2 dark red.
const std::u16string kPiece =
    u"{\\rtf1\\ansi\\deff0{\\colortbl;\\red0\\green0\\blue255;\\red128\\green0\\blue0;}\\cf1\\b > \\b0\\cf2 "
    u"console.log(\"entry\") \\cf0 says hello\\par}";

void AppendPieces(benchmark::State& state) {
  const auto pieces = static_cast<int>(state.range(0));
  HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, u"Courier New");
  for (auto _ : state) {
    state.PauseTiming();
    HWND edit = CreateWindowExW(0, RICHEDIT_CLASSA, u"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The largest run, 100000 pieces of some 34 characters, comes to about 3.4 million, well below
    // the 67108864 allowed here.
    SendMessageW(edit, EM_EXLIMITTEXT, 0, 1 << 26);
    state.ResumeTiming();
    for (int i = 0; i < pieces; ++i) {
      CHARRANGE end;
      // Equal ends make an empty selection after the last character, so the replacement inserts
      // there and removes nothing. The length is read again for each piece because the text has
      // grown.
      end.cpMin = end.cpMax = GetWindowTextLengthW(edit);
      SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
      SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(kPiece.c_str()));
    }
    state.PauseTiming();
    DestroyWindow(edit);
    state.ResumeTiming();
  }
  // Deleted only after the last window that was given the font is gone.
  DeleteObject(font);
  state.counters["pieces_per_second"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsIterationInvariantRate);
}
// One iteration builds one transcript from empty. The sizes double, so an even cost per piece
// shows as doubled time.
BENCHMARK(AppendPieces)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void ReadRtf(benchmark::State& state) {
  std::u16string document = u"{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}";
  while (document.size() < (1u << 20)) document += u"\\cf1 function\\cf0  f(a, b) \\{ return a \\'e9 b; \\}\\par\r\n";
  document += u"}";
  for (auto _ : state) benchmark::DoNotOptimize(ombrix::controls::rich::ReadRtf(document, {}));
  // The rate counts UTF-16 code units, a little over 1048576 for each reading, as its bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(ReadRtf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
