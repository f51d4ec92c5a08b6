/*
 * Checks that a version block set at run time replaces the running executable's own version
 * resource, for that file alone and only until it is cleared. The tests encode a block with a
 * chosen product version, set it, and read it back through the ordinary version functions. The set
 * block is state of the whole process, so the fixture clears it after each test.
 */
#include "platform/base/executable_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/base/module.h"
#include "platform/base/text_conversion.h"
#include "platform/base/version_block.h"
#include "platform/base/version_info.h"

namespace {

namespace fs = std::filesystem;

// The high word is the major version and the low word the minor: 0x00090003 stands for 9.3.
std::vector<BYTE> BlockWithProductVersion(DWORD versionMS) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwProductVersionMS = versionMS;
  fixed.dwFileType = VFT_APP;
  ombrix::resources::VersionNode root;
  root.key = u"VS_VERSION_INFO";
  root.value.resize(sizeof fixed);
  // The node holds its value as raw bytes, so the structure is copied in; valueLength has to give
  // the same size.
  std::memcpy(root.value.data(), &fixed, sizeof fixed);
  root.valueLength = sizeof fixed;
  return ombrix::resources::EncodeVersionNode(root);
}

// The most significant product-version pair that the file reports, as the add-on reads it.
std::optional<DWORD> ProductVersionOf(const std::u16string& file) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  // A size of zero means that the file has no readable version information.
  if (size == 0) return std::nullopt;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return std::nullopt;
  LPVOID fixed = nullptr;
  UINT length = 0;
  // The path "\\" asks for the root's fixed information. The pointer handed back points into
  // block, so the field is read before block goes away.
  if (!VerQueryValueW(block.data(), u"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) return std::nullopt;
  return static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwProductVersionMS;
}

std::u16string ExecutableName() {
  WCHAR path[MAX_PATH];
  // A null module means the running executable; the returned length leaves out the terminating
  // NUL.
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::u16string(path, length);
}

class ExecutableVersion : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so a set block cannot reach the next test.
  void TearDown() override { ombrix::ClearExecutableVersionInfo(); }
};

TEST_F(ExecutableVersion, TheSetBlockAnswersForEveryNameOfTheExecutable) {
  const fs::path executable = ombrix::WideToUtf8(ExecutableName());
  // Puts a "." before the file name, as in /dir/./program: another string for the same file.
  const std::u16string otherSpelling = ombrix::Utf8ToWide((executable.parent_path() / "." / executable.filename()).string());
  // The second round sets its block over the first without clearing, so replacement is checked
  // too.
  for (const DWORD version : {0x00090003u, 0x00060000u}) {
    ombrix::SetExecutableVersionInfo(BlockWithProductVersion(version));
    for (const std::u16string& name : {ExecutableName(), otherSpelling, std::u16string(u"/proc/self/exe")}) {
      EXPECT_EQ(ProductVersionOf(name), version) << ombrix::WideToUtf8(name);
    }
  }
}

TEST_F(ExecutableVersion, OtherFilesKeepTheirOwn) {
  const std::u16string library =
      ombrix::Utf8ToWide((fs::path(OMBRIX_BINARY_DIR) / "lib" / "libombrix_test_versioned.so").string());
  const auto own = ProductVersionOf(library);
  // Without a version here, the comparison below could pass with two empty results.
  ASSERT_TRUE(own);
  ombrix::SetExecutableVersionInfo(BlockWithProductVersion(0x00090000));
  EXPECT_EQ(ProductVersionOf(library), own);
  EXPECT_EQ(ProductVersionOf(u"d:\\nowhere.exe"), std::nullopt);
}

TEST_F(ExecutableVersion, ClearingGivesBackTheFilesOwnResource) {
  const auto own = ProductVersionOf(ExecutableName());
  // The value must differ from the 8.0 set below, or the test could not tell the two sources
  // apart.
  ASSERT_EQ(own, 0x00070002u) << "the test program's own resource script says 7.2";
  ombrix::SetExecutableVersionInfo(BlockWithProductVersion(0x00080000));
  ASSERT_EQ(ProductVersionOf(ExecutableName()), 0x00080000u);
  ombrix::ClearExecutableVersionInfo();
  EXPECT_EQ(ProductVersionOf(ExecutableName()), own);
}

}  // namespace
