/*
 * Checks how settings are stored in and read back from the registry. The fixture gives each test a
 * private machine, and the settings object works below its base path. Raw helpers write and read
 * values past that object, so that its results can be compared with the stored bytes and it can be
 * fed values it would not write itself. Further tests damage the database, let two processes write
 * at once and read the endpoint settings, which fall back to defaults.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"
#include "addon/settings/endpoint_settings.h"
#include "addon/settings/registry_settings.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

constexpr const char16_t* kOptionsKey = u"Software\\Brastel\\Ombrix\\v0\\Options";

// The raw value as the registry holds it, or the query's error.
LONG RawValue(const std::u16string& name, DWORD& type, std::vector<BYTE>& data) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, kOptionsKey, 0, KEY_READ, &key);
  if (result != ERROR_SUCCESS) return result;
  // Goes in as the buffer's capacity and comes back as the number of bytes stored, to which the
  // data is then trimmed.
  DWORD size = 8192;
  data.assign(size, 0);
  result = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
  data.resize(size);
  RegCloseKey(key);
  return result;
}

// Stores exactly the bytes given, with no terminator added and no check that they suit the type,
// so the tests can set up malformed values. A failed assertion leaves only this helper, not the
// test that called it.
void StoreRaw(const std::u16string& name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kOptionsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

void StoreText(const std::u16string& name, const std::u16string& text) {
  // The size is in bytes and counts the terminator: "42" is stored as (2 + 1) * 2 = 6 bytes.
  StoreRaw(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

class RegistrySettings : public ::testing::Test {
 protected:
  // Must stay ahead of the settings, so that they are built when the private machine is already in
  // place.
  IsolatedMachine machine;
  CRegistrySettings settings{kSettingsBasePath};
};

TEST_F(RegistrySettings, WithoutTheBaseKeyReadsMinusOneAndCreatesNothing) {
  EXPECT_EQ(settings.ReadInt(kOptionsSection, kDisableDebuggerValue), -1);
  EXPECT_EQ(settings.ReadString(kOptionsSection, kDisableDebuggerValue), u"");
  HKEY key = nullptr;
  // Not even the top key exists after the two reads, which shows that reading does not create keys
  // on its way.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistrySettings, WriteIntStoresDecimalTextAsExpandableString) {
  settings.WriteInt(1, kOptionsSection, kDisableDebuggerValue);
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_EQ(RawValue(kDisableDebuggerValue, type, data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  // The digit as one UTF-16 unit, low byte first, followed by the two-byte terminator.
  EXPECT_EQ(data, (std::vector<BYTE>{'1', 0, 0, 0}));
  EXPECT_EQ(CRegistrySettings(kSettingsBasePath).ReadInt(kOptionsSection, kDisableDebuggerValue), 1);

  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot be
  // spelled as a plain negated literal.
  settings.WriteInt(-2147483647 - 1, kOptionsSection, u"Lowest");
  EXPECT_EQ(settings.ReadString(kOptionsSection, u"Lowest"), u"-2147483648");
}

struct StoredText {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* what;
  std::u16string text;
  // Text without a leading number gives 0, while empty text gives -1, the same as a missing value.
  // Numbers out of range stop at the limits of int.
  int expected;
};

class RegistrySettingsNumbers : public RegistrySettings, public ::testing::WithParamInterface<StoredText> {};

TEST_P(RegistrySettingsNumbers, ReadIntConvertsTheLeadingInteger) {
  StoreText(u"Number", GetParam().text);
  EXPECT_EQ(settings.ReadInt(kOptionsSection, u"Number"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, RegistrySettingsNumbers,
                         ::testing::Values(StoredText{"Zero", u"0", 0}, StoredText{"One", u"1", 1},
                                           StoredText{"Words", u"yes", 0}, StoredText{"Empty", u"", -1},
                                           StoredText{"LeadingSpace", u" \t42", 42},
                                           StoredText{"TrailingText", u"7 days", 7},
                                           StoredText{"Negative", u"-15", -15}, StoredText{"Plus", u"+3", 3},
                                           StoredText{"SignOnly", u"-", 0},
                                           StoredText{"TooLarge", u"99999999999", INT_MAX},
                                           StoredText{"TooSmall", u"-99999999999", INT_MIN}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(RegistrySettings, ValuesOf1024CharactersOrMoreReadEmpty) {
  // With its terminator this makes 1024 characters, the longest text that can still be read back.
  const std::u16string longest(1023, u'x');
  settings.WriteString(longest, kOptionsSection, u"Fits");
  EXPECT_EQ(settings.ReadString(kOptionsSection, u"Fits"), longest);
  settings.WriteString(std::u16string(1024, u'x'), kOptionsSection, u"TooLong");
  EXPECT_EQ(settings.ReadString(kOptionsSection, u"TooLong"), u"");
  settings.WriteString(std::u16string(5000, u'7'), kOptionsSection, u"Far");
  // An overlong value reads as empty text, and empty text as a number is -1, not a number made
  // from its first digits.
  EXPECT_EQ(settings.ReadInt(kOptionsSection, u"Far"), -1);
}

TEST_F(RegistrySettings, ReadsAreBoundedByTheBytesStored) {
  // Four bytes with no terminator: the reader must stop at the stored size and still give both
  // characters.
  const char16_t unterminated[] = {u'4', u'2'};
  StoreRaw(u"NoTerminator", REG_SZ, unterminated, sizeof unterminated);
  EXPECT_EQ(settings.ReadString(kOptionsSection, u"NoTerminator"), u"42");
  // The text ends at the inner terminator, so the 9 is not seen. The value is stored as binary,
  // which shows that the reader does not insist on a text type.
  const char16_t embedded[] = {u'1', u'\0', u'9'};
  StoreRaw(u"Embedded", REG_BINARY, embedded, sizeof embedded);
  EXPECT_EQ(settings.ReadInt(kOptionsSection, u"Embedded"), 1);
  // Three bytes are one whole character and half of another; the half is dropped and "5" remains.
  const BYTE odd[] = {'5', 0, '6'};
  StoreRaw(u"Odd", REG_SZ, odd, sizeof odd);
  EXPECT_EQ(settings.ReadString(kOptionsSection, u"Odd"), u"5");
  // Fills 1024 characters, 2048 bytes, and leaves no room for a terminator, so it counts as too
  // long and reads empty.
  const std::u16string full(1024, u'x');
  StoreRaw(u"Full", REG_SZ, full.data(), 2048);
  EXPECT_EQ(settings.ReadString(kOptionsSection, u"Full"), u"");
}

TEST_F(RegistrySettings, SectionsAreSubkeysOfTheBasePathAsGiven) {
  CRegistrySettings other(u"Software\\Other");
  other.WriteString(u"v", u"Deep\\Section", u"Name");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Other\\Deep\\Section", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(other.ReadString(u"Deep\\Section", u"Name"), u"v");
  // The same section and name under the other base path stay empty, so the two objects do not
  // share values.
  EXPECT_EQ(settings.ReadString(u"Deep\\Section", u"Name"), u"");
}

TEST_F(RegistrySettings, ADamagedDatabaseReadsNothingAndTakesNoWrite) {
  // Replaces the whole registry file with bytes that are no database. Reads must then act as if
  // nothing were stored, and the write must leave nothing readable.
  std::ofstream(machine.registry(), std::ios::binary) << std::string(7000, '%');
  EXPECT_EQ(settings.ReadInt(kOptionsSection, kDisableDebuggerValue), -1);
  settings.WriteInt(1, kOptionsSection, kDisableDebuggerValue);
  EXPECT_EQ(settings.ReadString(kOptionsSection, kDisableDebuggerValue), u"");
}

// Each writer overwrites one shared value with whole texts of one letter and checks every
// read; its own values must all survive.
int Writer(char16_t letter) {
  for (int round = 0; round < 100; ++round) {
    CRegistrySettings settings(kSettingsBasePath);
    settings.WriteString(std::u16string(1000, letter), kOptionsSection, u"Shared");
    // Only this process writes its own section. The value names repeat every ten rounds, so round
    // 93 overwrites what round 83 left in V3.
    settings.WriteInt(round, u"Writer" + std::u16string(1, letter), u"V" + std::u16string(1, u'0' + round % 10));
    const std::u16string seen = CRegistrySettings(kSettingsBasePath).ReadString(kOptionsSection, u"Shared");
    // Either letter is acceptable, since the other process may have written last. A wrong length
    // or a mix of letters means that a read caught a half-finished write, and the child reports 1.
    if (seen.size() != 1000 || seen.find_first_not_of(seen.front()) != std::u16string::npos) return 1;
  }
  return 0;
}

TEST_F(RegistrySettings, TwoProcessesWritingAtOnceLoseNothingAndTearNothing) {
  // Gives the shared value a whole text before either child starts.
  settings.WriteString(std::u16string(1000, u'Z'), kOptionsSection, u"Shared");
  const pid_t first = StartChild([] { return Writer(u'A'); });
  const pid_t second = StartChild([] { return Writer(u'B'); });
  EXPECT_EQ(WaitForChild(first), 0);
  EXPECT_EQ(WaitForChild(second), 0);
  // Rounds 90 to 99 write each name for the last time, so V0 must hold 90 and V9 must hold 99. A
  // lower number means that one process overwrote the other's update with older data.
  for (const char16_t* section : {u"WriterA", u"WriterB"}) {
    for (int digit = 0; digit < 10; ++digit)
      EXPECT_EQ(settings.ReadInt(section, u"V" + std::u16string(1, u'0' + digit)), 90 + digit);
  }
}

TEST_F(RegistrySettings, EndpointsHaveExampleDefaultsAndCanBePointedElsewhere) {
  const EndpointSettings defaults = ReadEndpointSettings();
  EXPECT_EQ(defaults.UpdateFileUrl, u"https://ombrix.example/version2.txt");
  EXPECT_EQ(defaults.HomePageUrl, u"https://ombrix.example/");
  EXPECT_EQ(defaults.SuggestionPageUrl, u"https://ombrix.example/suggest");
  EXPECT_EQ(defaults.MakerSiteUrl, u"https://maker.ombrix.example/");
  EXPECT_EQ(defaults.ContactAddress, u"support@ombrix.example");

  settings.WriteString(u"http://127.0.0.1:8080/version2.txt", kEndpointsSection, u"UpdateFileUrl");
  // An empty setting counts as not set, so the home page below is still the default.
  settings.WriteString(u"", kEndpointsSection, u"HomePageUrl");
  const EndpointSettings changed = ReadEndpointSettings();
  EXPECT_EQ(changed.UpdateFileUrl, u"http://127.0.0.1:8080/version2.txt");
  EXPECT_EQ(changed.HomePageUrl, u"https://ombrix.example/");
}

}  // namespace
}  // namespace ombrix::test
