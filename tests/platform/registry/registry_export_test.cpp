/*
 * Checks the text form of registry exports at three levels: single values, key paths and whole
 * keys. The value cases feed a name, a type and raw bytes to FormatExportValue and compare the
 * resulting line, so they need no registry. The path test splits written paths into a hive and a
 * subkey and joins one back together. The last test fills an isolated registry through the API and
 * compares the exported text character for character, blank lines included.
 */
#include <gtest/gtest.h>

#include "platform/base/winerror.h"
#include "platform/registry/registry_export.h"
#include "platform/registry/registry_key_path.h"
#include "tests/platform/registry/registry_test_helpers.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

using registry::FormatExportValue;

// One value and the line expected for it. The what member becomes the test's name suffix, so it
// must be unique within the suite and hold only letters, digits and underscores.
struct ExportCase {
  const char* what;
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
  std::string line;
};

class RegistryExportValue : public ::testing::TestWithParam<ExportCase> {};

TEST_P(RegistryExportValue, IsWrittenInTheEditorsForm) {
  const ExportCase& c = GetParam();
  EXPECT_EQ(FormatExportValue(c.name, c.type, c.data), c.line);
}

// Yields 0, 1, 2 and so on; Counting(30) ends at 0x1d, which is enough bytes to force a line break
// in the output.
std::vector<BYTE> Counting(int count) {
  std::vector<BYTE> bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<BYTE>(i));
  return bytes;
}

// Text is quoted only for a REG_SZ that ends in one terminator and has no NUL inside; otherwise
// its raw bytes appear as hex(1). A DWORD needs exactly four bytes, read little-endian, so EF BE
// AD DE gives deadbeef, while two bytes fall back to hex(4). REG_BINARY is plain hex without a
// type number. In the wrapped case 22 bytes fit behind the name, then a backslash ends the line
// and the other 8 follow after two spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryExportValue,
    ::testing::Values(
        ExportCase{"Default", u"", REG_SZ, StringBytes(u"Ombrix"), "@=\"Ombrix\""},
        ExportCase{"Escapes", u"a\"b\\c", REG_SZ, StringBytes(u"C:\\x \"y\""), R"("a\"b\\c"="C:\\x \"y\"")"},
        ExportCase{"Utf8", u"n", REG_SZ, StringBytes(u"Grüße"), "\"n\"=\"Grüße\""},
        ExportCase{"EmptyString", u"e", REG_SZ, StringBytes(u""), "\"e\"=\"\""},
        ExportCase{"Unterminated", u"u", REG_SZ, {'a', 0}, "\"u\"=hex(1):61,00"},
        ExportCase{"EmbeddedNul", u"z", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}, "\"z\"=hex(1):61,00,00,00,62,00,00,00"},
        ExportCase{"Dword", u"NoExplorer", REG_DWORD, {1, 0, 0, 0}, "\"NoExplorer\"=dword:00000001"},
        ExportCase{"DwordHex", u"d", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE}, "\"d\"=dword:deadbeef"},
        ExportCase{"ShortDword", u"d", REG_DWORD, {1, 2}, "\"d\"=hex(4):01,02"},
        ExportCase{"Expand", u"x", REG_EXPAND_SZ, StringBytes(u"1"), "\"x\"=hex(2):31,00,00,00"},
        ExportCase{"Binary", u"b", REG_BINARY, {0x00, 0xAB}, "\"b\"=hex:00,ab"},
        ExportCase{"EmptyBinary", u"b", REG_BINARY, {}, "\"b\"=hex:"},
        ExportCase{"None", u"n", REG_NONE, {}, "\"n\"=hex(0):"},
        ExportCase{"Wrapped", u"long", REG_BINARY, Counting(30),
                   "\"long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
                   "  16,17,18,19,1a,1b,1c,1d"}),
    [](const auto& info) { return std::string(info.param.what); });

// A trailing backslash is dropped, an abbreviated hive is written out in full by FullKeyPath, and
// a hive alone is a valid path. HKEY_USERS is refused, as is a path that does not begin with a
// hive.
TEST(RegistryKeyPath, HivesByNameOrAbbreviationInAnyCase) {
  const auto full = registry::ParseRegistryKeyPath(u"HKEY_CURRENT_USER\\Software\\Brastel\\");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->hive, HKEY_CURRENT_USER);
  EXPECT_EQ(full->subkey, u"Software\\Brastel");
  const auto abbreviated = registry::ParseRegistryKeyPath(u"hklm\\SOFTWARE");
  ASSERT_TRUE(abbreviated);
  EXPECT_EQ(abbreviated->hive, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(registry::FullKeyPath(*abbreviated), u"HKEY_LOCAL_MACHINE\\SOFTWARE");
  const auto hive = registry::ParseRegistryKeyPath(u"HKCR");
  ASSERT_TRUE(hive);
  EXPECT_EQ(hive->subkey, u"");
  EXPECT_FALSE(registry::ParseRegistryKeyPath(u"HKEY_USERS\\x"));
  EXPECT_FALSE(registry::ParseRegistryKeyPath(u"Software\\x"));
}

TEST(RegistryExport, KeysFollowInNameOrderWithTheirValues) {
  IsolatedMachine machine;
  ScopedKey b, a;
  // Key b is made before A, so an export in creation order would fail the comparison below.
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Export\\b", b), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Export\\A\\Inner", a), ERROR_SUCCESS);
  ASSERT_EQ(SetString(b.get(), u"", u"bee"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(a.get(), u"v", u"1", REG_EXPAND_SZ), ERROR_SUCCESS);

  std::string text;
  ASSERT_EQ(registry::ExportKey({HKEY_CURRENT_USER, u"Software\\Export"}, text), ERROR_SUCCESS);
  // A key without values still gets its heading, and a blank line closes each block. The default
  // value is written as @.
  EXPECT_EQ(text,
            "[HKEY_CURRENT_USER\\Software\\Export]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Export\\A]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Export\\A\\Inner]\n\"v\"=hex(2):31,00,00,00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Export\\b]\n@=\"bee\"\n\n");
  EXPECT_EQ(registry::ExportKey({HKEY_CURRENT_USER, u"Software\\Missing"}, text), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace ombrix::test
