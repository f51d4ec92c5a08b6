// `ombrix run --panel source` on a page served over HTTP: two frames, a BASE element, a script
// that may not be stored, and faults in external and inline scripts. Choosing each error with
// --select-error reports the line the panel marks, which must be the line holding the fault.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/local_http_server.h"
#include "tests/support/png_image.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

using nlohmann::json;

constexpr char kFaultMark[] = "// FAULT";
constexpr COLORREF kMarked = RGB(255, 255, 0);
constexpr COLORREF kEmphasis = RGB(255, 0, 0);
const std::filesystem::path kPages = std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/pages";

// The one-based number of the line of a page file that holds the fault mark.
int FaultLineOfFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number)
    if (line.find(kFaultMark) != std::string::npos) return number;
  return 0;
}

// The external file an error node names, below the page folder; empty for an inline script.
std::filesystem::path FileOfNode(const std::string& node) {
  for (const char* file : {"lib/broken.js", "right.js"}) {
    const std::string name = std::filesystem::path(file).filename().string();
    if (node.ends_with("(" + name + ")")) return kPages / "source_mode" / file;
  }
  return {};
}

class RunSourceMode : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    server.ServeFolder("/", kPages);
    server.ServeText("/source_mode/lib/private.js", "text/javascript", "var kept = 'private';", 200,
                     {{"Cache-Control", "no-store"}});
  }
  ChildResult Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"run", "--registry", machine.registry().string(), "--timeout", "20", "--json",
                                         "--panel", "source"});
    arguments.push_back(server.Url("/source_mode/index.html"));
    return RunChild(BuiltFile("bin/ombrix"), arguments);
  }

  IsolatedMachine machine;
  LocalHttpServer server;
};

TEST_P(RunSourceMode, TheChosenErrorIsMarkedOnTheLineHoldingTheFault) {
  const int number = GetParam();
  const auto artefacts = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::filesystem::create_directories(artefacts);
  const auto picture = artefacts / ("source_mode_error_" + std::to_string(number) + ".png");
  const ChildResult result =
      Run({"--select-error", std::to_string(number), "--screenshot", picture.string(), "--size", "1000x700"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const json report = json::parse(result.output);
  const json& panel = report.at("panel");
  EXPECT_EQ(panel.at("mode"), "source");
  const std::string folder = server.Url("/source_mode/");
  const json documents = {"", "broken.js", folder + "index.html", folder + "left.html", folder + "right.html", "right.js"};
  EXPECT_EQ(panel.at("documents"), documents) << "the script that may not be stored is left out";
  const json& tree = panel.at("errorTree");
  ASSERT_EQ(tree.size(), report.at("errors").size());
  ASSERT_GE(tree.size(), static_cast<std::size_t>(number));
  const json& source = panel.at("source");
  ASSERT_TRUE(source.is_object()) << result.output;
  const std::string node = tree.at(static_cast<std::size_t>(number - 1)).at("text");
  EXPECT_NE(source.at("text").get<std::string>().find(kFaultMark), std::string::npos)
      << node << " marks line " << source.at("line") << ": " << source.at("text");
  if (const auto file = FileOfNode(node); !file.empty()) {
    EXPECT_EQ(source.at("line"), FaultLineOfFile(file)) << node;
  }
  const std::string shownLine = "(line " + std::to_string(source.at("line").get<int>()) + ")";
  EXPECT_NE(node.find(shownLine), std::string::npos) << "the tree and the view agree: " << node;

  // The panel is the lower part of the window, the source view its left two thirds.
  const PngImage image(picture);
  ASSERT_EQ(image.width(), 1000);
  const RECT page{0, 0, 1000, 400}, view{0, 450, 660, 700};
  EXPECT_GT(image.LongestRun(view, kMarked), 100) << "the marked line, yellow";
  EXPECT_GT(image.Count(view, kEmphasis), 20) << "its failing part, red";
  EXPECT_EQ(image.Count(page, kMarked), 0);
}

INSTANTIATE_TEST_SUITE_P(EachError, RunSourceMode, testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace ombrix::test
