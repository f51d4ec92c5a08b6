// The process's handle count follows every open and close, duplicates included.
#include <gtest/gtest.h>

#include "platform/base/event.h"
#include "platform/base/handle.h"
#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace {

// Checks the query as well as returning its result, so a failed query is reported in the calling
// test.
DWORD Count() {
  DWORD count = 0;
  EXPECT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &count));
  return count;
}

TEST(ProcessHandleCount, FollowsOpensDuplicatesAndCloses) {
  // The process may already hold handles, so all checks are relative to this base: two events give
  // +2, the duplicate +3, and closing two of the three leaves +1.
  const DWORD before = Count();
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(Count(), before + 2);
  HANDLE copy = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), first, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_EQ(Count(), before + 3);
  CloseHandle(first);
  CloseHandle(copy);
  EXPECT_EQ(Count(), before + 1);
  // Closing the same handle again must fail and leave the count as it is.
  EXPECT_FALSE(CloseHandle(copy));
  EXPECT_EQ(Count(), before + 1);
  CloseHandle(second);
  EXPECT_EQ(Count(), before);
}

TEST(ProcessHandleCount, AnswersOnlyForTheCurrentProcess) {
  // The 7 is a marker that the refused query must not overwrite.
  DWORD count = 7;
  EXPECT_FALSE(GetProcessHandleCount(reinterpret_cast<HANDLE>(0x1234), &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetProcessHandleCount(GetCurrentProcess(), nullptr));
  EXPECT_EQ(count, 7u);
}

}  // namespace
