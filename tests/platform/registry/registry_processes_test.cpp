// Several processes and threads using one registry file at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"
#include "tests/platform/registry/registry_test_helpers.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

// Both the writers and the final checks count up to this number, so changing it keeps the two in
// step.
constexpr int kValuesPerWriter = 150;
// With its terminator the shared value takes (3000 + 1) * 2 = 6002 bytes.
constexpr std::size_t kSharedLength = 3000;

// Widens each char on its own, which is right for ASCII only.
std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The text follows from the writer and the index alone, so the parent can work out later what each
// child must have stored.
std::u16string ValueText(int writer, int index) {
  return Text("writer " + std::to_string(writer) + " value " + std::to_string(index));
}

// A shared value is always one letter repeated: a torn write would mix two letters or lengths.
bool IsWhole(const std::u16string& text) {
  // The length is compared first, which also keeps front() from being called on an empty string.
  return text.size() == kSharedLength && text.find_first_not_of(text.front()) == std::u16string::npos;
}

// Writes its own values and overwrites the shared one, checking every read of the shared value.
int Writer(int writer) {
  // Each failing step has its own return code from 10 to 15, which serves as a child's exit code
  // and as a thread's result alike.
  ScopedKey own, shared;
  const std::u16string ownPath = Text("Software\\Race\\Writer" + std::to_string(writer));
  if (CreateKey(HKEY_CURRENT_USER, ownPath, own) != ERROR_SUCCESS) return 10;
  if (CreateKey(HKEY_CURRENT_USER, u"Software\\Race", shared) != ERROR_SUCCESS) return 11;
  for (int index = 0; index < kValuesPerWriter; ++index) {
    if (SetString(own.get(), Text("v" + std::to_string(index)), ValueText(writer, index)) != ERROR_SUCCESS)
      return 12;
    // At the same index, writers 1 and 2 use letters seven apart: at index 0 they write H (7) and
    // O (14). A mixture of both would therefore be visible.
    const char16_t letter = static_cast<char16_t>(u'A' + (writer * 7 + index) % 26);
    if (SetString(shared.get(), u"shared", std::u16string(kSharedLength, letter)) != ERROR_SUCCESS) return 13;
    std::u16string seen;
    // The text read may be the other writer's, which could have come in between, so only its
    // wholeness is checked and not its letter.
    if (QueryString(shared.get(), u"shared", seen) != ERROR_SUCCESS) return 14;
    if (!IsWhole(seen)) return 15;
  }
  return 0;
}

TEST(RegistryProcesses, TwoWritersLoseNothingAndNeverSeeATornValue) {
  IsolatedMachine machine;
  // The parent has its own connection open before the children start.
  ScopedKey race;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Race", race), ERROR_SUCCESS);
  // Gives the shared value a whole content before the children start; the parent's first read
  // could otherwise find no value.
  ASSERT_EQ(SetString(race.get(), u"shared", std::u16string(kSharedLength, u'Z')), ERROR_SUCCESS);

  const pid_t first = StartChild([] { return Writer(1); });
  const pid_t second = StartChild([] { return Writer(2); });
  // The parent reads while they write.
  for (int read = 0; read < 200; ++read) {
    std::u16string seen;
    ASSERT_EQ(QueryString(race.get(), u"shared", seen), ERROR_SUCCESS);
    ASSERT_TRUE(IsWhole(seen));
  }
  // Both children must have ended before their keys are counted below.
  EXPECT_EQ(WaitForChild(first), 0);
  EXPECT_EQ(WaitForChild(second), 0);

  for (int writer : {1, 2}) {
    ScopedKey own;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Text("Software\\Race\\Writer" + std::to_string(writer)).c_str(), 0,
                            KEY_READ, own.put()),
              ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(own.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // The count shows lost or surplus values, the loop below shows wrong contents.
    EXPECT_EQ(values, static_cast<DWORD>(kValuesPerWriter));
    for (int index = 0; index < kValuesPerWriter; ++index) {
      std::u16string text;
      ASSERT_EQ(QueryString(own.get(), Text("v" + std::to_string(index)), text), ERROR_SUCCESS);
      EXPECT_EQ(text, ValueText(writer, index));
    }
  }
}

TEST(RegistryProcesses, ThreadsOfOneProcessShareTheRegistry) {
  IsolatedMachine machine;
  std::vector<std::thread> threads;
  // Writer does not return -1, so an entry that was not filled in stands out. Each thread writes
  // only its own element and the vector keeps its size, so no lock is needed.
  std::vector<int> results(4, -1);
  for (int writer = 0; writer < 4; ++writer)
    threads.emplace_back([writer, &results] { results[writer] = Writer(writer + 10); });
  // The results may be read only after the threads have been joined.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(results, std::vector<int>(4, 0));
  ScopedKey race;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Race", 0, KEY_READ, race.put()), ERROR_SUCCESS);
  DWORD subkeys = 0;
  ASSERT_EQ(RegQueryInfoKeyW(race.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // One subkey for each of the writers 10 to 13; the shared text is a value and does not count.
  EXPECT_EQ(subkeys, 4u);
}

// The child must have exited before the parent looks, so this tests that data outlives the process
// that wrote it, not a race. Exit code 1 means that the key could not be made, 2 that the value
// could not be written.
TEST(RegistryProcesses, AValueWrittenByOneProcessIsReadByAnother) {
  IsolatedMachine machine;
  const pid_t writer = StartChild([] {
    ScopedKey key;
    if (CreateKey(HKEY_CURRENT_USER, u"Software\\Handover", key) != ERROR_SUCCESS) return 1;
    return SetString(key.get(), u"note", u"from the child") == ERROR_SUCCESS ? 0 : 2;
  });
  ASSERT_EQ(WaitForChild(writer), 0);
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Handover", 0, KEY_READ, key.put()), ERROR_SUCCESS);
  std::u16string text;
  ASSERT_EQ(QueryString(key.get(), u"note", text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"from the child");
}

}  // namespace
}  // namespace ombrix::test
