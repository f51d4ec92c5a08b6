// The headless run with the panel open: expressions typed into its input line, the panel's
// transcript in the report, and a screenshot of the window with the docked console.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "addon/module/module_helpers.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/image_loading.h"
#include "platform/gdi/objects.h"
#include "tests/support/child_process.h"
#include "tests/support/png_image.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

// These are the exact colours the screenshot is searched for. Five belong to the console panel,
// and the notifier's yellow is looked for only to prove it absent from the page area.
constexpr COLORREF kSeparatorGrey = RGB(221, 221, 221);
constexpr COLORREF kInGreen = RGB(0, 204, 51);
constexpr COLORREF kOutRed = RGB(255, 0, 0);
constexpr COLORREF kConsoleBlue = RGB(0, 0, 255);
constexpr COLORREF kEchoGrey = RGB(153, 153, 153);
constexpr COLORREF kNotifierYellow = RGB(255, 255, 225);

// googletest builds a new fixture for each test, so every test has its own folder and registry
// file and no page or option carries over to the next.
class PanelRun : public testing::Test {
 protected:
  // A second call in the same test overwrites the first page, because the file name is fixed.
  std::filesystem::path Page(const std::string& html) {
    const auto path = m_machine.root() / "page.html";
    // The stream is a temporary that closes at the end of the statement, so the whole page is on
    // the disk before the child process opens it.
    std::ofstream(path) << html;
    return path;
  }
  ChildResult Run(std::vector<std::string> arguments) {
    // The fixed words go in front, so a test passes only its own options, with the page last.
    arguments.insert(arguments.begin(), {"run", "--registry", m_machine.registry().string(), "--timeout", "20"});
    return RunChild(BuiltFile("bin/ombrix"), arguments);
  }
  // Only the path is built here; the file appears when the program writes it.
  std::filesystem::path Artefact(const std::string& name) const { return m_machine.root() / name; }

  IsolatedMachine m_machine;
};

TEST_F(PanelRun, TypedExpressionsComeBackAsPairsNumberedApartFromTheConsole) {
  const auto page = Page("<html><body><script>console.log('one'); console.warn('two');</script></body></html>");
  const ChildResult result =
      Run({"--panel", "console", "--eval", "1+1", "--eval", "console.info('three'); 'x'+'y'", "--json", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(R"("evaluations": [{"expression": "1+1", "status": 0, "result": "2"}, )"
                               R"({"expression": "console.info('three'); 'x'+'y'", "status": 0, "result": "xy"}])"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(R"("panel": {"mode": "console", "console": ")"), std::string::npos) << result.output;
  // In this raw string each \n is a backslash and an n, as the JSON report escapes a line break.
  // Console entries and typed expressions count separately: the page logs two entries, so the one
  // from the second expression is Console [3] while that expression is In [2]. The entry also
  // stands before In [2], because it is logged while the expression still runs.
  const std::string transcript =
      R"(Console [1]=     \none\n\nConsole [2]=     \ntwo\n\nIn [1]=\n    1+1\nOut[1]=\n    2\n\n)"
      R"(Console [3]=     \nthree\n\nIn [2]=\n    console.info('three'); 'x'+'y'\nOut[2]=\n    xy\n")";
  EXPECT_NE(result.output.find(transcript), std::string::npos) << result.output;
}

TEST_F(PanelRun, TheModeIsTheOneAskedForAndTheTextReportShowsTheTranscript) {
  // The four backslashes reach the page as two, which JavaScript reads as one. The JSON report
  // escapes that one to two again, while the text report shows it single, hence the different
  // spellings in the two cases.
  const auto page = Page("<html><body><script>console.log('{braces} and \\\\ backslash');</script></body></html>");
  struct Case {
    const char* mode;
    bool json;
    const char* expected;
  };
  const Case cases[] = {
      {"source", true, R"("panel": {"mode": "source", "console": "\n\nConsole [1]=     \n{braces} and \\ backslash\n")"},
      {"console", false, "Panel (console mode):\n\n\nConsole [1]=     \n{braces} and \\ backslash\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--panel", c.mode, page.string()};
    // The option goes before --panel so that the page stays the last argument.
    if (c.json) arguments.insert(arguments.begin(), "--json");
    const ChildResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find(c.expected), std::string::npos) << c.mode << "\n" << result.output;
  }
}

TEST_F(PanelRun, WithoutThePanelTheReportSaysSo) {
  const ChildResult result = Run({"--json", Page("<html><body></body></html>").string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The closing brace in the pattern pins the panel as the last member of its JSON object.
  EXPECT_NE(result.output.find(R"("panel": null})"), std::string::npos) << result.output;
}

TEST_F(PanelRun, BadPanelAndSizeOptionsAreRefused) {
  const std::string page = Page("<html></html>").string();
  // In order: a mode that does not exist, a size with no screenshot to apply it to, a size without
  // a height, and a width of zero. Each has to end with status 2.
  const std::vector<std::vector<std::string>> refused = {
      {"--panel", "tree", page},
      {"--size", "800x600", page},
      {"--screenshot", Artefact("x.png").string(), "--size", "800", page},
      {"--screenshot", Artefact("x.png").string(), "--size", "0x600", page},
  };
  for (const auto& arguments : refused) EXPECT_EQ(Run(arguments).exitCode, 2) << arguments[1];
}

TEST_F(PanelRun, TheScreenshotShowsTheDockedConsoleWithIconsColoursAndSeparators) {
  const auto page = Page(
      "<html><body><script>console.warn('careful'); console.error('broken');</script></body></html>");
  const auto picture = Artefact("panel.png");
  const ChildResult result = Run({"--panel", "console", "--eval", "40+2", "--screenshot", picture.string(), "--size",
                                  "800x520", page.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const PngImage image(picture);
  // The areas below are fixed pixel coordinates, so the test stops here if the picture has another
  // size.
  ASSERT_EQ(image.width(), 800);
  ASSERT_EQ(image.height(), 520);
  // The panel is the lower part of the window; the page keeps the upper part.
  const RECT page_area{0, 0, 800, 200};
  // The rows from 200 to 239 belong to neither area, so the test does not depend on the exact row
  // where the panel begins.
  const RECT panel_area{0, 240, 800, 520};
  // A run of 700 of the 800 pixels is enough, which leaves room for a line that stops short of the
  // edges.
  EXPECT_GE(image.LongestRun(panel_area, kSeparatorGrey), 700) << "separator lines across the view";
  EXPECT_EQ(image.Count(page_area, kSeparatorGrey), 0);
  EXPECT_EQ(image.Count(page_area, kNotifierYellow), 0) << "the notifier's link opened the panel and hid the bar";
  for (const COLORREF colour : {kInGreen, kOutRed, kConsoleBlue, kEchoGrey})
    EXPECT_GT(image.Count(panel_area, colour), 10) << std::hex << colour;
  // The level icons of the entries and the input line's prompt arrow.
  for (const UINT icon : {4013u, 4014u, 4008u}) {
    // The icons come from the add-on module's own resources, so the picture is compared with the
    // images the module carries. The test owns each bitmap and has to delete it.
    HBITMAP bitmap = LoadBitmapW(GetAddonModule(), MAKEINTRESOURCEW(icon));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(image.Contains(panel_area, bitmap)) << "level icon " << icon;
    DeleteObject(bitmap);
  }
}

}  // namespace
