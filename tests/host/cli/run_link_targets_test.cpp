// Links followed by their targets, as `ombrix run` reports them: a link clicked in a frame two
// levels deep (element.click() in its page) leads its own frame, the frame around it, the
// top-level page, a frame named elsewhere in the window, a new window, or a window of the
// name no frame has. The report's evaluations give each frame's address, its location the
// top-level page's and its window list the windows opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

struct TargetCase {
  const char* link;      // the id of the link clicked
  const char* expected;  // a piece of the report
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.link; }

class RunLinkTargets : public testing::TestWithParam<TargetCase> {
 protected:
  void SetUp() override { server.ServeFolder("/", std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/pages/targets"); }

  IsolatedMachine machine;
  LocalHttpServer server;
};

// The three frames' addresses, each as the last part of its address ("-" for a frame that is
// no longer there), in one evaluation.
constexpr char kFrames[] =
    "(function () {"
    "  function at(frame) { try { return frame().location.href.split('/').pop(); } catch (e) { return '-'; } }"
    "  return [at(function () { return frames[0].frames[0]; }), at(function () { return frames[0]; }),"
    "          at(function () { return frames[1]; })].join(' ');"
    "})()";

TEST_P(RunLinkTargets, TheLinksTargetIsLedToItsAddress) {
  const TargetCase& c = GetParam();
  const ChildResult result =
      RunChild(BuiltFile("bin/ombrix"), {"run", "--json", "--registry", machine.registry().string(), "--timeout", "20",
                                         "--eval", kFrames, server.Url("/top.html#" + std::string(c.link))});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(R"("settled": true)"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(c.expected), std::string::npos) << c.link << ": " << result.output;
}

const TargetCase kCases[] = {
    {"self", R"("result": "led.html?self outer.html#self about:blank")"},
    {"parent", R"("result": "- led.html?parent about:blank")"},
    {"named", R"("result": "inner.html#named outer.html#named led.html?named")"},
    {"top", R"(/led.html?top")"},
    {"blank", R"(/led.html?blank", "title": "Led", "name": "", "closed": false)"},
    {"window", R"(/led.html?window", "title": "Led", "name": "elsewhere", "closed": false)"},
};

INSTANTIATE_TEST_SUITE_P(Links, RunLinkTargets, testing::ValuesIn(kCases));

}  // namespace
}  // namespace ombrix::test
