// `ombrix run --engine chromium` where only chromium can serve: pages of later ECMAScript
// (classes, arrow functions, async functions whose promise is rejected, modules) with their
// console calls and their errors with the right frames, and a page whose script never ends.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/chromium/chromium_process.h"
#include "tests/support/child_process.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;
using nlohmann::json;

struct ExpectedFrame {
  std::string function;
  int line;  // in the script element's own text
};

struct ExpectedError {
  std::string description;
  std::vector<ExpectedFrame> frames;  // innermost first
};

class ChromiumRun : public testing::Test {
 protected:
  void SetUp() override {
    if (ombrix::host::chromium::ChromiumExecutable().empty())
      GTEST_SKIP() << ombrix::host::chromium::MissingChromiumMessage();
  }
  ChildResult Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"run", "--engine", "chromium", "--json", "--registry", machine.registry().string()});
    return RunChild(BuiltFile("bin/ombrix"), arguments);
  }
  IsolatedMachine machine;
};

TEST_F(ChromiumRun, LaterEcmaScriptHasItsConsoleCallsAndErrorsWithTheirFrames) {
  LocalHttpServer server;
  server.ServeFolder("/pages/", std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/pages");
  const ChildResult result = Run({"--timeout", "20", server.Url("/pages/later_ecmascript.html")});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const json report = json::parse(result.output);
  EXPECT_EQ(report["console"], json::parse(R"([{"level": 1, "text": "hi you 2+4+6"}, {"level": 3, "text": "module 42"}])"));
  // In the order they happen: the rejection at once, the class's error in a timer after it,
  // the module's error later.
  const std::vector<ExpectedError> expected = {
      {"Error: late", {{"later", 9}}},
      {"TypeError: no you", {{"fail", 5}, {"anonymous function", 10}}},
      {"TypeError: Cannot read properties of null (reading 'boom')", {{"anonymous function", 4}}},
  };
  ASSERT_EQ(report["errors"].size(), expected.size()) << result.output;
  for (std::size_t n = 0; n < expected.size(); ++n) {
    const json& error = report["errors"][n];
    EXPECT_EQ(error["description"], expected[n].description) << result.output;
    ASSERT_EQ(error["frames"].size(), expected[n].frames.size()) << result.output;
    for (std::size_t f = 0; f < expected[n].frames.size(); ++f) {
      EXPECT_EQ(error["frames"][f]["text"], expected[n].frames[f].function) << error.dump();
      EXPECT_EQ(error["frames"][f]["line"], expected[n].frames[f].line) << error.dump();
      EXPECT_EQ(error["frames"][f]["file"], "later_ecmascript.html") << error.dump();
    }
  }
}

// The run's time-out stops the page's script, and the evaluation still finds the page.
TEST_F(ChromiumRun, APageWhoseScriptNeverEndsIsReportedUnsettledAndStillEvaluates) {
  TempDirectory folder;
  const auto page = folder / "hang.html";
  std::ofstream(page) << "<html><body><script>var answer = 41; while (true) {}</script></body></html>";
  const ChildResult result = Run({"--timeout", "3", "--eval", "answer + 1", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const json report = json::parse(result.output);
  EXPECT_EQ(report["settled"], false);
  // The page is found again, unless the report's bound after the time-out came first (a slow
  // machine): then the evaluation says it timed out.
  const json answered = json::parse(R"([{"expression": "answer + 1", "status": 0, "result": "42"}])");
  const json late = json::parse(R"([{"expression": "answer + 1", "status": 6, "result": ""}])");
  EXPECT_TRUE(report["evaluations"] == answered || report["evaluations"] == late) << report["evaluations"].dump();
  EXPECT_EQ(report["console"], json::array());
}

}  // namespace
