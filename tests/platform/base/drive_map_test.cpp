/*
 * Checks the translation between Windows paths and host paths in both directions. Drive C stands
 * for a folder chosen through the environment, drive Z for the host's root, and other drives and
 * network shares have no host path. Most tests run on an isolated machine whose drive C is a
 * folder of its own, so they can create files there and compare exact host paths.
 */
#include "platform/base/drive_map.h"

#include <gtest/gtest.h>

#include "tests/platform/base/file_test_support.h"
#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using ombrix::HostPathFromWindowsPath;
using ombrix::WindowsPathFromHostPath;

TEST(DriveMap, DriveCFollowsTheEnvironment) {
  ombrix::test::IsolatedMachine machine;
  EXPECT_EQ(ombrix::DriveCDirectory(), machine.driveC());
  EXPECT_EQ(HostPathFromWindowsPath(u"c:\\ombrix.log"), machine.driveC() / "ombrix.log");
  EXPECT_EQ(HostPathFromWindowsPath(u"C:/dir/file.txt"), machine.driveC() / "dir/file.txt");
}

TEST(DriveMap, DefaultsToTheUsersDataFolder) {
  ombrix::test::TempDirectory data;
  ombrix::test::ScopedEnvironment noDrive("OMBRIX_DRIVE_C", "");
  ombrix::test::ScopedEnvironment xdg("XDG_DATA_HOME", data.path().string());
  EXPECT_EQ(ombrix::DriveCDirectory(), data.path() / "ombrix/drive_c");
  // Asking for the directory also creates it, with the missing parent folder.
  EXPECT_TRUE(fs::is_directory(data.path() / "ombrix/drive_c"));
}

TEST(DriveMap, ExistingComponentsMatchWithoutCase) {
  ombrix::test::IsolatedMachine machine;
  fs::create_directories(machine.driveC() / "Program Files/Ombrix");
  ombrix::test::WriteAll(machine.driveC() / "Program Files/Ombrix/Readme.TXT", "x");
  // Components found on disk take the disk's spelling, while those not found keep the caller's:
  // "ombrix\New File.txt" becomes "Ombrix/New File.txt". Dots are resolved as well, and ".." at
  // the root stays there.
  const struct {
    std::u16string windows;
    fs::path host;
  } cases[] = {
      {u"c:\\program files\\OMBRIX\\readme.txt", "Program Files/Ombrix/Readme.TXT"},
      {u"c:\\PROGRAM FILES\\ombrix\\New File.txt", "Program Files/Ombrix/New File.txt"},
      {u"c:\\program files\\missing\\Deeper", "Program Files/missing/Deeper"},
      {u"c:\\.\\program files\\..\\Program Files\\Ombrix", "Program Files/Ombrix"},
      {u"c:\\..\\..\\etc\\passwd", "etc/passwd"},  // never above the drive's root
  };
  for (const auto& c : cases) EXPECT_EQ(HostPathFromWindowsPath(c.windows), machine.driveC() / c.host);
}

TEST(DriveMap, ExactSpellingWinsOverACaseMatch) {
  ombrix::test::IsolatedMachine machine;
  // Needs a host file system that tells case apart; otherwise both calls name one folder.
  fs::create_directories(machine.driveC() / "data");
  fs::create_directories(machine.driveC() / "DATA");
  EXPECT_EQ(HostPathFromWindowsPath(u"c:\\DATA"), machine.driveC() / "DATA");
  EXPECT_EQ(HostPathFromWindowsPath(u"c:\\data"), machine.driveC() / "data");
}

TEST(DriveMap, HostPathsAndDriveZ) {
  ombrix::test::IsolatedMachine machine;
  // A path that is already in host form passes through unchanged.
  EXPECT_EQ(HostPathFromWindowsPath(u"/tmp/x"), fs::path("/tmp/x"));
  EXPECT_EQ(HostPathFromWindowsPath(u"z:\\tmp\\x"), fs::path("/tmp/x"));
  EXPECT_EQ(WindowsPathFromHostPath("/tmp/x"), u"z:\\tmp\\x");
  // A path below drive C gets the c: form, although z: could name it too.
  EXPECT_EQ(WindowsPathFromHostPath(machine.driveC() / "a/b.txt"), u"c:\\a\\b.txt");
  // The root keeps its backslash, since "c:" alone would mean the current folder of that drive.
  EXPECT_EQ(WindowsPathFromHostPath(machine.driveC()), u"c:\\");
}

TEST(DriveMap, OtherDrivesAndUncHaveNoPlace) {
  ombrix::test::IsolatedMachine machine;
  for (const char16_t* path : {u"d:\\file", u"\\\\server\\share\\file", u""})
    EXPECT_FALSE(HostPathFromWindowsPath(path).has_value());
}

TEST(DriveMap, RoundTripsThroughWindowsForm) {
  ombrix::test::IsolatedMachine machine;
  const fs::path inside = machine.driveC() / "x/y.txt";
  EXPECT_EQ(HostPathFromWindowsPath(WindowsPathFromHostPath(inside)), inside);
  // The machine's root lies outside its drive C, so this path makes the trip by way of z:.
  const fs::path outside = machine.root().path() / "elsewhere.txt";
  EXPECT_EQ(HostPathFromWindowsPath(WindowsPathFromHostPath(outside)), outside);
}

}  // namespace
