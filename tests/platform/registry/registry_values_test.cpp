/*
 * Tests values through the API: storing, reading, listing and deleting them, and the rights a
 * handle needs for that. The fixture opens one key with full access, and the tests work on it
 * through that handle or through further handles to the same key. Much of this concerns the size
 * rules: sizes are counted in bytes and include a string's terminator, name lengths are counted in
 * characters without it, and a buffer that is too small gives ERROR_MORE_DATA.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"
#include "tests/platform/registry/registry_test_helpers.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

class RegistryValues : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on an open
  // key.
  void SetUp() override { ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Values", key), ERROR_SUCCESS); }

  // Asks for the size first and then for the data, as a caller of the API would. It uses EXPECT
  // because ASSERT can only be used in functions that return void. The type is filled in by both
  // calls.
  std::vector<BYTE> Query(const char16_t* name, DWORD& type) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    std::vector<BYTE> data(size);
    EXPECT_EQ(RegQueryValueExW(key.get(), name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    data.resize(size);
    return data;
  }

  // Declared before the key, so it is destroyed after it: the handle is closed while the machine
  // still exists.
  IsolatedMachine machine;
  ScopedKey key;
};

// The name must have at least three characters, since the failure message below prints its first
// three.
struct TypedValue {
  const char16_t* name;
  DWORD type;
  std::vector<BYTE> data;
};

TEST_F(RegistryValues, EveryTypeKeepsItsTypeAndExactBytes) {
  // The last two entries are strings without a terminator, one of them with an odd number of
  // bytes. They must come back exactly so, with nothing added, cut off or rounded.
  const std::vector<TypedValue> values = {
      {u"text", REG_SZ, StringBytes(u"héllo")},
      {u"expand", REG_EXPAND_SZ, StringBytes(u"%TEMP%\\x")},
      {u"number", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {u"blob", REG_BINARY, {0x00, 0xFF, 0x00, 0x10}},
      {u"list", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {u"nothing", REG_NONE, {}},
      {u"unterminated", REG_SZ, {'a', 0, 'b', 0}},
      {u"odd", REG_SZ, {'a', 0, 'b'}},
  };
  // Everything is written before the first value is read, so a value that disturbs another one
  // would be noticed.
  for (const TypedValue& value : values) {
    ASSERT_EQ(RegSetValueExW(key.get(), value.name, 0, value.type, value.data.data(),
                             static_cast<DWORD>(value.data.size())),
              ERROR_SUCCESS);
  }
  for (const TypedValue& value : values) {
    // 99 is not among the types above, so the call has to set it.
    DWORD type = 99;
    EXPECT_EQ(Query(value.name, type), value.data) << std::string(value.name, value.name + 3);
    EXPECT_EQ(type, value.type);
  }
}

TEST_F(RegistryValues, ShortBufferAnswersMoreDataWithTheNeededSize) {
  ASSERT_EQ(SetString(key.get(), u"long", u"0123456789"), ERROR_SUCCESS);
  BYTE buffer[8];
  std::memset(buffer, 0xEE, sizeof buffer);
  DWORD size = sizeof buffer;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(key.get(), u"long", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  // Ten characters and the terminator, (10 + 1) * 2 = 22 bytes. The size and the type are reported
  // even though the buffer of 8 was too small.
  EXPECT_EQ(size, 22u);
  EXPECT_EQ(type, REG_SZ);

  size = 0;
  // Without a buffer the same question is a success and not an error, even with a size of 0 going
  // in.
  EXPECT_EQ(RegQueryValueExW(key.get(), u"long", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 22u);
  std::vector<BYTE> exact(size);
  EXPECT_EQ(RegQueryValueExW(key.get(), u"long", nullptr, nullptr, exact.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(exact, StringBytes(u"0123456789"));

  // A buffer without a size is refused, since the call could not know how much fits. With neither
  // of them the call only tells whether the value exists.
  EXPECT_EQ(RegQueryValueExW(key.get(), u"long", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key.get(), u"long", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
}

TEST_F(RegistryValues, MissingValueIsNotFound) {
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key.get(), u"absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(key.get(), u"absent"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, NullAndEmptyNamesAreTheDefaultValue) {
  // The size is (5 + 1) * 2 = 12 bytes. The temporary vector lives until the end of the full
  // expression, so its data stays valid during the call.
  ASSERT_EQ(RegSetValueExW(key.get(), nullptr, 0, REG_SZ, StringBytes(u"first").data(), 12), ERROR_SUCCESS);
  std::u16string text;
  ASSERT_EQ(QueryString(key.get(), u"", text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"first");
  ASSERT_EQ(SetString(key.get(), u"", u"second"), ERROR_SUCCESS);
  DWORD type = 0;
  // Written under the empty name and read under the null one, which shows that both reach the same
  // value.
  EXPECT_EQ(Query(nullptr, type), StringBytes(u"second"));
  EXPECT_EQ(RegDeleteValueW(key.get(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(key.get(), u"", text), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, OverwriteReplacesTypeAndDataButKeepsNameAndPlace) {
  ASSERT_EQ(SetString(key.get(), u"First", u"a"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key.get(), u"Second", u"b"), ERROR_SUCCESS);
  const DWORD one = 1;
  // The name differs in case only, so this replaces the first value and does not add a third.
  // Index 2 below is therefore past the end.
  ASSERT_EQ(RegSetValueExW(key.get(), u"FIRST", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_SUCCESS);

  WCHAR name[16];
  DWORD chars = 16, type = 0, data = 0, size = 4;
  ASSERT_EQ(RegEnumValueW(key.get(), 0, name, &chars, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size),
            ERROR_SUCCESS);
  // The spelling of the first write stays, and so does the place before Second.
  EXPECT_EQ(std::u16string(name, chars), u"First");
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(data, 1u);
  // The previous call left the name's length in here, so the buffer's size has to be put back each
  // time.
  chars = 16;
  ASSERT_EQ(RegEnumValueW(key.get(), 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, chars), u"Second");
  chars = 16;
  EXPECT_EQ(RegEnumValueW(key.get(), 2, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryValues, EnumerationReportsShortNameAndDataBuffers) {
  ASSERT_EQ(SetString(key.get(), u"LongerName", u"some text"), ERROR_SUCCESS);
  WCHAR name[4];
  DWORD chars = 4;
  // LongerName needs 11 characters with its terminator and only 4 are offered.
  EXPECT_EQ(RegEnumValueW(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  WCHAR wide[16];
  chars = 16;
  BYTE data[4];
  DWORD size = sizeof data;
  // The name fits this time, so the error comes from the data buffer. The size needed is (9 + 1) *
  // 2 = 20 bytes.
  EXPECT_EQ(RegEnumValueW(key.get(), 0, wide, &chars, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 20u);
}

TEST_F(RegistryValues, QueryInfoGivesCountsAndLargestSizes) {
  ASSERT_EQ(SetString(key.get(), u"a", u"12345"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key.get(), u"longest", u"1"), ERROR_SUCCESS);
  ScopedKey child;
  ASSERT_EQ(CreateKey(key.get(), u"sub", child), ERROR_SUCCESS);
  // The class length and buffer start out filled, so that the checks at the end prove that the
  // call cleared them.
  DWORD subkeys = 0, values = 0, longestName = 0, largest = 0, classChars = 7;
  WCHAR className[8] = u"garbage";
  ASSERT_EQ(RegQueryInfoKeyW(key.get(), className, &classChars, nullptr, &subkeys, nullptr, nullptr, &values,
                             &longestName, &largest, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 1u);
  EXPECT_EQ(values, 2u);
  // Names count characters without the terminator, which gives 7 for longest. Data counts bytes
  // with it: 12345 takes (5 + 1) * 2 = 12. The two maxima come from different values.
  EXPECT_EQ(longestName, 7u);
  EXPECT_EQ(largest, 12u);
  EXPECT_EQ(classChars, 0u);
  EXPECT_EQ(className[0], u'\0');
}

TEST_F(RegistryValues, HandleRightsAreEnforced) {
  ASSERT_EQ(SetString(key.get(), u"v", u"x"), ERROR_SUCCESS);
  ScopedKey readOnly;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Values", 0, KEY_READ, readOnly.put()), ERROR_SUCCESS);
  // The rights are fixed when a handle is opened: this one is refused writes, although the
  // fixture's handle to the same key may write.
  EXPECT_EQ(SetString(readOnly.get(), u"v", u"changed"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(readOnly.get(), u"v"), ERROR_ACCESS_DENIED);
  std::u16string text;
  EXPECT_EQ(QueryString(readOnly.get(), u"v", text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"x");

  ScopedKey writeOnly;
  // The right to set values does not include reading them.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Values", 0, KEY_SET_VALUE, writeOnly.put()), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(writeOnly.get(), u"v", text), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetString(writeOnly.get(), u"v", u"y"), ERROR_SUCCESS);

  constexpr REGSAM kGenericRead = 0x80000000;
  ScopedKey generic;
  // The generic read bit has to work like the specific read rights, and the 64-bit view flag must
  // not get in the way.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Values", 0, kGenericRead | KEY_WOW64_64KEY, generic.put()),
            ERROR_SUCCESS);
  EXPECT_EQ(QueryString(generic.get(), u"v", text), ERROR_SUCCESS);
  // Also confirms that the change made through the write-only handle arrived.
  EXPECT_EQ(text, u"y");
}

TEST_F(RegistryValues, ValueNamesCompareWithoutCase) {
  ASSERT_EQ(SetString(key.get(), u"DisableDebugger", u"1"), ERROR_SUCCESS);
  std::u16string text;
  EXPECT_EQ(QueryString(key.get(), u"DISABLEDEBUGGER", text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"1");
  // Deletion follows the same rule as reading: another spelling still finds the value.
  EXPECT_EQ(RegDeleteValueW(key.get(), u"disabledebugger"), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(key.get(), u"DisableDebugger", text), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, NullDataWithASizeIsRefused) {
  // A null pointer with 4 bytes promised is an error, but with a size of 0 it stores an empty
  // value that can be found again.
  EXPECT_EQ(RegSetValueExW(key.get(), u"bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExW(key.get(), u"empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_TRUE(Query(u"empty", type).empty());
}

}  // namespace
}  // namespace ombrix::test
