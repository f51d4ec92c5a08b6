// The version text that pages read from consoleNative.currentVersion: the product version of
// the module's file, trimmed; checked on builds of the module with other version resources.
#include <gtest/gtest.h>

#include "addon/console/script_logger.h"
#include "addon/module/com_module.h"
#include "addon/module/module_helpers.h"
#include "platform/base/text_conversion.h"
#include "tests/support/child_process.h"
#include "tests/support/dispatch_call.h"

namespace {

using namespace ombrix::test;

TEST(ModuleVersionText, TrimsTheProductVersionOfEachModuleBuild) {
  const struct {
    const char* library;
    const char16_t* text;
  } cases[] = {
      {"libombrix.so", u"0.4.1"},                // 0.4.1.0
      {"libombrix_version_1_2_0_0.so", u"1.2"},
      {"libombrix_version_2_0_0_0.so", u"2.0"},
      {"libombrix_version_0_0_0_0.so", u".0"},
      {"libombrix_version_1_10_0_0.so", u"1.1"},  // the trim eats the zero of 10
      {"libombrix_version_NONE.so", u""},         // no version resource
  };
  for (const auto& c : cases)
    EXPECT_EQ(VersionTextOfFile(ombrix::Utf8ToWide(BuiltFile("lib/" + std::string(c.library)).string())), c.text)
        << c.library;
}

TEST(ModuleVersionText, PagesReadTheModulesOwnVersion) {
  IDispatch* console = nullptr;
  ASSERT_EQ(ombrix::com::ComObject<CScriptLogger>::CreateInstance(g_comModule, nullptr, IID_IDispatch,
                                                                   reinterpret_cast<void**>(&console)),
            S_OK);
  EXPECT_EQ(GetTextProperty(console, u"currentVersion"), u"0.4.1");
  console->Release();
}

TEST(ModuleVersionText, VersionTextRules) {
  const struct {
    DWORD ms, ls;
    const char16_t* text;
  } cases[] = {
      {0x00000004, 0x00010000, u"0.4.1"}, {0x00010002, 0, u"1.2"}, {0x00020000, 0, u"2.0"},
      {0, 0, u".0"},                      {0x0001000A, 0, u"1.1"}, {0x00070000, 0x00000005, u"7.0.0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionTextFromProductVersion(c.ms, c.ls), c.text);
}

}  // namespace
