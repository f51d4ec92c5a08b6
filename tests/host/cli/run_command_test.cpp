// The headless run end to end: the ombrix program opens a page in its browser with the add-on
// registered in a private registry and reports what the add-on recorded. Every case runs on
// each engine: the built-in one and chromium (skipped where chromium is not installed).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "host/chromium/chromium_process.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

// The parameter is the engine's name, exactly as it is passed to --engine. Each test has its own
// machine, so pages and settings do not leak between tests or engines.
class RunCommand : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies need no check of their
    // own.
    if (GetParam() == "chromium" && ombrix::host::chromium::ChromiumExecutable().empty())
      GTEST_SKIP() << ombrix::host::chromium::MissingChromiumMessage();
  }
  // The pages of one test lie side by side in one folder, so they can refer to each other by bare
  // file names. A name used again is overwritten.
  std::filesystem::path Page(const std::string& name, const std::string& html) {
    const auto path = m_machine.root() / name;
    std::ofstream(path) << html;
    return path;
  }
  ChildResult Run(std::vector<std::string> arguments) {
    // The test's own arguments follow these, so the options it adds still come before its page.
    arguments.insert(arguments.begin(),
                     {"run", "--engine", GetParam(), "--registry", m_machine.registry().string(), "--timeout", "20"});
    return RunChild(BuiltFile("bin/ombrix"), arguments);
  }

  IsolatedMachine m_machine;
};

TEST_P(RunCommand, ReportsConsoleEntriesWithTheirLevelsAndTheNotifierLine) {
  const auto page = Page("console.html",
                         "<html><body><script>console.log('a', 1); console.warn('%s is %d', 'x', 5);"
                         "console.count(); console.assert(false, 'b');</script></body></html>");
  // The expected levels follow the method called: log gives 1, warn 4, count 8 and assert 6. The
  // format string of warn is already filled in when the entry is recorded.
  const ChildResult result = Run({"--json", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(R"("settled": true)"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(R"({"level": 1, "text": "a 1"})"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(R"({"level": 4, "text": "x is 5"})"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(R"({"level": 8, "text": "1"})"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(R"({"level": 6, "text": "b"})"), std::string::npos) << result.output;
  // The text stops after the v, so the check holds for whatever version number follows.
  EXPECT_NE(result.output.find(R"("notifier": "Ombrix v)"), std::string::npos) << result.output;
  // A failed assertion counts as a log and not as an error, so the four calls give no error and
  // four logs.
  EXPECT_NE(result.output.find("No error / 4 logs (click for details)"), std::string::npos) << result.output;
}

// Plain calls and calls in return position (which an engine with tail calls would drop).
TEST_P(RunCommand, AnUncaughtErrorComesWithEveryFrame) {
  for (const char* call : {"", "return "}) {
    const auto page = Page("error.html",
                           std::string("<html><body><script>\n"
                                       "function inner() { throw new Error('deep'); }\n"
                                       "function middle() { ") + call + "inner(); }\n"
                           "function outer() { " + call + "middle(); }\n"
                           "outer();\n"
                           "</script></body></html>");
    // The option turns an error on the page into exit status 1.
    const ChildResult result = Run({"--json", "--fail-on-error", page.string()});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("deep"), std::string::npos) << result.output;
    // The pattern matches one whole stack frame of the report and captures only its line number.
    const std::regex frame(R"re(\{"text": "[^"]*", "file": "[^"]*", "url": "[^"]*", "line": (\d+), "column": \d+\})re");
    std::vector<int> lines;
    for (std::sregex_iterator it(result.output.begin(), result.output.end(), frame), end; it != end; ++it)
      lines.push_back(std::stoi((*it)[1]));
    // The range below reads four elements, so a shorter list has to stop the test here. Further
    // frames after the fourth are allowed.
    ASSERT_GE(lines.size(), 4u) << call << result.output;
    EXPECT_EQ(std::vector<int>(lines.begin(), lines.begin() + 4), (std::vector<int>{2, 3, 4, 5})) << call;
  }
}

TEST_P(RunCommand, EvaluatesExpressionsInThePage) {
  const auto page = Page("eval.html", "<html><body><script>var answer = 41;</script></body></html>");
  // The second expression is incomplete on purpose. It comes back with status 5 and no result, and
  // the run as a whole still succeeds.
  const ChildResult result = Run({"--json", "--eval", "answer + 1", "--eval", "(", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(R"({"expression": "answer + 1", "status": 0, "result": "42"})"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(R"({"expression": "(", "status": 5, "result": ""})"), std::string::npos) << result.output;
}

TEST_P(RunCommand, AnEvaluationThatTimesOutLeavesThePageReadyForTheNext) {
  const auto page = Page("eval.html", "<html><body><script>var answer = 41;</script></body></html>");
  // The first expression never ends by itself. It has to be stopped and reported with status 6,
  // and the page must then still hold its variable for the second one.
  const ChildResult result = Run({"--json", "--eval", "while (true) {}", "--eval", "answer + 1", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(R"({"expression": "while (true) {}", "status": 6, "result": ""})"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(R"({"expression": "answer + 1", "status": 0, "result": "42"})"), std::string::npos)
      << result.output;
}

TEST_P(RunCommand, APageWithItsOwnConsoleKeepsItAndStillGetsTheNativeOne) {
  // The page replaces console in its head, before the body's script uses it. Its log function does
  // nothing, so both log calls vanish, and only the entry made through consoleNative, which takes
  // its arguments as an array, is recorded.
  const auto page = Page("own.html",
                         "<html><head><script>window.console = {own: true, log: function () {}};</script></head>"
                         "<body><script>console.log('swallowed'); consoleNative.info(['native']);"
                         "console.log(String(console.own));</script></body></html>");
  const ChildResult result = Run({"--json", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("swallowed"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(R"({"level": 3, "text": "native"})"), std::string::npos) << result.output;
}

TEST_P(RunCommand, DirxmlShowsTheMarkupOfAnElementAndADocument) {
  // The script stands after the paragraph, because the element must already be parsed when it is
  // looked up. The attribute is written with single quotes and comes back with double ones, so the
  // report shows the serialised markup rather than the source text.
  const auto page = Page("markup.html",
                         "<html><body><p id='x'>hi</p><script>console.dirxml(document.getElementById('x'));"
                         "console.dirxml(document); console.dirxml('text');</script>"
                         "</body></html>");
  const ChildResult result = Run({"--json", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(R"({"level": 9, "text": "<p id=\"x\">hi</p>"})"), std::string::npos) << result.output;
  size_t documents = 0;
  // Each search starts one character after the previous match, so every entry is counted once and
  // the loop ends when none is left.
  for (size_t at = 0; (at = result.output.find(R"({"level": 9, "text": "<html>)", at)) != std::string::npos; ++at)
    ++documents;
  EXPECT_EQ(documents, 1u) << result.output;
  // Only the element and the document make entries; the call with a plain string adds none, so
  // three calls give two logs.
  EXPECT_NE(result.output.find("No error / 2 logs"), std::string::npos) << result.output;
}

TEST_P(RunCommand, EveryFrameGetsItsOwnConsoleCountedInOneNotifier) {
  // The inner page logs the type of consoleNative, so the expected "inner object" shows that the
  // native console also exists two frames down.
  Page("inner.html", "<html><body><script>console.log('inner', typeof consoleNative);</script></body></html>");
  Page("frame.html",
       "<html><body><script>console.log('frame');</script><iframe src='inner.html'></iframe></body></html>");
  const auto page = Page("top.html",
                         "<html><body><script>console.log('top');</script><iframe src='frame.html'></iframe>"
                         "</body></html>");
  const ChildResult result = Run({"--json", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  for (const char* text : {R"("text": "top")", R"("text": "frame")", R"("text": "inner object")"})
    EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
  // One log from each of the three pages is added up in a single line.
  EXPECT_NE(result.output.find("No error / 3 logs"), std::string::npos) << result.output;
}

TEST_P(RunCommand, WithTheDebuggerSwitchedOffNoDebuggerStarts) {
  // The option has to be in the registry before the run starts, since the program reads it in
  // another process. The test stops if it cannot be written, as the checks below would then
  // describe a run with the debugger.
  ASSERT_EQ(RunChild(BuiltFile("bin/ombrix"), {"reg", "set", "--registry", m_machine.registry().string(),
                                                "HKCU\\Software\\Brastel\\Ombrix\\v0\\Options", "DisableDebugger",
                                                "REG_EXPAND_SZ", "1"})
                .exitCode,
            0);
  const auto page = Page("plain.html", "<html><body><script>console.log('still logged');</script></body></html>");
  const ChildResult result = Run({"--json", "--eval", "1", page.string()});
  EXPECT_NE(result.output.find("still logged"), std::string::npos) << result.output;
  // Without the debugger the expression is not evaluated and has status 1, while the page's own
  // logging still works.
  EXPECT_NE(result.output.find(R"("status": 1)"), std::string::npos) << result.output;
  std::ifstream log(m_machine.driveC() / "ombrix.log");
  std::string steps((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // These steps must be present, which also proves that the log was found and written. Without
  // them the absence of the steps in the next line would mean nothing.
  for (const char* step : {"STEP BHO 001", "STEP BHO 002", "STEP BHO 003"}) EXPECT_NE(steps.find(step), std::string::npos);
  for (const char* step : {"STEP 100", "STEP 101", "STEP 105", "STEP 200"}) EXPECT_EQ(steps.find(step), std::string::npos);
}

// The report names the page the window settled on, also when a script moved it on.
TEST_P(RunCommand, TheReportedAddressIsThePageTheWindowSettledOn) {
  // The first case opens the target directly; the second opens a page whose script leads there.
  // Both have to report the target's address and its log entry.
  const auto target = Page("target.html", "<html><body><script>console.log('arrived');</script></body></html>");
  const auto moving = Page("moving.html", "<html><body><script>location.href = 'target.html';</script></body></html>");
  struct Case {
    std::filesystem::path opened;
    std::filesystem::path settled;
  };
  for (const Case& c : {Case{target, target}, Case{moving, target}}) {
    // Chromium's pages navigate inside chromium; its engine does not pass that on to the browser object yet.
    if (GetParam() == "chromium" && c.opened != c.settled) continue;
    const ChildResult result = Run({"--json", c.opened.string()});
    EXPECT_NE(result.output.find("\"url\": \"file://" + c.settled.string() + "\""), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("arrived"), std::string::npos) << result.output;
  }
}

TEST_P(RunCommand, APageThatCannotBeOpenedGivesStatusTwo) {
  // No page of this name is written, so there is nothing to open.
  const ChildResult result = Run({(m_machine.root() / "missing.html").string()});
  EXPECT_EQ(result.exitCode, 2);
}

// The engine's name also serves as the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Engines, RunCommand, testing::Values("builtin", "chromium"),
                         [](const auto& info) { return info.param; });

}  // namespace
