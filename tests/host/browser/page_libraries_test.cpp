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

struct LibraryPage {
  const char* page;
  std::vector<std::string> lines;  // as chromium logs them
};

std::vector<std::string> JqueryCoreLines(const std::string& version) {
  return {"version: " + version, "ready state at load: true", "ready: true", "paragraphs: 2 two", "items: x,y,z",
          "structural: yzx1", "attributes: 1 1 1", "built: new in main", "classes: made y z true false",
          "style: none 10px true", "shown: block true ", "clicks: direct; delegated a click; delegated b click",
          "custom events: 5", "form: t=v&c=on&s=2", "values: v 2 true", "changed values: w 0",
          "data: 5 panel false", "utilities: 2,4,6 2 true t 1 null", "traversal: yy2 made y z 3", "emptied: 0 true",
          "removed: 1", "appended: first bold", "wrapped: 1 7", "html: a<br>b &lt;x&gt;", "faded: none",
          "animated: 0.5"};
}

const LibraryPage kPages[] = {
    {"jquery1_core.html", JqueryCoreLines("1.12.4")},
    {"jquery3_core.html", JqueryCoreLines("3.7.1")},
};

class PageLibraries : public testing::TestWithParam<LibraryPage> {};

TEST_P(PageLibraries, LoadWithoutErrorsAndLogWhatChromiumLogs) {
  const auto libraries = PageLibraryFolder();
  if (!libraries) GTEST_SKIP() << "the page libraries are not fetched: run `make deps`";
  HostFixture fixture;
  fixture.server().ServeFolder("/lib/", *libraries);
  const std::string url = ombrix::WideToUtf8(fixture.HttpUrl(std::string("libraries/") + GetParam().page));
  const ProgramResult result = RunOmbrix(fixture.machine(), url);
  const RunReport report = ParseRunReport(result.out);
  EXPECT_EQ(report.errors, std::vector<std::string>()) << result.out;
  EXPECT_EQ(report.console, GetParam().lines) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLibraries, testing::ValuesIn(kPages), [](const auto& info) {
  std::string name = info.param.page;
  name = name.substr(0, name.find('.'));
  return name;
});

}  // namespace
