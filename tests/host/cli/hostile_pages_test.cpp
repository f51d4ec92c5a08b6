// Pages that work against the run: endless scripts, endless recursion, dialogs, escape
// sequences and navigation from running scripts. The run ends within its time-out and a
// second, with the report of what was recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;
using Clock = std::chrono::steady_clock;

class HostilePages : public testing::Test {
 protected:
  std::filesystem::path Page(const std::string& name, const std::string& script) {
    const auto path = m_machine.root() / name;
    std::ofstream(path) << "<html><head><title>" << name << "</title></head><body><script>" << script
                        << "</script></body></html>";
    return path;
  }
  ChildResult Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"run", "--registry", m_machine.registry().string()});
    return RunChild(BuiltFile("bin/ombrix"), arguments);
  }
  void SetBrowserSetting(const std::string& name, int value) {
    const ChildResult set = RunChild(BuiltFile("bin/ombrix"),
                                     {"reg", "set", "--registry", m_machine.registry().string(),
                                      "HKCU\\Software\\Ombrix\\Browser", name, "REG_DWORD", std::to_string(value)});
    ASSERT_EQ(set.exitCode, 0) << set.output;
  }
  void ClearBrowserSetting(const std::string& name) {
    const ChildResult cleared = RunChild(BuiltFile("bin/ombrix"), {"reg", "delete", "--registry",
                                                                  m_machine.registry().string(),
                                                                  "HKCU\\Software\\Ombrix\\Browser", name});
    ASSERT_EQ(cleared.exitCode, 0) << cleared.output;
  }
  static bool Has(const ChildResult& result, const std::string& text) {
    return result.output.find(text) != std::string::npos;
  }

  IsolatedMachine m_machine;
};

TEST_F(HostilePages, TheRunEndsWithinItsTimeOutWithTheReport) {
  struct Case {
    const char* name;
    const char* script;
    const char* expected;  // in the JSON report
  };
  const Case cases[] = {
      {"endless loop", "console.log('before'); while (true) {}", R"({"level": 1, "text": "before"})"},
      {"endless loop in a timer", "console.log('armed'); setTimeout(function () { for (;;) {} }, 0);",
       R"({"level": 1, "text": "armed"})"},
      {"endless reloads", "console.log('again'); location.reload();", R"("url": )"},
      {"endless dialogs", "for (var i = 0; ; ++i) alert(i);", R"({"kind": "alert", "text": "0"})"},
  };
  // What starting the program and reporting take on this machine now (sanitizers, load), as a
  // page that settles at once shows it. The time-out counts from the start, so it gets that
  // time twice over (a later start on a loaded machine can be slower than this one), else
  // the run may end before the page's first line.
  const auto quiet = Page("quiet.html", "");
  const auto quietStart = Clock::now();
  ASSERT_EQ(Run({"--json", "--timeout", "20", quiet.string()}).exitCode, 0);
  const auto overhead = Clock::now() - quietStart;
  const int timeout = 2 + 2 * static_cast<int>(std::chrono::ceil<std::chrono::seconds>(overhead).count());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto page = Page(std::string(test.name).replace(3, 1, "_") + ".html", test.script);
    const auto start = Clock::now();
    const ChildResult result = Run({"--json", "--timeout", std::to_string(timeout), page.string()});
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // A loaded machine stretches the program's start and end past the quiet run's (by seconds
    // at times); ten seconds more still tell a run that ends at its time-out from one that
    // waits for the page, which never ends, or for the default time-out of thirty.
    EXPECT_LT(elapsed, std::chrono::seconds(timeout + 1 + 10) + overhead) << result.output;
    EXPECT_TRUE(Has(result, test.expected)) << result.output;
    EXPECT_TRUE(Has(result, R"("dialogs": [)")) << result.output;
  }
}

TEST_F(HostilePages, ScriptsPastALimitEndInARecordedErrorAndThePageGoesOn) {
  struct Case {
    const char* name;
    const char* setting;  // a DWORD under the browser's key, or nothing
    int value;
    const char* body;  // of function spin, called from the page's script
    const char* error;
  };
  const Case cases[] = {
      {"running time", "ScriptTimeLimit", 300, "while (true) {}", "execution timeout"},
      {"memory", "ScriptMemoryLimit", 4, "var s = 'x', keep = []; while (true) keep.push(s = s + s);",
       "alloc failed"},
      {"stack", nullptr, 0, "return spin() + 1;", "callstack limit"},
      {"document nodes", "DocumentNodeLimit", 5000,
       "var parent = document.body; while (true) parent.appendChild(document.createElement('div'));",
       "RangeError: too many document nodes: the page may hold 5000"},
      {"document markup", "DocumentNodeLimit", 5000,
       "var row = '<b>x</b>', box = document.createElement('div'); while (true) box.innerHTML = row += row;",
       "RangeError: too many document nodes: the page may hold 5000"},
  };
  int n = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (test.setting) SetBrowserSetting(test.setting, test.value);
    const auto page = Page("limit" + std::to_string(++n) + ".html",
                           "console.log('start');\n"
                           "setTimeout(function () { console.log('timers go on'); }, 50);\n"
                           "function spin() { " + std::string(test.body) + " }\n"
                           "spin();\n");
    const ChildResult result = Run({"--json", "--timeout", "20", page.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(Has(result, R"("settled": true)")) << result.output;
    EXPECT_TRUE(Has(result, test.error)) << result.output;
    EXPECT_TRUE(Has(result, R"({"text": "spin", "file": "limit)")) << result.output;
    EXPECT_TRUE(Has(result, R"({"level": 1, "text": "timers go on"})")) << result.output;
    if (test.setting) ClearBrowserSetting(test.setting);
  }
}

// A page whose size or depth is the attack, and what its script logs once the page is read.
struct BigPage {
  const char* name;
  std::string (*body)();
  std::string expected;  // in the JSON report
};

constexpr int kDeep = 100000;

std::string Repeated(const std::string& text, int times) {
  std::string all;
  all.reserve(text.size() * times);
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string NestedElements() {
  return Repeated("<div>", kDeep) + "deep" + Repeated("</div>", kDeep) +
         "<script>console.log(document.getElementsByTagName('div').length);</script>";
}

// Rows of about 45 bytes each: a page of ten megabytes; a tenth of it under the thread
// sanitizer, which reads markup some twenty times slower and adds nothing for one thread.
#ifdef __SANITIZE_THREAD__
constexpr int kTenMegabyteRows = 22000;
#else
constexpr int kTenMegabyteRows = 220000;
#endif
std::string TenMegabytes() {
  std::string rows;
  for (int i = 0; i < kTenMegabyteRows; ++i) rows += "<p class=row id=r" + std::to_string(i) + ">a row of the page</p>\n";
  return rows + "<script>console.log(document.getElementsByTagName('p').length);</script>";
}

std::string UnclosedFormatting() {
  return Repeated("<b><i>", kDeep) + "<script>console.log(document.getElementsByTagName('i').length);</script>";
}

std::string NestedByAScript() {
  return "<script>var node = document.body; for (var i = 0; i < 100000; ++i) node = node.appendChild("
         "document.createElement('div')); console.log(document.body.lastChild.outerHTML.length);</script>";
}

class DeepAndHugePages : public HostilePages, public testing::WithParamInterface<BigPage> {};

// Each page on its own, so that a sanitizer build gets a whole test's time for each.
TEST_P(DeepAndHugePages, EndWithTheirReport) {
  // Completion is the point here, not the script time limit, which a sanitizer build on a
  // loaded machine would reach first.
  SetBrowserSetting("ScriptTimeLimit", 200000);
  const auto path = m_machine.root() / "big.html";
  std::ofstream(path) << "<html><head><title>big</title></head><body>" << GetParam().body() << "</body></html>";
  const ChildResult result = Run({"--json", "--timeout", "200", path.string()});
  EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 2000);
  EXPECT_TRUE(Has(result, R"("settled": true)")) << result.output.substr(0, 2000);
  EXPECT_TRUE(Has(result, GetParam().expected)) << result.output.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DeepAndHugePages,
    testing::Values(BigPage{"NestedElements", NestedElements, R"({"level": 1, "text": "100000"})"},
                    BigPage{"TenMegabytes", TenMegabytes,
                            R"({"level": 1, "text": ")" + std::to_string(kTenMegabyteRows) + R"("})"},
                    BigPage{"UnclosedFormatting", UnclosedFormatting, R"({"level": 1, "text": "100000"})"},
                    BigPage{"NestedByAScript", NestedByAScript, R"({"level": 1, "text": "1100000"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostilePages, DialogsAreAnsweredAtOnceAndListed) {
  const auto page = Page("dialogs.html", "console.log('a'); alert('hi'); alert('\"quoted\"\\n'); console.log('b');");
  const ChildResult json = Run({"--json", "--timeout", "20", page.string()});
  EXPECT_TRUE(Has(json, R"("dialogs": [{"kind": "alert", "text": "hi"}, {"kind": "alert", "text": "\"quoted\"\n"}])"))
      << json.output;
  EXPECT_TRUE(Has(json, R"({"level": 1, "text": "b"})")) << json.output;
  const ChildResult text = Run({"--timeout", "20", page.string()});
  EXPECT_TRUE(Has(text, "[log] b\ndialog: alert: hi\ndialog: alert: \"quoted\"\n")) << text.output;
}

TEST_F(HostilePages, ADialogLoopListsItsFirstThousandAndCountsTheRest) {
  const auto page = Page("many_dialogs.html", "for (var i = 0; i < 1500; ++i) alert(i); console.log('done');");
  const ChildResult json = Run({"--json", "--timeout", "20", page.string()});
  EXPECT_TRUE(Has(json, R"({"kind": "alert", "text": "999"}], "dialogsNotListed": 500)")) << json.output.substr(0, 400);
  EXPECT_FALSE(Has(json, R"("text": "1000")"));
  EXPECT_TRUE(Has(json, R"({"level": 1, "text": "done"})"));
  const ChildResult text = Run({"--timeout", "20", page.string()});
  EXPECT_TRUE(Has(text, "dialog: alert: 999\ndialog: 500 more not listed\n")) << text.output.substr(0, 400);
}

TEST_F(HostilePages, ControlCharactersReachTheTerminalEscaped) {
  struct Case {
    const char* script;  // logs one text
    const char* text;    // the text report's line
    const char* json;    // the JSON report's entry text
  };
  const Case cases[] = {
      {R"(console.log('\x1b[2Jred'))", "[log] \\x1b[2Jred\n", R"("text": "\u001b[2Jred")"},
      {R"(console.log('over\rwritten'))", "[log] over\\rwritten\n", R"("text": "over\rwritten")"},
      {R"(console.log('bell\x07 back\x08 del\x7f'))", "[log] bell\\x07 back\\x08 del\\x7f\n",
       R"("text": "bell\u0007 back\u0008 del)"},
      {R"(console.log('csi\u009b31m'))", "[log] csi\\u009b31m\n", R"("text": "csi)"},
      {R"(console.log('tab\tand\nline'))", "[log] tab\tand\nline\n", R"("text": "tab\tand\nline")"},
  };
  int n = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    const auto page = Page("escapes" + std::to_string(++n) + ".html", test.script);
    const ChildResult text = Run({"--timeout", "20", page.string()});
    EXPECT_TRUE(Has(text, test.text)) << text.output;
    EXPECT_EQ(text.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.output.find('\r'), std::string::npos);
    const ChildResult json = Run({"--json", "--timeout", "20", page.string()});
    EXPECT_TRUE(Has(json, test.json)) << json.output;
  }
}

TEST_F(HostilePages, NavigationFromARunningScriptComesAfterIt) {
  std::ofstream(m_machine.root() / "next.html") << "<html><body><script>console.log('next page');</script></body></html>";
  const char* requests[] = {"location.href = 'next.html'", "location.assign('next.html')",
                            "location.replace('next.html')"};
  int n = 0;
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    const auto page = Page("asks" + std::to_string(++n) + ".html",
                           std::string(request) + "; alert('still here'); console.log(document.title);");
    const ChildResult result = Run({"--json", "--timeout", "20", page.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(Has(result, R"({"level": 1, "text": "next page"})")) << result.output;
    EXPECT_TRUE(Has(result, R"({"kind": "alert", "text": "still here"})")) << result.output;
  }
}

TEST_F(HostilePages, ANetworkPageThatReachesForFilesGetsARecordedRefusal) {
  std::ofstream(m_machine.root() / "secret.js") << "console.log('the user\\'s secret');";
  const std::string file = "file://" + (m_machine.root() / "secret.js").string();
  LocalHttpServer server;
  server.ServeText("/steals.html", "text/html",
                   "<html><body><iframe src=\"" + file + "\"></iframe><script src=\"" + file + "\"></script></body></html>");
  const ChildResult result = Run({"--json", "--timeout", "20", server.Url("/steals.html")});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_FALSE(Has(result, "the user's secret")) << result.output;
  const std::string refusal = "Error: Not allowed to load local resource: " + file;
  const auto first = result.output.find(refusal);
  ASSERT_NE(first, std::string::npos) << result.output;
  EXPECT_NE(result.output.find(refusal, first + 1), std::string::npos) << "the frame's and the script's" << result.output;
}

}  // namespace
