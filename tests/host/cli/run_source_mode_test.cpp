// `ombrix run --panel source` on a page served over HTTP: two frames, a BASE element, a script
// that may not be stored, and faults in external and inline scripts. Choosing each error with
// --select-error reports the line the panel marks, which must be the line holding the fault.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

using nlohmann::json;

constexpr char kFaultMark[] = "// FAULT";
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
  const ChildResult result = Run({"--select-error", std::to_string(number)});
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
}

INSTANTIATE_TEST_SUITE_P(EachError, RunSourceMode, testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace ombrix::test
