// Laying out and painting a page of about a megabyte (paragraphs, lists, a table, styled
// blocks) with the document view's painter, into a window-sized bitmap, as a change of the
// document costs it.
#include <benchmark/benchmark.h>

#include <string>

#include "host/render/page_painter.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"

namespace {

std::string MegabytePage() {
  std::string page = "<html><head><title>Big</title></head><body>";
  for (int section = 0; page.size() < 1024 * 1024; ++section) {
    const std::string n = std::to_string(section);
    page += "<h2>Section " + n + "</h2><p style=\"color:#333333\">Paragraph " + n +
            " with <b>bold</b>, <i>italic</i> and <a href=\"#s" + n + "\">a link</a> among plain words that wrap.</p>"
            "<ul><li>first item</li><li>second item</li></ul>"
            "<table style=\"border:1px solid #808080\"><tr><td>cell " + n + "</td><td>cell</td></tr></table>"
            "<div style=\"background-color:#eeeeff; border:2px solid #0000ff; padding:4px\">a styled block</div>";
  }
  return page + "</body></html>";
}

void BM_LayOutAndPaintAMegabytePage(benchmark::State& state) {
  const std::string page = MegabytePage();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(1024, 768, 1, 32, nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  const RECT view{0, 0, 1024, 768};
  int width = 1024;
  for (auto _ : state) {
    ombrix::host::render::PagePainter painter([](const std::string&) {});
    // Another width each time, so that nothing of a previous layout is reused.
    width = width == 1024 ? 1000 : 1024;
    painter.Layout(page, width, 768);
    painter.Paint(dc, 0, view);
    benchmark::DoNotOptimize(painter.pageHeight());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
BENCHMARK(BM_LayOutAndPaintAMegabytePage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
