// The product version that the host's executable reports, chosen by the emulation settings:
// the version resource the add-on reads, the add-on's own version tests, and the browser's
// prompt that the add-on recognises by the library of that browser generation.
#include <gtest/gtest.h>

#include <fstream>

#include "host/browser/browser_modules.h"
#include "addon/module/module_helpers.h"
#include "platform/base/module.h"
#include "platform/base/resource.h"
#include "platform/base/version_info.h"
#include "addon/settings/browser_version.h"
#include "tests/host/browser/browser_test_support.h"
#include "tests/support/forked_child.h"

namespace {

using ombrix::host::BrowserVersion;
using ombrix::host::EmulationSettings;

std::optional<VS_FIXEDFILEINFO> ExecutableFixedVersion() {
  WCHAR path[MAX_PATH];
  if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) return std::nullopt;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  std::vector<BYTE> block(size);
  LPVOID fixed = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data()) ||
      !VerQueryValueW(block.data(), u"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  return *static_cast<const VS_FIXEDFILEINFO*>(fixed);
}

bool HoldsPromptString(const char16_t* module) {
  HMODULE library = LoadLibraryW(module);
  if (library == nullptr) return false;
  WCHAR text[256];
  const bool holds = LoadStringW(library, ombrix::host::kScriptErrorPromptString, text, 256) > 0 &&
                     std::u16string(text) == ombrix::host::kScriptErrorPromptText;
  FreeLibrary(library);
  return holds;
}

TEST(BrowserVersion, ParsesMajorAndOptionalMinor) {
  const struct {
    const char* text;
    std::optional<BrowserVersion> version;
  } cases[] = {
      {"8", BrowserVersion{8, 0}},   {"6.0", BrowserVersion{6, 0}}, {"11.3", BrowserVersion{11, 3}},
      {"", std::nullopt},            {"7.", std::nullopt},          {".5", std::nullopt},
      {"seven", std::nullopt},       {"7.0.1", std::nullopt},       {"-6", std::nullopt},
      {"65536", std::nullopt},       {"8 ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ombrix::host::ParseBrowserVersion(c.text), c.version) << c.text;
}

TEST(BrowserVersion, TheDefaultIsAVersionFromSevenOn) {
  EXPECT_GE(EmulationSettings{}.browserVersion.major, 7);
}

// Switches the emulated version and, afterwards, gives the process back the one it had, which
// the pages of later tests report in their user agent.
class EmulatedBrowserVersion : public ::testing::Test {
 protected:
  void TearDown() override { ombrix::host::RegisterBrowserModules(m_before); }

 private:
  EmulationSettings m_before = ombrix::host::CurrentEmulation();
};

TEST_F(EmulatedBrowserVersion, TheExecutableReportsTheChosenVersion) {
  for (const BrowserVersion version : {BrowserVersion{6, 0}, BrowserVersion{7, 1}, BrowserVersion{11, 0}}) {
    ombrix::host::RegisterBrowserModules({false, version});
    const auto fixed = ExecutableFixedVersion();
    ASSERT_TRUE(fixed) << version.major;
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), version.major);
    EXPECT_EQ(LOWORD(fixed->dwProductVersionMS), version.minor);
    EXPECT_EQ(fixed->dwFileType, VFT_APP);
    EXPECT_EQ(ombrix::host::CurrentEmulation().browserVersion, version);
  }
}

TEST_F(EmulatedBrowserVersion, ThePromptTextLivesInTheLibraryOfThatGeneration) {
  const struct {
    WORD major;
    bool inShdoclc;
    bool inIeframe;
  } cases[] = {{5, true, false}, {6, true, false}, {7, false, true}, {8, false, true}, {11, false, true}};
  for (const auto& c : cases) {
    ombrix::host::RegisterBrowserModules({false, {c.major, 0}});
    EXPECT_EQ(HoldsPromptString(u"shdoclc.dll"), c.inShdoclc) << c.major;
    EXPECT_EQ(HoldsPromptString(u"ieframe.dll.mui"), c.inIeframe) << c.major;
    EXPECT_EQ(HoldsPromptString(u"ieframe.dll"), c.inIeframe) << c.major;
  }
}

// The add-on remembers its answers for the life of the process, so each version is asked in
// a process of its own.
TEST(BrowserVersion, TheAddonsVersionTestsFollowTheSwitch) {
  const struct {
    WORD major;
    bool version7OrLater;
    bool version8OrLater;
  } cases[] = {{6, false, false}, {7, true, false}, {8, true, true}, {11, true, true}};
  for (const auto& c : cases) {
    const pid_t child = ombrix::test::StartChild([&] {
      ombrix::host::RegisterBrowserModules({false, {c.major, 0}});
      return (IsBrowserVersion7OrLater() ? 1 : 0) | (IsBrowserVersion8OrLater() ? 2 : 0);
    });
    EXPECT_EQ(ombrix::test::WaitForChild(child), (c.version7OrLater ? 1 : 0) | (c.version8OrLater ? 2 : 0))
        << c.major;
  }
}

// End to end: a page error while the add-on's debugger is attached makes the browser ask;
// the add-on answers only a prompt whose text it finds in the library of the browser's
// generation, so a run whose page settles shows that it looked in the right one.
TEST(BrowserVersion, TheAddonAnswersThePromptOfEachGeneration) {
  ombrix::test::IsolatedMachine machine;
  const auto page = machine.root() / "error.html";
  std::ofstream(page) << "<html><body><script>var before = 1;\nundefinedFunction();\n</script></body></html>";
  for (const char* version : {"6", "8.0"}) {
    const auto result = ombrix::test::RunOmbrix(machine, page, {"--browser-version", version});
    ASSERT_EQ(result.exitCode, 0) << version << "\n" << result.err;
    EXPECT_NE(result.out.find(R"("settled": true)"), std::string::npos) << version << "\n" << result.out;
    EXPECT_NE(result.out.find("undefinedFunction"), std::string::npos) << version << "\n" << result.out;
  }
}

TEST(BrowserVersion, TheRunRefusesAVersionThatIsNoNumber) {
  ombrix::test::IsolatedMachine machine;
  const auto result = ombrix::test::RunProgram(std::filesystem::path(OMBRIX_BINARY_DIR) / "bin/ombrix",
                                               {"run", "--browser-version", "new", "page.html"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("--browser-version"), std::string::npos) << result.err;
}

}  // namespace
