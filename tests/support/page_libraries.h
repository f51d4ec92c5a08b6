// The web libraries that `make deps` fetches from the npm registry (tools/fetch-page-libraries.sh)
// into a cache folder outside the tree, and the report that `ombrix run --json` gives of a page
// that loads them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::test {

// The cache's node_modules folder, or nothing when the libraries have not been fetched.
std::optional<std::filesystem::path> PageLibraryFolder();

// The console texts and the error messages of a JSON report, in order.
struct RunReport {
  std::vector<std::string> console;
  std::vector<std::string> errors;
};
RunReport ParseRunReport(const std::string& json);

}  // namespace ombrix::test
