/*
 * Checks opening, sharing, reading, writing and positioning of files through the Windows calls,
 * and the error codes they leave. Each test gets its own isolated machine: files are opened by
 * their c: path and prepared or examined on the host side through Host, WriteAll and ReadAll.
 * GetLastError is read straight after the call it belongs to, since later calls may change it.
 * Handles are closed before the content is compared or the file is opened again with a conflicting
 * share mode.
 */
#include "platform/base/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/last_error.h"
#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"
#include "tests/platform/base/file_test_support.h"
#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using ombrix::test::ReadAll;
using ombrix::test::WriteAll;

class FileTest : public ::testing::Test {
 protected:
  // Fixes the arguments that the tests don't vary, leaving access, sharing and disposition. The
  // caller closes the handle.
  static HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  static bool Write(HANDLE file, const std::string& text) {
    DWORD written = 0;
    // A short write counts as failure too, so a true result means the whole text was taken.
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  }
  // The host's spelling of a file directly under c:\, for looking at it past the calls being
  // tested.
  fs::path Host(const std::string& name) const { return m_machine.driveC() / name; }

  ombrix::test::IsolatedMachine m_machine;
};

TEST_F(FileTest, AppendKeepsEarlierContent) {
  WriteAll(Host("ombrix.log"), "earlier run\r\n");
  HANDLE log = Open(u"c:\\ombrix.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    OPEN_ALWAYS);
  ASSERT_NE(log, INVALID_HANDLE_VALUE);
  // OPEN_ALWAYS succeeds either way; the last error tells whether the file was there before.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(Write(log, "next\r\n"));
  EXPECT_TRUE(FlushFileBuffers(log));
  EXPECT_TRUE(CloseHandle(log));
  EXPECT_EQ(ReadAll(Host("ombrix.log")), "earlier run\r\nnext\r\n");
}

// With ordinary positions, first would stand at 4 after "one\n" and write "three\n" over "two\n".
// Append access has to find the end anew at each write.
TEST_F(FileTest, AppendingHandlesWriteAtTheEndWhereverTheyWere) {
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE first = Open(u"c:\\log.txt", FILE_APPEND_DATA, shareAll, OPEN_ALWAYS);
  HANDLE second = Open(u"c:\\log.txt", FILE_APPEND_DATA, shareAll, OPEN_ALWAYS);
  ASSERT_TRUE(Write(first, "one\n"));
  ASSERT_TRUE(Write(second, "two\n"));
  ASSERT_TRUE(Write(first, "three\n"));
  CloseHandle(first);
  CloseHandle(second);
  EXPECT_EQ(ReadAll(Host("log.txt")), "one\ntwo\nthree\n");
}

TEST_F(FileTest, LinesFromEightThreadsStayWhole) {
  constexpr int kThreads = 8, kLines = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // Each thread opens its own handle, so whole lines must hold between separate opens, not
      // just between users of one handle.
      HANDLE log = CreateFileW(u"c:\\ombrix.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      for (int i = 0; i < kLines; ++i) {
        // Thread number and line number make each line's start unique, such as "3(17)"; the forty
        // x's show whether a line was torn.
        const std::string line = std::to_string(t) + "(" + std::to_string(i) + ") : STEP " + std::string(40, 'x') + "\r\n";
        DWORD written = 0;
        // The line goes out with its line end in one call; split into two, another thread's line
        // could come between them.
        WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      }
      CloseHandle(log);
    });
  for (auto& thread : threads) thread.join();

  const std::string text = ReadAll(Host("ombrix.log"));
  std::set<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    // " : STEP " has 8 characters, followed by the 40 x's. Two lines run into each other would
    // give a longer rest.
    ASSERT_EQ(line.size() - line.find(" : STEP "), 8u + 40u) << line;
    // Keeps just the part before " : ", for example "3(17)".
    lines.insert(line.substr(0, line.find(" : ")));
    start = end + 2;
  }
  // 8 times 1000 different starts: a lost or overwritten line would leave the set smaller.
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
}

TEST_F(FileTest, DispositionsCreateOpenAndTruncate) {
  HANDLE file = Open(u"c:\\new.txt", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A file newly created leaves ERROR_SUCCESS, in contrast to the ERROR_ALREADY_EXISTS of
  // CREATE_ALWAYS on an existing file below.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  Write(file, "content");
  CloseHandle(file);

  EXPECT_EQ(Open(u"c:\\new.txt", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  // CREATE_NEW fails with ERROR_FILE_EXISTS, not with the ERROR_ALREADY_EXISTS that the succeeding
  // dispositions report.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Open(u"c:\\absent.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Here the folder is missing, not just the file, which gives a different code. Drive d: has no
  // host folder and is answered in the same way.
  EXPECT_EQ(Open(u"c:\\absent\\file.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(Open(u"d:\\file.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Truncating needs GENERIC_WRITE, so the request is refused although the file exists.
  EXPECT_EQ(Open(u"c:\\new.txt", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  file = Open(u"c:\\NEW.TXT", GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The 7 bytes of "content": the failed attempts above, truncation included, left the file alone.
  EXPECT_EQ(GetFileSize(file, nullptr), 7u);
  CloseHandle(file);

  file = Open(u"c:\\new.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);
  // Puts bytes back, so that the truncation to zero below has something to remove.
  Write(file, "abc");
  CloseHandle(file);
  file = Open(u"c:\\new.txt", GENERIC_WRITE, 0, TRUNCATE_EXISTING);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);
  CloseHandle(file);
}

TEST_F(FileTest, NewFilesAreForTheOwnerOnly) {
  HANDLE file = Open(u"c:\\private.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  struct stat status{};
  ASSERT_EQ(::stat(Host("private.txt").c_str(), &status), 0);
  // 0600 lets the owner read and write and gives no one else access.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(FileTest, SymbolicLinksAreNotFollowedForWriting) {
  WriteAll(Host("victim.txt"), "keep");
  fs::create_symlink(Host("victim.txt"), Host("link.txt"));
  // This link's target doesn't exist, so an open that followed it would create nowhere.txt, which
  // is checked at the end.
  fs::create_symlink(Host("nowhere.txt"), Host("dangling.txt"));
  const struct {
    const char16_t* path;
    DWORD access;
    DWORD disposition;
  } cases[] = {
      {u"c:\\link.txt", FILE_APPEND_DATA, OPEN_ALWAYS},  {u"c:\\link.txt", GENERIC_WRITE, CREATE_ALWAYS},
      {u"c:\\link.txt", GENERIC_WRITE, OPEN_EXISTING},   {u"c:\\link.txt", GENERIC_WRITE, TRUNCATE_EXISTING},
      {u"c:\\dangling.txt", GENERIC_WRITE, CREATE_ALWAYS}, {u"c:\\dangling.txt", GENERIC_WRITE, CREATE_NEW},
  };
  for (const auto& c : cases) {
    // Resets the code so that the nonzero value checked below comes from this open and not from an
    // earlier case.
    SetLastError(0);
    EXPECT_EQ(Open(c.path, c.access, FILE_SHARE_READ, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  }
  // CREATE_ALWAYS or TRUNCATE_EXISTING through the link would have emptied this file, even without
  // a write.
  EXPECT_EQ(ReadAll(Host("victim.txt")), "keep");
  EXPECT_FALSE(fs::exists(Host("nowhere.txt")));
}

TEST_F(FileTest, ShareModesAreHonouredBetweenOpens) {
  const DWORD rw = GENERIC_READ | GENERIC_WRITE;
  HANDLE exclusive = Open(u"c:\\shared.txt", rw, 0, CREATE_ALWAYS);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  // The second open shares reading and writing, but the first shares nothing, and both sides must
  // agree.
  EXPECT_EQ(Open(u"c:\\shared.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(exclusive);

  HANDLE reader = Open(u"c:\\shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Two readers fit together: each asks only for reading, which the other shares.
  HANDLE secondReader = Open(u"c:\\shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(secondReader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"c:\\shared.txt", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // A writer that shares reading still needs the readers to share writing.
  EXPECT_EQ(Open(u"c:\\shared.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  // Both readers must go before the log handles open, since neither shares writing.
  CloseHandle(reader);
  CloseHandle(secondReader);

  // Append access counts as writing, so each of these opens has to share writing for the other to
  // succeed.
  HANDLE logA = Open(u"c:\\shared.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
  HANDLE logB = Open(u"c:\\shared.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
  EXPECT_NE(logA, INVALID_HANDLE_VALUE);
  EXPECT_NE(logB, INVALID_HANDLE_VALUE);
  CloseHandle(logA);
  CloseHandle(logB);
}

TEST_F(FileTest, ReadSeekAndSize) {
  WriteAll(Host("data.bin"), "0123456789");
  HANDLE file = Open(u"c:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[16] = {};
  DWORD read = 0;
  // Reading 3 bytes from offset 4 gives "456" and leaves the position at 7.
  EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
  ASSERT_TRUE(ReadFile(file, buffer, 3, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "456");
  // Two back from the end of 10 bytes is 8. The read asks for 16 bytes and gets the 2 that are
  // left.
  EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 8u);
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "89");
  // Reading at the end of the file succeeds with zero bytes; it is not an error.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // From position 10, going back 20 would land at -10.
  EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));

  LARGE_INTEGER move{}, position{};
  move.QuadPart = 5;
  ASSERT_TRUE(SetFilePointerEx(file, move, &position, FILE_BEGIN));
  EXPECT_EQ(position.QuadPart, 5);
  // The file is cut at the current position, so the move to 5 has to come first: 10 bytes become
  // 5.
  ASSERT_TRUE(SetEndOfFile(file));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 5);
  CloseHandle(file);
}

TEST_F(FileTest, HandlesRefuseAccessTheyWereNotOpenedFor) {
  WriteAll(Host("ro.txt"), "x");
  HANDLE file = Open(u"c:\\ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // Sharing does not matter here: the handle itself was opened for reading only.
  EXPECT_FALSE(Write(file, "y"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(file);
  // Uses the closed handle on purpose. No file is opened in between, so its value cannot have been
  // given to another one.
  EXPECT_FALSE(Write(file, "y"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A folder exists at this path but cannot be opened as a file, hence access denied and not a
  // missing file.
  EXPECT_EQ(Open(u"c:\\", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileTest, HostPathsOutsideTheDriveWork) {
  ombrix::test::TempDirectory elsewhere;
  const std::u16string hostForm = ombrix::Utf8ToWide((elsewhere.path() / "a.txt").string());
  // Both strings name one file, first as a host path and then in Windows form. On the second round
  // CREATE_ALWAYS empties what the first one wrote, so "here" must come from the new write.
  for (const std::u16string& path : {hostForm, ombrix::test::WindowsPath(elsewhere.path() / "a.txt")}) {
    HANDLE file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    Write(file, "here");
    CloseHandle(file);
    EXPECT_EQ(ReadAll(elsewhere.path() / "a.txt"), "here");
  }
}

}  // namespace
