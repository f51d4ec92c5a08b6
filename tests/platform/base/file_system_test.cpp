/*
 * Checks folder creation, attributes, deletion and the temporary folder, with the error code each
 * failure leaves behind. Paths go in as Windows paths, while the host side is prepared or
 * inspected directly through the file system and stat. The temporary folder tests point TMPDIR at
 * a fresh directory, then check that the user's folder in it is private, is no symbolic link, and
 * is reported with the right lengths.
 */
#include "platform/base/file_system.h"

#include <gtest/gtest.h>

#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/last_error.h"
#include "platform/base/temp_path.h"
#include "platform/base/winerror.h"
#include "tests/platform/base/file_test_support.h"
#include "tests/support/temp_directory.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(FileSystem, FoldersAndAttributes) {
  ombrix::test::IsolatedMachine machine;
  EXPECT_EQ(GetFileAttributesW(u"c:\\logs"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(CreateDirectoryW(u"c:\\Logs", nullptr));
  // Names match without regard to case, so LOGS collides with the existing Logs.
  EXPECT_FALSE(CreateDirectoryW(u"c:\\LOGS", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(u"c:\\no\\such", nullptr));
  // A missing parent folder gives ERROR_PATH_NOT_FOUND, whereas a missing last component gave
  // ERROR_FILE_NOT_FOUND above.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"c:\\logs"), FILE_ATTRIBUTE_DIRECTORY);

  ombrix::test::WriteAll(machine.driveC() / "Logs/a.txt", "x");
  EXPECT_EQ(GetFileAttributesW(u"c:\\logs\\A.TXT"), FILE_ATTRIBUTE_ARCHIVE);
  // The folder still holds a.txt; the same call succeeds at the end, once the file is gone.
  EXPECT_FALSE(RemoveDirectoryW(u"c:\\logs"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // DeleteFileW refuses folders, even under a valid name.
  EXPECT_FALSE(DeleteFileW(u"c:\\logs"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileW(u"c:\\logs\\a.txt"));
  EXPECT_FALSE(DeleteFileW(u"c:\\logs\\a.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(RemoveDirectoryW(u"c:\\logs"));
}

TEST(FileSystem, DeletionWaitsForOpensToShareIt) {
  ombrix::test::IsolatedMachine machine;
  HANDLE file = CreateFileW(u"c:\\held.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  // The open handle shares reading but not deletion. The second open below passes
  // FILE_SHARE_DELETE, and the file can then be deleted while still open.
  EXPECT_FALSE(DeleteFileW(u"c:\\held.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(file);
  file = CreateFileW(u"c:\\held.txt", GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_TRUE(DeleteFileW(u"c:\\held.txt"));
  CloseHandle(file);
}

TEST(TempPath, IsAPrivateFolderEndingInABackslash) {
  ombrix::test::IsolatedMachine machine;
  ombrix::test::ScopedEnvironment tmp("TMPDIR", machine.root().path().string());
  // A zero-sized buffer only asks for the size, which includes the NUL. The successful call
  // returns the length without it, hence needed - 1.
  const DWORD needed = GetTempPathW(0, nullptr);
  ASSERT_GT(needed, 1u);
  std::u16string path(needed, u'\0');
  const DWORD length = GetTempPathW(needed, path.data());
  ASSERT_EQ(length, needed - 1);
  path.resize(length);
  EXPECT_TRUE(path.ends_with(u"\\"));
  // TMPDIR lies outside drive C, so the folder is given in its z: form.
  EXPECT_TRUE(path.starts_with(u"z:\\"));

  const auto host = ombrix::HostPathFromWindowsPath(path);
  ASSERT_TRUE(host);
  struct stat status{};
  // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
  ASSERT_EQ(::lstat(host->c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // The mask keeps the permission bits: 0700 gives full access to the owner and none to others.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(status.st_uid, ::geteuid());

  // The trace log's fallback: the folder followed by a file name opens.
  const std::u16string log = path + u"ombrix.log";
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(fs::exists(*host / "ombrix.log"));
}

TEST(TempPath, ShortBufferAsksForTheSizeWithTheNul) {
  ombrix::test::TempDirectory base;
  ombrix::test::ScopedEnvironment tmp("TMPDIR", base.path().string());
  const DWORD needed = GetTempPathW(0, nullptr);
  // One character short: the text would fit, but not its NUL.
  std::u16string small(needed - 1, u'#');
  EXPECT_EQ(GetTempPathW(needed - 1, small.data()), needed);
}

TEST(TempPath, RefusesAFolderThatIsALink) {
  ombrix::test::TempDirectory base;
  ombrix::test::TempDirectory target;
  ombrix::test::ScopedEnvironment tmp("TMPDIR", base.path().string());
  // The folder's name is "ombrix-" and the user id, so the test can put a link in its place
  // beforehand.
  fs::create_directory_symlink(target.path(), base.path() / ("ombrix-" + std::to_string(::geteuid())));
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(TempPath, TightensALooseFolderOfTheUser) {
  ombrix::test::TempDirectory base;
  ombrix::test::ScopedEnvironment tmp("TMPDIR", base.path().string());
  const fs::path folder = base.path() / ("ombrix-" + std::to_string(::geteuid()));
  // The mode is set by a separate chmod because the umask narrows that of a newly created folder.
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0777);
  WCHAR buffer[MAX_PATH];
  EXPECT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
  struct stat status{};
  ::stat(folder.c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

}  // namespace
