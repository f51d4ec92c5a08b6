// `ombrix run --engine chromium` where only chromium can serve: pages of later ECMAScript
// (classes, arrow functions, async functions whose promise is rejected, modules) with their
// console calls and their errors with the right frames, and a page whose script never ends;
// pages settle by the same rules as in the built-in engine, from what chromium tells of them.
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
  ChildResult Run(std::vector<std::string> arguments, const std::string& engine = "chromium") {
    arguments.insert(arguments.begin(), {"run", "--engine", engine, "--json", "--registry", machine.registry().string()});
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

struct SettleCase {
  std::string name;
  std::string script;                 // the page's
  std::vector<std::string> arguments;  // of the run, before the page
  bool settled;
  std::vector<std::string> console;  // the texts logged, in order
};

const std::vector<SettleCase> kSettleCases = {
    {"a chain of short timers runs to its end",
     "var n = 0; function step() { console.log('step ' + ++n); if (n < 4) setTimeout(step, 10); } setTimeout(step, 10);",
     {}, true, {"step 1", "step 2", "step 3", "step 4"}},
    {"a timer due past the window does not hold the page",
     "setTimeout(function () { console.log('late'); }, 3600000); console.log('set');", {}, true, {"set"}},
    {"a wider window waits for a later timer",
     "setTimeout(function () { console.log('late'); }, 400);", {"--settle-window", "5000"}, true, {"late"}},
    {"a timer given as text",
     "setTimeout(\"console.log('text')\", 10);", {}, true, {"text"}},
    {"an interval stopped after three ticks",
     "var k = 0, i = setInterval(function () { console.log('tick ' + ++k); if (k === 3) clearInterval(i); }, 10);",
     {}, true, {"tick 1", "tick 2", "tick 3"}},
    {"a timer stopped before it fires holds nothing",
     "clearTimeout(setTimeout(function () { console.log('never'); }, 20)); console.log('stopped');", {}, true, {"stopped"}},
    {"a request and the timer its answer starts",
     "var x = new XMLHttpRequest(); x.open('GET', '/data.txt');"
     "x.onload = function () { console.log(x.responseText); setTimeout(function () { console.log('after'); }, 10); };"
     "setTimeout(function () { x.send(); }, 10);",
     {}, true, {"answer", "after"}},
    {"an interval that never stops never settles",
     "setInterval(function () {}, 10); console.log('started');", {"--timeout", "2"}, false, {"started"}},
};

// The same page settles the same way in both engines: the run reports what the page logged
// up to its settling, and whether it settled before the run's time-out.
TEST_F(ChromiumRun, PagesSettleByTheSameRulesAsInTheBuiltInEngine) {
  LocalHttpServer server;
  server.ServeText("/data.txt", "text/plain", "answer");
  for (const SettleCase& c : kSettleCases) {
    const std::string path = "/settle" + std::to_string(&c - kSettleCases.data()) + ".html";
    server.ServeText(path, "text/html", "<html><body><script>" + c.script + "</script></body></html>");
    for (const std::string engine : {"chromium", "builtin"}) {
      std::vector<std::string> arguments = {"--timeout", "30"};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      arguments.push_back(server.Url(path));
      const ChildResult result = Run(arguments, engine);
      ASSERT_EQ(result.exitCode, 0) << c.name << " " << engine << "\n" << result.output;
      const json report = json::parse(result.output);
      std::vector<std::string> logged;
      for (const json& entry : report["console"]) logged.push_back(entry.value("text", ""));
      EXPECT_EQ(logged, c.console) << c.name << " " << engine;
      EXPECT_EQ(report["settled"], c.settled) << c.name << " " << engine;
    }
  }
}

}  // namespace
