// `ombrix about` end to end: a browser window with the add-on, and what its About dialog
// would show with the debugger switched on and off.
#include <gtest/gtest.h>

#include "addon/module/module_helpers.h"
#include "platform/base/text_conversion.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

// Each case runs the program as a child process and compares its whole output, so a changed word,
// line order or line end fails the test.
TEST(AboutCommand, PrintsTheVersionTheDiagnosticsTheLogAndThePicture) {
  // Taken from the module rather than written out, so a new version number needs no edit here.
  const std::string version = "Ombrix version " + ombrix::WideToUtf8(GetModuleVersionText()) + "\n";
  const struct {
    const char* name;
    std::string disableDebugger;  // empty: not set
    std::string output;
  } cases[] = {
      {"the debugger on", "",
       version +
           "Ombrix BHO loaded : OK\nJS Debugger Thread running : OK\nJS Debugger connected : OK\n"
           "Debug Log File Generated : c:\\ombrix.log\nStatus bitmap : 4024\n"},
      {"the debugger switched off", "1",
       version +
           "Ombrix BHO loaded : OK\nJS Debugger Thread not running : PROBLEM\nJS Debugger not connected : PROBLEM\n"
           "Debug Log File Generated : c:\\ombrix.log\nStatus bitmap : 4025\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that the setting written for one cannot reach the next.
    IsolatedMachine machine;
    // The first case skips this and so shows the default, with no value stored.
    if (!c.disableDebugger.empty()) {
      ASSERT_EQ(RunChild(BuiltFile("bin/ombrix"), {"reg", "set", "HKCU\\Software\\Brastel\\Ombrix\\v0\\Options",
                                                   "DisableDebugger", "REG_EXPAND_SZ", c.disableDebugger})
                    .exitCode,
                0);
    }
    const ChildResult result = RunChild(BuiltFile("bin/ombrix"), {"about", "--registry", machine.registry().string()});
    // Lines that say PROBLEM still go with exit code 0: finding the debugger off is a report, not
    // a failure.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.output);
  }
}

TEST(AboutCommand, RefusesUnknownArguments) {
  // The first list spells out its type because the loop's element type is deduced from it; bare
  // braces have none. The last case gives --registry without the path it takes above.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"about", "--what"},
                                                    {"about", "--browser-version", "x"}, {"about", "--registry"}})
    EXPECT_EQ(RunChild(BuiltFile("bin/ombrix"), arguments).exitCode, 2);
}

}  // namespace
