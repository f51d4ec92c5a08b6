// Real libraries from the npm registry on pages served over HTTP, run end to end through
// `ombrix run`: each page loads with no error recorded and logs the console lines that
// chromium logs for the same page (tools/page_compat.py runs both and prints the lines).
#include <gtest/gtest.h>

#include "tests/host/browser/browser_test_support.h"
#include "tests/support/host_fixture.h"
#include "tests/support/page_libraries.h"
#include "platform/base/text_conversion.h"

namespace {

using namespace ombrix::test;

// Runs the program on one page for each entry of a table and compares what it reports with the
// entry's lines. The test takes its entry as a parameter, serves the fetched libraries next to the
// page, runs the program on the page's address and parses its output into errors and console
// lines. Nothing is shared between the tests but the constant table, as each run has a fixture of
// its own. Without the fetched libraries the tests are skipped, not failed.
struct LibraryPage {
  const char* page;
  // Compared as a whole, so order, number and repeats count: "throttled: called" is expected twice
  // in a row for one page.
  std::vector<std::string> lines;  // as chromium logs them
};

// Both jQuery pages must log the same text apart from the first line, where "3.7.1" gives
// "version: 3.7.1". The comparison is exact, so even the space that ends "shown: block true "
// belongs to the expected text.
std::vector<std::string> JqueryCoreLines(const std::string& version) {
  return {"version: " + version, "ready state at load: true", "ready: true", "paragraphs: 2 two", "items: x,y,z",
          "structural: yzx1", "attributes: 1 1 1", "built: new in main", "classes: made y z true false",
          "style: none 10px true", "shown: block true ", "clicks: direct; delegated a click; delegated b click",
          "custom events: 5", "form: t=v&c=on&s=2", "values: v 2 true", "changed values: w 0",
          R"(changed form: t=w&s=1 v value="v"/checked/value="1"/value="2"/selected)", "reset: 1 t=v&c=on&s=2 true",
          "data: 5 panel false", "utilities: 2,4,6 2 true t 1 null", "traversal: yy2 made y z 3", "emptied: 0 true",
          "removed: 1", "appended: first bold", "wrapped: 1 7", "html: a<br>b &lt;x&gt;", "faded: none",
          "animated: 0.5"};
}

// An entry added here becomes a test without further code. Its page name up to the first dot
// becomes part of the test's name, so that part must be unique and hold only letters, digits and
// underscores.
const LibraryPage kPages[] = {
    {"jquery1_core.html", JqueryCoreLines("1.12.4")},
    {"jquery3_core.html", JqueryCoreLines("3.7.1")},
    {"jquery3_ajax.html",
     {R"(synchronous: 4 200 "plain text\n" text/plain)", "sent: 1", "json: 2 a1,b2", "html: success 200 2",
      "missing: error 404", "load: 2 onetwo", "events: 1,2,3,4 200 58"}},
    {"angular.html",
     {"timeout: Hello WORLD!", "version: 1.8.3", "rendered: Hello WORLD! 2 1 b=2a=1", "clicked: 3 true b=2",
      "typed: Hello THERE! there", "hidden: true", "injector: 1 1,234.5 1970"}},
    {"backbone.html",
     {"version: 1.5.0", R"(collection: 2 1 [{"title":"a","done":true},{"title":"b","done":false}])",
      "events: add a; add b; done a=true",
      R"(views: 2 1 <ul><li class="done"><span class="toggle">a</span></li><li><span class="toggle">b</span></li></ul>)",
      "after click: 2 0", "history: function", "invalid: negative", "validation: false 1"}},
    {"handlebars_mustache.html",
     {"versions: 4.7.8 4.2.0", R"(handlebars: <li class="done">A</li><li class="">&lt;B&gt;</li>)",
      "handlebars items: 2 1", "partials: x (3);y (4);", "safe strings: <i> &lt;i&gt;",
      "mustache: Hi &lt;you&gt;! [1][2] none <u>", "mustache partials: value 5",
      "handlebars error: Parse error on line 1:"}},
    {"knockout.html",
     {"version: 3.5.1", "bound: Ada Lovelace Ada 2", "updated: Grace Lovelace Grace", "clicked: 3 count 3 1",
      "from the page: Edsger / Edsger Lovelace", "checkbox: true", "removed: yz2 ", "subscriptions: A,B"}},
    {"moment.html",
     {"version: 2.29.4", "format: 2024-02-29 13:45:30 Thursday February 29th", "arithmetic: 2025-02-28 Nov 29",
      "start of: Sun 25 29 23:59", "difference: 69 2 hours 1.017", "relative: 2 days ago in a year",
      "parsing: Monday false", "comparison: true true 1970-01-01T00:00:00.000Z",
      "locale data: January,February,March Sun,Mon,Tue,Wed,Thu,Fri,Sat"}},
    {"underscore_lodash.html",
     {"versions: 1.13.6 4.17.21", "collections: 3,6,9 2,4", R"(grouping: {"1":[1.3],"2":[2.1,2.4]} {"1":1,"2":2})",
      R"(objects: a,b {"a":{"b":1,"c":2}})", "templates: <b>x</b> &lt;i&gt; 1 and 2",
      "strings: fooBarBaz foo-bar 007 &lt;&amp;&gt;", "chains: 2,3,4 3",
      R"(utilities: true id1 0,2,4 [["a",1],["b",2]])", "throttled: called", "throttled: called", "debounced: 1"}},
};

class PageLibraries : public testing::TestWithParam<LibraryPage> {};

TEST_P(PageLibraries, LoadWithoutErrorsAndLogWhatChromiumLogs) {
  const auto libraries = PageLibraryFolder();
  if (!libraries) GTEST_SKIP() << "the page libraries are not fetched: run `make deps`";
  HostFixture fixture;
  // Served before the program starts, so that requests under /lib/ find the files while the page
  // loads.
  fixture.server().ServeFolder("/lib/", *libraries);
  const std::string url = ombrix::WideToUtf8(fixture.HttpUrl(std::string("libraries/") + GetParam().page));
  const ProgramResult result = RunOmbrix(fixture.machine(), url);
  const RunReport report = ParseRunReport(result.out);
  // Comparing with an empty list, instead of asking whether the list is empty, prints the errors
  // themselves on failure. Being an EXPECT, it lets the console lines be compared too.
  EXPECT_EQ(report.errors, std::vector<std::string>()) << result.out;
  EXPECT_EQ(report.console, GetParam().lines) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLibraries, testing::ValuesIn(kPages), [](const auto& info) {
  std::string name = info.param.page;
  // GoogleTest allows no dots in the name of a parameterized test: "jquery1_core.html" becomes
  // "jquery1_core". A name without a dot would be kept whole, since find then gives npos.
  name = name.substr(0, name.find('.'));
  return name;
});

}  // namespace
