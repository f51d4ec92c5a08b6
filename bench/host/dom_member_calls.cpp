// The object model from page scripts: loops of common member calls in a settled page (each
// benchmark iteration is one loop, run as one script; few iterations, since every script run
// is a document that the page keeps), querySelectorAll over a page of
// 10 000 elements, appendChild at two sizes (the time per call should not grow), and a page
// that loads jQuery 3.7.1 and runs its ready handler, per page load.
#include <benchmark/benchmark.h>

#include <string>

#include "host/browser/browser_window.h"
#include "host/browser/web_browser_object.h"
#include "host/net/resource_loader.h"
#include "platform/base/text_conversion.h"
#include "platform/com/variant.h"
#include "tests/support/local_http_server.h"
#include "tests/support/page_libraries.h"

namespace {

using ombrix::host::BrowserWindow;

// Runs code in the window's page; false when it failed.
bool RunInPage(BrowserWindow& window, const std::u16string& code) {
  bool ok = false;
  window.Run([&] {
    IHTMLWindow2* page = ombrix::host::WebBrowserObject::From(window.browser())->pageWindow();
    BSTR text = SysAllocString(code.c_str());
    VARIANT result;
    VariantInit(&result);
    ok = page && SUCCEEDED(page->execScript(text, nullptr, &result));
    VariantClear(&result);
    SysFreeString(text);
  });
  return ok;
}

std::string ManyElements(int count) {
  std::string body;
  for (int i = 0; i < count; ++i) body += "<div class='c" + std::to_string(i % 10) + "'><span>" + std::to_string(i) + "</span></div>";
  return "<html><body><p id=a class=x>text</p><ul id=list><li>1</li><li>2</li><li>3</li></ul>" + body + "</body></html>";
}

BrowserWindow& Page() {
  static BrowserWindow* window = [] {
    ombrix::host::RegisterMemoryResource(u"memory://bench/members.html", ManyElements(10000));
    auto* opened = new BrowserWindow(u"memory://bench/members.html");
    opened->WaitUntilSettled(std::chrono::seconds(30));
    return opened;
  }();
  return *window;
}

void Loop(benchmark::State& state, const std::u16string& code) {
  BrowserWindow& window = Page();
  for (auto _ : state) {
    if (!RunInPage(window, code)) state.SkipWithError("the script failed");
  }
}

void BM_GetElementByIdClassName(benchmark::State& state) {
  Loop(state, u"for (var i = 0, n = 0; i < 100000; i++) n += document.getElementById('a').className.length;");
}
BENCHMARK(BM_GetElementByIdClassName)->Iterations(3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ChildNodesIndexed(benchmark::State& state) {
  Loop(state, u"var l = document.getElementById('list').childNodes;"
              u"for (var i = 0, n = 0; i < 100000; i++) n += l[i % 3].nodeType;");
}
BENCHMARK(BM_ChildNodesIndexed)->Iterations(3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StyleProperty(benchmark::State& state) {
  Loop(state, u"var s = document.getElementById('a').style;"
              u"for (var i = 0; i < 100000; i++) { s.width = (i % 50) + 'px'; s.width; }");
}
BENCHMARK(BM_StyleProperty)->Iterations(3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_QuerySelectorAllOver10000Elements(benchmark::State& state) {
  Loop(state, u"for (var i = 0, n = 0; i < 100; i++) n += document.querySelectorAll('div.c3 > span').length;");
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_QuerySelectorAllOver10000Elements)->Iterations(3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The count is the argument: the time per call stays the same when it grows tenfold.
void BM_AppendChild(benchmark::State& state) {
  const std::u16string count = ombrix::Utf8ToWide(std::to_string(state.range(0)));
  Loop(state, u"var box = document.createElement('div'); document.body.appendChild(box);"
              u"for (var i = 0; i < " + count + u"; i++) box.appendChild(document.createElement('i'));"
              u"document.body.removeChild(box);");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendChild)->Arg(10000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_JqueryPageLoadAndReady(benchmark::State& state) {
  const auto libraries = ombrix::test::PageLibraryFolder();
  if (!libraries) return state.SkipWithError("the page libraries are not fetched: run `make deps`");
  ombrix::test::LocalHttpServer server;
  server.ServeFolder("/lib/", *libraries);
  server.ServeText("/ready.html", "text/html",
                   "<html><head><script src='/lib/jquery3/dist/jquery.js'></script></head><body><p>x</p>"
                   "<script>$(function () { window.readyRan = $('p').length; });</script></body></html>");
  const std::u16string url = ombrix::Utf8ToWide(server.Url("/ready.html"));
  for (auto _ : state) {
    BrowserWindow window(url);
    if (!window.WaitUntilSettled(std::chrono::seconds(20))) state.SkipWithError("the page did not settle");
    window.Close();
  }
}
BENCHMARK(BM_JqueryPageLoadAndReady)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
