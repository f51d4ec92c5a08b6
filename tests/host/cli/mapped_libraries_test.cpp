// What a command's process maps: the desktop's SDL (and the sound and display libraries it
// brings) only once a desktop window opens, never for the commands that show none; libcurl
// (and the security libraries it brings) only for a transfer, never for a page on the disk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

// The loader's record of the files one run of the program opened (LD_DEBUG=files).
std::string LoadedFiles(const std::vector<std::string>& arguments) {
  TempDirectory records;
  {
    ScopedEnvironment debug("LD_DEBUG", "files");
    ScopedEnvironment output("LD_DEBUG_OUTPUT", (records / "loader").string());
    RunChild(BuiltFile("bin/ombrix"), arguments);
  }
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(records.path())) {
    std::ifstream in(entry.path());
    all += std::string(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}

TEST(MappedLibraries, CommandsWithoutADesktopWindowOrATransferLeaveSdlAndLibcurlUnmapped) {
  IsolatedMachine machine;
  TempDirectory pages;
  const auto page = pages / "log.html";
  std::ofstream(page) << "<html><body><script>console.log('hello');</script></body></html>";
  const std::vector<std::vector<std::string>> commands = {
      {"version"},
      {"reg", "export", "--registry", machine.registry().string(), "HKCU\\Software"},
      {"run", "--json", "--registry", machine.registry().string(), page.string()},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    const std::string files = LoadedFiles(command);
    EXPECT_NE(files.find("libombrix_commands.so"), std::string::npos) << "the record holds the command's own module";
    EXPECT_EQ(files.find("libSDL2"), std::string::npos);
    EXPECT_EQ(files.find("libcurl"), std::string::npos);
  }
}

}  // namespace
