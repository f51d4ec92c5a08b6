/*
 * Reads version resources from built test modules, from the running executable and from files that
 * have none. VersionBlock asks for the size, reads the data into a buffer of that size and returns
 * an empty one on failure. The tests query the buffer with VerQueryValueW, directly for binary
 * values and through Text for strings. The pointers it yields lead into the buffer, which must
 * therefore outlive them.
 */
#include "platform/base/version_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/base/built_in_module.h"
#include "platform/base/last_error.h"
#include "platform/base/module.h"
#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"

namespace {

namespace fs = std::filesystem;

// ModulePath("versioned") gives lib/libombrix_test_versioned.so below the binary directory, as
// UTF-16 for the W functions.
std::u16string ModulePath(const std::string& variant) {
  return ombrix::Utf8ToWide((fs::path(OMBRIX_BINARY_DIR) / "lib" / ("libombrix_test_" + variant + ".so")).string());
}

std::vector<BYTE> VersionBlock(const std::u16string& file) {
  // Starts at a value other than 0, so the check below proves that the call itself wrote the 0.
  DWORD handle = 99;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  // A size of 0 skips the read and a failed read clears the buffer, so callers have a single
  // failure case to test for: an empty block.
  if (size && !GetFileVersionInfoW(file.c_str(), 0, size, block.data())) block.clear();
  return block;
}

std::u16string Text(const std::vector<BYTE>& block, const char16_t* path) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path, &value, &length)) return u"<none>";
  return std::u16string(static_cast<const WCHAR*>(value), length ? length - 1 : 0);
}

TEST(VersionInfo, FixedPartOfAModuleFileNotLoaded) {
  const auto block = VersionBlock(ModulePath("versioned"));
  ASSERT_FALSE(block.empty());
  // Reading the version must work on the file alone and not leave the module loaded.
  EXPECT_EQ(GetModuleHandleW(u"libombrix_test_versioned.so"), nullptr);
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  // VS_FIXEDFILEINFO is 13 DWORDs, 52 bytes.
  ASSERT_EQ(length, 52u);
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // Each word holds one number, the higher first: 0x0001000A is 1.10, and with 0x00030004 the
  // product version below reads 1.10.3.4.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x0001000Au);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x0001000Au);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwFileOS, VOS_NT_WINDOWS32);
  EXPECT_EQ(fixed->dwFileType, VFT_DLL);
}

TEST(VersionInfo, StringsAndTranslation) {
  const auto block = VersionBlock(ModulePath("versioned"));
  EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904b0\\ProductVersion"), u"1.10.3.4");
  // The same table answers to 040904B0 and 040904b0, so keys are matched without regard to case.
  EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904B0\\companyname"), u"Brastel");
  EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904b0\\Missing"), u"<none>");
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* pair = static_cast<const WORD*>(value);
  // Language first, then code page. 1200 is 0x04B0, so the pair 0x0409 and 0x04B0 spells the table
  // name 040904b0 used above.
  EXPECT_EQ(pair[0], 0x409);
  EXPECT_EQ(pair[1], 1200);
}

TEST(VersionInfo, LoadedModuleAndExecutable) {
  HMODULE module = LoadLibraryW(ModulePath("versioned").c_str());
  ASSERT_NE(module, nullptr);
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(module, path, MAX_PATH);
  EXPECT_EQ(Text(VersionBlock(path), u"\\StringFileInfo\\040904b0\\ProductVersion"), u"1.10.3.4");
  FreeLibrary(module);

  // A null module stands for the running executable.
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const auto block = VersionBlock(path);
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  EXPECT_EQ(HIWORD(static_cast<const VS_FIXEDFILEINFO*>(value)->dwProductVersionMS), 7);
}

TEST(VersionInfo, FilesWithoutVersionFailCleanly) {
  // Each case pairs a file with its expected error: a module without a version resource, two paths
  // where no file exists, and a text file that is no module.
  const struct {
    std::u16string file;
    DWORD error;
  } cases[] = {{ModulePath("accepting"), ERROR_RESOURCE_TYPE_NOT_FOUND},
               {ModulePath("absent"), ERROR_FILE_NOT_FOUND},
               {u"d:\\nowhere.dll", ERROR_FILE_NOT_FOUND},
               {ombrix::Utf8ToWide(OMBRIX_SOURCE_DIR "/CMakeLists.txt"), ERROR_BAD_EXE_FORMAT}};
  for (const auto& c : cases) {
    SetLastError(0);
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(c.file.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), c.error);
    BYTE buffer[64];
    EXPECT_FALSE(GetFileVersionInfoW(c.file.c_str(), 0, sizeof buffer, buffer));
  }
}

TEST(VersionInfo, ShortBufferGetsThePrefix) {
  const auto full = VersionBlock(ModulePath("versioned"));
  // The call is told of 20 bytes but the buffer has 40, so a write just past the limit lands
  // inside the vector and shows up as a changed 0xAA.
  std::vector<BYTE> part(40, 0xAA);
  ASSERT_TRUE(GetFileVersionInfoW(ModulePath("versioned").c_str(), 0, 20, part.data()));
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + 20, full.begin()));
  EXPECT_EQ(part[20], 0xAA);
}

}  // namespace
