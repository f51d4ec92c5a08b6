/*
 * Tests the life of registry keys through the Windows-style API: creating, opening, listing,
 * closing and deleting them. Each test runs on a fresh IsolatedMachine, so it begins with empty
 * hives and can state exactly which keys must exist afterwards. Most tests make keys with the
 * CreateKey helper, act on them by path or by handle, and then look again with KeyExists or
 * SubkeyNames. A recurring theme is that handles belong to one particular key: two handles may
 * share it, and a handle does not pass to a later key of the same name.
 */
#include <gtest/gtest.h>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"
#include "tests/platform/registry/registry_test_helpers.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

// The machine is built anew for each test, so no keys carry over between tests.
class RegistryKeys : public ::testing::Test {
 protected:
  IsolatedMachine machine;
};

// Asks for index 0, 1, 2 and so on until the API reports that there are no more items. Another
// error is recorded as a test failure and ends the loop too, which would otherwise run on without
// end.
std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[256];
  for (DWORD index = 0;; ++index) {
    // Goes in as the buffer's size and comes out as the name's length without terminator, so it
    // has to be set again for each call. After a name of 5 characters it would otherwise offer the
    // next call a buffer of 5.
    DWORD chars = 256;
    const LONG result = RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(result, ERROR_SUCCESS);
    if (result != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  return names;
}

TEST_F(RegistryKeys, CreateReportsWhetherTheKeyIsNewAndCreatesEveryLevel) {
  ScopedKey key;
  DWORD disposition = 0;
  // None of the levels exists yet, so one call has to make all four. The disposition describes the
  // last of them.
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Ombrix\\Deep\\Level", key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Ombrix\\Deep"));

  ScopedKey again;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Ombrix\\Deep\\Level", again, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Opening a key twice gives two handles, each of which has to be closed on its own.
  EXPECT_NE(key.get(), again.get());
}

// The same path is looked up in two other hives; a key made under one of them must not show up
// there.
TEST_F(RegistryKeys, HivesAreSeparate) {
  ScopedKey key;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Only", key), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Only"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Only"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"SOFTWARE\\Only"));
}

TEST_F(RegistryKeys, NamesCompareWithoutCaseAndKeepTheirWrittenCase) {
  ScopedKey key;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\MixedCase\\Ärger", key), ERROR_SUCCESS);
  // The letter Ä against ä shows that case is ignored beyond ASCII as well.
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\mixedcase\\äRGER"));

  DWORD disposition = 0;
  ScopedKey same;
  // Opening a key under another spelling must not rename it: the listings below still show the
  // case used at its creation.
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"software\\MIXEDCASE", same, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(SubkeyNames(same.get()), std::vector<std::u16string>{u"Ärger"});

  ScopedKey software;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE", 0, KEY_READ, software.put()), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(software.get()), std::vector<std::u16string>{u"MixedCase"});
}

TEST_F(RegistryKeys, OpenFindsOnlyExistingKeysAndCreatesNothing) {
  ScopedKey key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Missing\\Below", 0, KEY_READ, key.put()),
            ERROR_FILE_NOT_FOUND);
  // A failed open leaves the handle null, so the ScopedKey has nothing to close.
  EXPECT_EQ(key.get(), nullptr);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software"));
}

TEST_F(RegistryKeys, EmptyOrNullSubkeyOpensTheSameKeyAgain) {
  ScopedKey parent;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Self", parent), ERROR_SUCCESS);
  ASSERT_EQ(SetString(parent.get(), u"here", u"yes"), ERROR_SUCCESS);
  // The cast gives both list elements the same pointer type; a bare nullptr beside a string
  // literal would not compile here.
  for (LPCWSTR subkey : {static_cast<LPCWSTR>(nullptr), u""}) {
    ScopedKey self;
    ASSERT_EQ(RegOpenKeyExW(parent.get(), subkey, 0, KEY_READ, self.put()), ERROR_SUCCESS);
    std::u16string text;
    // Reading the parent's value through the new handle proves that it stands for the same key.
    EXPECT_EQ(QueryString(self.get(), u"here", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"yes");
  }
}

// A leading or doubled backslash leaves an empty level in the path. Create calls that an invalid
// parameter, whereas open merely reports that no such key is found.
TEST_F(RegistryKeys, MalformedPathsAreRefused) {
  for (const char16_t* path : {u"\\Software", u"Software\\\\Twice"}) {
    ScopedKey key;
    EXPECT_EQ(CreateKey(HKEY_CURRENT_USER, path, key), ERROR_INVALID_PARAMETER) << std::string(path, path + 1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, key.put()), ERROR_FILE_NOT_FOUND);
  }
  // Checked before the next create adds Software: the path with the doubled backslash must not
  // have left its valid first level behind.
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::u16string>{});
  ScopedKey trailing;
  // A single backslash at the end is tolerated and is not part of the name.
  EXPECT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Trailing\\", trailing), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Trailing"));
}

TEST_F(RegistryKeys, ClosedAndForeignHandlesAreRefused) {
  // A plain HKEY, because the test closes it by hand and goes on using the dead value; a ScopedKey
  // would close it once more at the end.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Handles", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetString(key, u"x", u"y"), ERROR_INVALID_HANDLE);
  // A number that was not handed out as a handle must be answered with an error and not be
  // followed as a pointer.
  const auto forged = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234567));
  ScopedKey child;
  EXPECT_EQ(RegOpenKeyExW(forged, u"", 0, KEY_READ, child.put()), ERROR_INVALID_HANDLE);
  // Closing a predefined hive reports success although it was not opened by a call.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryKeys, HandleOfADeletedKeyAnswersKeyDeleted) {
  ScopedKey open;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Doomed", open), ERROR_SUCCESS);
  // Deletion works while a handle is open. That handle stays closable, but reads and writes
  // through it fail.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Doomed"), ERROR_SUCCESS);
  EXPECT_EQ(SetString(open.get(), u"x", u"y"), ERROR_KEY_DELETED);
  std::u16string text;
  EXPECT_EQ(QueryString(open.get(), u"x", text), ERROR_KEY_DELETED);

  // A new key of the same name is another key: the old handle stays dead.
  ScopedKey recreated;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Doomed", recreated), ERROR_SUCCESS);
  EXPECT_EQ(SetString(open.get(), u"x", u"y"), ERROR_KEY_DELETED);
  // release() hands the handle over, so the destructor does not close it a second time. Closing
  // succeeds even though the key behind it is gone.
  EXPECT_EQ(RegCloseKey(open.release()), ERROR_SUCCESS);
}

TEST_F(RegistryKeys, DeleteKeyRefusesAKeyWithSubkeys) {
  ScopedKey key;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Parent\\Child", key), ERROR_SUCCESS);
  // The refusal must leave the child in place, which the next line checks. The parent can go only
  // once its last subkey has been deleted, so the order of the calls below matters.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Parent"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Parent\\Child"));
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Parent\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\parent\\CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Parent"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Parent"));
  // Deleting a key does not remove the level above it, even when that is left without subkeys.
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software"));
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryKeys, DeleteTreeRemovesTheKeyWithEverythingBelow) {
  ScopedKey deep;
  ASSERT_EQ(CreateKey(HKEY_CLASSES_ROOT, u"Tree\\A\\B\\C", deep), ERROR_SUCCESS);
  ASSERT_EQ(SetString(deep.get(), u"v", u"1"), ERROR_SUCCESS);
  ScopedKey sibling;
  ASSERT_EQ(CreateKey(HKEY_CLASSES_ROOT, u"Tree\\Sibling", sibling), ERROR_SUCCESS);

  // Only the named branch goes: the sibling under the same parent stays, and a second call finds
  // nothing to delete.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Tree\\A"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Tree\\A"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Tree\\Sibling"));
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Tree\\A"), ERROR_FILE_NOT_FOUND);
  // The handle was opened on C, two levels below the deleted key, and is dead as well.
  EXPECT_EQ(SetString(deep.get(), u"v", u"2"), ERROR_KEY_DELETED);
}

TEST_F(RegistryKeys, DeleteTreeWithoutSubkeyEmptiesTheKeyItself) {
  ScopedKey root;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Emptied", root), ERROR_SUCCESS);
  ASSERT_EQ(SetString(root.get(), u"value", u"x"), ERROR_SUCCESS);
  ScopedKey child;
  ASSERT_EQ(CreateKey(root.get(), u"Child\\Grandchild", child), ERROR_SUCCESS);

  // With a null subkey the contents go but the key stays, and its handle remains usable for the
  // query that follows.
  ASSERT_EQ(RegDeleteTreeW(root.get(), nullptr), ERROR_SUCCESS);
  // Starting at 9 shows that the call really writes the zeros.
  DWORD subkeys = 9, values = 9;
  ASSERT_EQ(RegQueryInfoKeyW(root.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 0u);
  EXPECT_EQ(values, 0u);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Emptied"));
}

TEST_F(RegistryKeys, EnumerationListsSubkeysInNameOrderWithBufferRules) {
  ScopedKey parent;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\List", parent), ERROR_SUCCESS);
  // Created out of order, so that a listing by age would give delta first and fail.
  for (const char16_t* name : {u"delta", u"Alpha", u"charlie", u"Bravo"}) {
    ScopedKey child;
    ASSERT_EQ(CreateKey(parent.get(), name, child), ERROR_SUCCESS);
  }
  EXPECT_EQ(SubkeyNames(parent.get()), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"charlie", u"delta"}));

  WCHAR name[5];
  DWORD chars = 5;  // "Alpha" needs six with its terminator
  EXPECT_EQ(RegEnumKeyExW(parent.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  chars = 5;
  // Four subkeys have the indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(parent.get(), 4, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  DWORD subkeys = 0, longest = 0;
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyW(parent.get(), nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, nullptr, nullptr,
                             nullptr, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 4u);
  // The length of charlie, counted in characters without the terminator.
  EXPECT_EQ(longest, 7u);
  // Written after 2020-01-01 (132223104000000000 in FILETIME units).
  const auto when = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  EXPECT_GT(when, 132223104000000000ull);
}

// The request is refused outright; it must not quietly turn into a lasting key.
TEST_F(RegistryKeys, VolatileKeysAreNotSupported) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Volatile", 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Volatile"));
}

}  // namespace
}  // namespace ombrix::test
