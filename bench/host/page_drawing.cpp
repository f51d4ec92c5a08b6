// Laying out and painting a page of about a megabyte (paragraphs, lists, a table, styled
// blocks) with the document view's painter, into a window-sized bitmap, as a change of the
// document costs it; and a page of pictures (scaled, over a background, background tiles),
// whose pictures are decoded at the first layout and drawn at each paint.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "host/render/page_painter.h"
#include "host/render/page_source.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/png_output.h"

namespace {

// Builds pages in memory and measures how long PagePainter takes to lay them out and paint them
// into a Canvas. The megabyte page and the page of pictures get a new painter in each iteration,
// so layout is part of the time; the last benchmark lays out once before its loop and times only
// paints at moving scroll positions. Pictures reach the painter through PictureSource, which
// answers from memory, so neither network nor disk is in the loops.
std::string MegabytePage() {
  std::string page = "<html><head><title>Big</title></head><body>";
  // The size is checked before each section, so the page ends with the first whole section that
  // reaches 1,048,576 bytes.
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

// A window-sized bitmap to paint into.
class Canvas {
 public:
  // The initialisers run in the order the members are declared: the context and the bitmap must
  // exist before SelectObject joins them.
  Canvas() : m_dc(CreateCompatibleDC(nullptr)), m_bitmap(CreateBitmap(1024, 768, 1, 32, nullptr)), m_previous(SelectObject(m_dc, m_bitmap)) {}
  ~Canvas() {
    // A bitmap cannot be deleted while selected, so the context's first bitmap goes back in before
    // the deletions.
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  HDC dc() const { return m_dc; }
  static constexpr RECT kView{0, 0, 1024, 768};

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_previous;
};

void BM_LayOutAndPaintAMegabytePage(benchmark::State& state) {
  const std::string page = MegabytePage();
  Canvas canvas;
  // The width flips before it is used, so the three iterations lay out at 1000, 1024 and 1000.
  int width = 1024;
  for (auto _ : state) {
    ombrix::host::render::PagePainter painter;
    // Another width each time, so that nothing of a previous layout is reused.
    width = width == 1024 ? 1000 : 1024;
    painter.Layout(page, width, 768);
    painter.Paint(canvas.dc(), 0, Canvas::kView);
    benchmark::DoNotOptimize(painter.pageHeight());
  }
  // Makes the report show bytes of markup per second beside the time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_LayOutAndPaintAMegabytePage)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 64 x 64 PNG of four coloured squares, written by the platform.
std::string SquaresPng() {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(64, 64, 1, 32, nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
  for (int i = 0; i < 4; ++i) {
    HBRUSH brush = CreateSolidBrush(colours[i]);
    // The column is i % 2 and the row i / 2: i = 3 gives 32, 32, 64, 64, the lower right. FillRect
    // leaves out the right and bottom edges, so the squares meet without overlap.
    const RECT square{(i % 2) * 32, (i / 2) * 32, (i % 2) * 32 + 32, (i / 2) * 32 + 32};
    FillRect(dc, &square, brush);
    DeleteObject(brush);
  }
  // The bitmap leaves the context before it is saved and deleted.
  SelectObject(dc, previous);
  DeleteDC(dc);
  const auto file = std::filesystem::temp_directory_path() / ("ombrix-bench-" + std::to_string(getpid()) + ".png");
  ombrix::gdi::SaveBitmapAsPng(bitmap, file);
  DeleteObject(bitmap);
  std::ifstream in(file, std::ios::binary);
  std::string body(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(file);
  return body;
}

// Every address is the one picture.
class PictureSource final : public ombrix::host::render::PageSource {
 public:
  const ombrix::dom::HtmlDocument* document() const override { return nullptr; }
  std::optional<std::string> Resolve(std::string_view href, std::string_view) const override { return std::string(href); }
  std::optional<std::string> Load(const std::string&) override { return m_png; }
  // Calls back before returning, so a picture asked for later is there at once and no load is left
  // pending.
  void LoadLater(const std::string&, std::weak_ptr<const void>, Loaded done) override { done(m_png); }
  std::unique_ptr<PageSource> Frame(std::size_t) override { return nullptr; }
  void Follow(const std::string&, const std::string&) override {}

 private:
  // Made once with the source, before the timed loops, so writing the PNG is not measured.
  std::string m_png = SquaresPng();
};

std::string PicturePage() {
  std::string page = "<html><body style=\"background-color:#808080\">";
  // Eight addresses and five widths from 24 to 56 alternate: i = 7 gives p7.png at 24 + 2 * 8 =
  // 40. No size matches the 64 x 64 picture, so each one is scaled.
  for (int i = 0; i < 2000; ++i)
    page += "<img src=\"p" + std::to_string(i % 8) + ".png\" width=\"" + std::to_string(24 + i % 5 * 8) + "\" height=\"40\">";
  for (int i = 0; i < 50; ++i) page += "<div style=\"height:40px; background-image:url(tile.png)\"></div>";
  return page + "</body></html>";
}

void BM_LayOutAndPaintAPageOfPictures(benchmark::State& state) {
  const std::string page = PicturePage();
  // The painter is given a pointer to the source, which is declared outside the loop and so
  // outlives every painter.
  PictureSource source;
  Canvas canvas;
  for (auto _ : state) {
    ombrix::host::render::PagePainter painter;
    painter.SetSource(&source);
    painter.Layout(page, 1024, 768);
    painter.Paint(canvas.dc(), 0, Canvas::kView);
    benchmark::DoNotOptimize(painter.pageHeight());
  }
}
BENCHMARK(BM_LayOutAndPaintAPageOfPictures)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PaintAViewOfPictures(benchmark::State& state) {
  const std::string page = PicturePage();
  PictureSource source;
  Canvas canvas;
  ombrix::host::render::PagePainter painter;
  painter.SetSource(&source);
  painter.Layout(page, 1024, 768);
  int top = 0;
  for (auto _ : state) {
    painter.Paint(canvas.dc(), top, Canvas::kView);
    // Scrolls 200 pixels per paint and wraps before the view would pass the page's end: a page
    // 1000 high wraps at 232, giving 0, 200, 168. For a page no taller than the view, max makes
    // the divisor 1 and top stays 0.
    top = (top + 200) % std::max(1, painter.pageHeight() - 768);
  }
}
BENCHMARK(BM_PaintAViewOfPictures)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
