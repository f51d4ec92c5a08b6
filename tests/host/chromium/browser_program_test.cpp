// The browser's program behind a launcher script, found where Debian puts it, and only there.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "host/chromium/browser_program.h"
#include "tests/support/temp_directory.h"

namespace ombrix::host::chromium {
namespace {

using test::TempDirectory;

enum class Kind { Script, Elf, ElfNotExecutable, Missing };

void Make(const std::filesystem::path& file, Kind kind) {
  if (kind == Kind::Missing) return;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << (kind == Kind::Script ? std::string("#!/bin/sh\nexec true\n")
                                                                  : std::string("\x7f" "ELF\x02\x01\x01", 7));
  chmod(file.c_str(), kind == Kind::ElfNotExecutable ? 0644 : 0755);
}

struct Case {
  std::string name;
  Kind executable;  // bin/chromium
  Kind program;     // lib/chromium/chromium
  bool behind;      // the program behind the executable is chosen
};

TEST(BrowserProgram, IsTheProgramBehindALauncherScriptWhereDebianPutsIt) {
  const std::vector<Case> cases = {
      {"a launcher with its program", Kind::Script, Kind::Elf, true},
      {"a launcher without one", Kind::Script, Kind::Missing, false},
      {"a launcher whose program is a script itself", Kind::Script, Kind::Script, false},
      {"a launcher whose program cannot be run", Kind::Script, Kind::ElfNotExecutable, false},
      {"a program named directly", Kind::Elf, Kind::Elf, false},
  };
  for (const Case& c : cases) {
    TempDirectory root;
    const auto executable = root / "bin" / "chromium";
    const auto program = root / "lib" / "chromium" / "chromium";
    Make(executable, c.executable);
    Make(program, c.program);
    EXPECT_EQ(BrowserProgram(executable), c.behind ? program : executable) << c.name;
  }
}

}  // namespace
}  // namespace ombrix::host::chromium
