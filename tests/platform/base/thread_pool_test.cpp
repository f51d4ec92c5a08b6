/*
 * Queues work items on the thread pool and checks which thread runs them, whether a blocked item
 * delays another, and how a missing function is refused. Each Item travels through the LPVOID
 * parameter to RunItem, which stores its thread id before it signals `done`. The tests read that
 * id only after a wait on `done`.
 */
#include "platform/base/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/event.h"
#include "platform/base/handle.h"
#include "platform/base/last_error.h"
#include "platform/base/wait.h"
#include "platform/base/winerror.h"

namespace {

constexpr DWORD kBound = 30'000;

// One work item: it records its thread, waits for `release` when given, then signals `done`.
struct Item {
  HANDLE release = nullptr;
  // Manual reset, so a wait that succeeds leaves the event signalled for later checks.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> thread{0};
  ~Item() {
    CloseHandle(done);
    if (release) CloseHandle(release);
  }
};

DWORD RunItem(LPVOID parameter) {
  auto* item = static_cast<Item*>(parameter);
  item->thread = GetCurrentThreadId();
  if (item->release) WaitForSingleObject(item->release, kBound);
  SetEvent(item->done);
  return 0;
}

TEST(ThreadPool, ItemsRunOnAnotherThreadOneAfterAnother) {
  Item items[3];
  for (Item& item : items) {
    ASSERT_TRUE(QueueUserWorkItem(RunItem, &item, WT_EXECUTEDEFAULT));
    ASSERT_EQ(WaitForSingleObject(item.done, kBound), WAIT_OBJECT_0);
    EXPECT_NE(item.thread, GetCurrentThreadId());
  }
}

TEST(ThreadPool, AnItemThatWaitsDoesNotHoldUpTheNext) {
  Item waiting, next;
  waiting.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(QueueUserWorkItem(RunItem, &waiting, WT_EXECUTELONGFUNCTION));
  ASSERT_TRUE(QueueUserWorkItem(RunItem, &next, WT_EXECUTELONGFUNCTION));
  ASSERT_EQ(WaitForSingleObject(next.done, kBound), WAIT_OBJECT_0) << "the second item ran while the first waited";
  // A zero timeout only polls. The first item must still sit in its wait on `release`, which shows
  // that the two items overlapped.
  EXPECT_EQ(WaitForSingleObject(waiting.done, 0), WAIT_TIMEOUT);
  SetEvent(waiting.release);
  ASSERT_EQ(WaitForSingleObject(waiting.done, kBound), WAIT_OBJECT_0);
  EXPECT_NE(waiting.thread, next.thread);
}

TEST(ThreadPool, AnItemWithoutAFunctionIsRefused) {
  // Clears the thread's error so that the code checked below must come from the refused call.
  SetLastError(0);
  EXPECT_FALSE(QueueUserWorkItem(nullptr, nullptr, WT_EXECUTEDEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
