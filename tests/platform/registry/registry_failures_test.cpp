// A locked, damaged, read-only or unreachable database: every call answers an error code and
// nothing is half written.
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_session.h"
#include "tests/platform/registry/registry_test_helpers.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each byte as it is. A file that cannot be opened gives an empty string, not an
// error.
std::string FileContent(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets its own fixture object and so its own machine. The tests damage, lock or protect
// that machine's file and then look at the error codes and at what is left in it.
class RegistryFailures : public ::testing::Test {
 protected:
  // An ASSERT in here leaves only this helper, not the test that called it; the test goes on with
  // its next statement.
  void Populate() {
    ScopedKey key;
    ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Filled", key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key.get(), u"kept", u"old value"), ERROR_SUCCESS);
  }

  // Closes this process's connection to the machine's file (so that its log is folded into
  // the file) by pointing one call at another file.
  void ReleaseDatabase() {
    // The variable has to change before KeyExists runs, since that call is what makes the process
    // switch files. Its answer does not matter. The old setting returns at the end of the scope,
    // so the next registry call opens the machine's own file again.
    ScopedEnvironment other("OMBRIX_REGISTRY", (machine.root() / "other.db").string());
    KeyExists(HKEY_CURRENT_USER, u"Software");
  }

  IsolatedMachine machine;
};

TEST_F(RegistryFailures, AFileThatIsNoDatabaseIsReportedCorruptAndLeftAlone) {
  const std::string garbage(10000, '#');
  // The temporary stream is destroyed at the end of this statement, so the garbage is flushed and
  // the file closed before the registry looks at it.
  std::ofstream(machine.registry(), std::ios::binary) << garbage;
  ScopedKey key;
  EXPECT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\New", key), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, key.put()), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(SetString(HKEY_CURRENT_USER, u"v", u"x"), ERROR_REGISTRY_CORRUPT);
  // Neither the create, the open nor the write may have replaced or repaired the file: its 10000
  // bytes must be the same as before.
  EXPECT_EQ(FileContent(machine.registry()), garbage);
}

TEST_F(RegistryFailures, DamagedPagesAreReportedCorrupt) {
  Populate();
  // Without this the process would keep its connection, and recent changes could still sit in the
  // log instead of the file that is read and overwritten next.
  ReleaseDatabase();
  std::string content = FileContent(machine.registry());
  // The first 4096 bytes, which include SQLite's header, stay intact, so the file still looks like
  // a database and the damage shows only when later content is read. The size check also keeps
  // begin() + 4096 inside the string.
  ASSERT_GT(content.size(), 4096u);
  std::fill(content.begin() + 4096, content.end(), '\xA5');
  std::ofstream(machine.registry(), std::ios::binary | std::ios::trunc) << content;

  ScopedKey key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Filled", 0, KEY_READ, key.put()), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Other", key), ERROR_REGISTRY_CORRUPT);
}

// A path given through OMBRIX_REGISTRY is taken as it stands: its folder is not made, not even by
// a create call. The default location, tested further down, does get its folders made.
TEST_F(RegistryFailures, AMissingFolderIsNotFoundAndNotCreated) {
  const fs::path missing = machine.root() / "missing" / "registry.db";
  ScopedEnvironment registry("OMBRIX_REGISTRY", missing.string());
  ScopedKey key;
  EXPECT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software", key), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, key.put()), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST_F(RegistryFailures, ALockHeldTooLongFailsWritesAndLeavesNoPartOfThem) {
  Populate();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(machine.registry().c_str(), &other), SQLITE_OK);
  // A second connection holds the write lock until the ROLLBACK below, so a write through the
  // registry can only wait and then give up.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Keeps the test short: the blocked create fails after about 100 ms instead of the full wait.
  ombrix::registry::SetRegistryBusyTimeout(std::chrono::milliseconds(100));

  ScopedKey key;
  EXPECT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Filled\\A\\B\\C", key), ERROR_LOCK_VIOLATION);
  // Readers are not held up by a writer.
  std::u16string text;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Filled", 0, KEY_READ, key.put()), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(key.get(), u"kept", text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"old value");

  // The lock must be gone before the create at the end is tried again; that one has to succeed.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Puts a longer wait back, so that the calls below and later tests in this process do not run
  // with the short one.
  ombrix::registry::SetRegistryBusyTimeout(std::chrono::seconds(5));
  // The failed call had three levels to make. With A absent, B and C cannot exist either, so the
  // path is created as a whole or not at all.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Filled\\A"));
  EXPECT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Filled\\A\\B\\C", key), ERROR_SUCCESS);
}

// Root ignores file modes, so the reading process becomes nobody when the test runs as root.
bool DropToNobodyIfRoot() {
  // The order matters: setgroups and setgid need root's rights, which setuid gives up for good. As
  // there is no way back, this belongs in a child process. For a process that is not root there is
  // nothing to drop, and that counts as success.
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// Walks from the folder up towards the root and asks each level for the execute bit for others,
// without which an unprivileged user cannot pass through. For /tmp/x it looks at /tmp/x and then
// /tmp. The root itself is not looked at, and a level that cannot be read counts as unreachable.
bool OthersCanReach(const fs::path& folder) {
  for (fs::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    struct stat info {};
    if (stat(at.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return false;
  }
  return true;
}

// The folder's mode decides the outcome; the database file itself is 0444 in both cases.
struct ReadOnlyCase {
  const char* name;
  mode_t folderMode;
  // In a read-only folder the database's shared-memory file cannot be made, so even reading
  // is denied.
  bool readable;
};

// RegistryFailures already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class RegistryReadOnly : public RegistryFailures, public ::testing::WithParamInterface<ReadOnlyCase> {};

// Runs in the child, where a failed EXPECT would not reach the parent's results, so each failed
// step has its own exit code and 0 means that all went as expected. Rights are dropped before the
// first registry call, so the database is opened as the unprivileged user. Where reading works,
// the open succeeds even with KEY_ALL_ACCESS, and the refusal comes from each write.
int ReadAndTryToWrite(bool readable) {
  if (!DropToNobodyIfRoot()) return 1;
  ScopedKey key;
  const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Filled", 0, KEY_ALL_ACCESS, key.put());
  if (!readable) return opened == ERROR_ACCESS_DENIED ? 0 : 2;
  std::u16string text;
  if (opened != ERROR_SUCCESS || QueryString(key.get(), u"kept", text) != ERROR_SUCCESS || text != u"old value")
    return 3;
  if (SetString(key.get(), u"kept", u"new value") != ERROR_ACCESS_DENIED) return 4;
  ScopedKey created;
  if (CreateKey(HKEY_CURRENT_USER, u"Software\\Filled\\New", created) != ERROR_ACCESS_DENIED) return 5;
  if (RegDeleteTreeW(HKEY_CURRENT_USER, u"Software") != ERROR_ACCESS_DENIED) return 6;
  return 0;
}

TEST_P(RegistryReadOnly, WritesAreDeniedAndNothingChanges) {
  // The search starts at the parent because the test sets the mode of the machine's root itself
  // further down.
  if (geteuid() == 0 && !OthersCanReach(machine.root().path().parent_path()))
    GTEST_SKIP() << "the test folder is not reachable for an unprivileged user";
  Populate();
  // The log has to be folded into the file before the modes change, so that the child finds the
  // complete data in the one read-only file.
  ReleaseDatabase();
  ASSERT_EQ(chmod(machine.registry().c_str(), 0444), 0);
  ASSERT_EQ(chmod(machine.root().path().c_str(), GetParam().folderMode), 0);

  const bool readable = GetParam().readable;
  // EXPECT and not ASSERT: the modes below must be restored even when the child reports a failure.
  EXPECT_EQ(WaitForChild(StartChild([readable] { return ReadAndTryToWrite(readable); })), 0);

  // The folder needs its write and search rights back for the checks that follow and for its later
  // removal.
  chmod(machine.root().path().c_str(), 0700);
  chmod(machine.registry().c_str(), 0600);
  std::u16string text;
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Filled", 0, KEY_READ, key.put()), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(key.get(), u"kept", text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"old value");
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Filled\\New"));
}

// With 0777 the child can make the side files SQLite needs next to the database and so can read;
// with 0555 it cannot, and the open itself is refused.
INSTANTIATE_TEST_SUITE_P(Folders, RegistryReadOnly,
                         ::testing::Values(ReadOnlyCase{"WritableFolder", 0777, true},
                                           ReadOnlyCase{"ReadOnlyFolder", 0555, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LocationCase {
  const char* name;
  bool setDataHome;
  const char* expected;  // below the private folder
};

// Has no IsolatedMachine, because the test sets the variables that decide the location itself.
class RegistryDefaultLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(RegistryDefaultLocation, IsInTheUsersDataFolderAndPrivate) {
  TempDirectory home;
  ScopedEnvironment noOverride("OMBRIX_REGISTRY", "");
  ScopedEnvironment homeVariable("HOME", home.path().string());
  // Nothing makes the data folder here; in that case the registry has to create it as well as the
  // ombrix folder inside.
  ScopedEnvironment dataHome("XDG_DATA_HOME", GetParam().setDataHome ? (home / "data").string() : "");
  ScopedKey key;
  ASSERT_EQ(CreateKey(HKEY_CURRENT_USER, u"Software\\Here", key), ERROR_SUCCESS);

  const fs::path file = home / GetParam().expected;
  ASSERT_TRUE(fs::exists(file)) << file;
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // Only the owner may read and write the file, and only the owner may enter its folder. The mask
  // removes the file type bits that stat reports in the same field.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, RegistryDefaultLocation,
    ::testing::Values(LocationCase{"DataHome", true, "data/ombrix/registry.db"},
                      LocationCase{"HomeOnly", false, ".local/share/ombrix/registry.db"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrix::test
