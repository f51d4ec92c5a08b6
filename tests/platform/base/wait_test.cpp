/*
 * Checks events, single and multiple waits, and the rules for stale, foreign and duplicated
 * handles. EventHandle owns one event and closes it at the end of the scope. Many checks use a
 * zero timeout, which reads the state without blocking; a wait that succeeds still resets an
 * auto-reset event, so the order of such checks matters. Where a second thread uses events, it is
 * joined before they are closed.
 */
#include "platform/base/wait.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

#include "platform/base/event.h"
#include "platform/base/handle.h"
#include "platform/base/last_error.h"
#include "platform/base/thread.h"

namespace {

// Long enough that a missed wake-up fails the test instead of hanging it.
constexpr DWORD kBound = 10'000;

// Must not be copied, since both copies would close the same handle.
struct EventHandle {
  HANDLE handle;
  EventHandle(bool manual, bool initial) : handle(CreateEventW(nullptr, manual, initial, nullptr)) {}
  ~EventHandle() { CloseHandle(handle); }
};

TEST(Event, ManualResetStaysSignalledUntilReset) {
  EventHandle event(true, false);
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(event.handle));
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
  // The repeat succeeds as well, because a wait does not reset a manual-reset event.
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(event.handle));
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
}

TEST(Event, AutoResetReleasesOneWaitThenResets) {
  EventHandle event(false, true);
  // The event is created signalled; this wait uses the signal up, so the next one times out.
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
}

TEST(Event, TimedWaitTimesOut) {
  EventHandle event(true, false);
  EXPECT_EQ(WaitForSingleObject(event.handle, 20), WAIT_TIMEOUT);
}

TEST(Event, SetOnAnotherThreadWakesWaiter) {
  EventHandle ready(false, false);
  EventHandle reply(false, false);
  std::thread other([&] {
    if (WaitForSingleObject(ready.handle, kBound) == WAIT_OBJECT_0) SetEvent(reply.handle);
  });
  // The other thread may not be waiting yet. An auto-reset event keeps its signal until a wait
  // takes it, so either order works.
  SetEvent(ready.handle);
  EXPECT_EQ(WaitForSingleObject(reply.handle, kBound), WAIT_OBJECT_0);
  other.join();
}

TEST(Event, AutoResetWakesExactlyOneOfManyWaiters) {
  EventHandle event(false, false);
  std::atomic<int> woken = 0;
  std::array<std::thread, 4> waiters;
  for (auto& waiter : waiters)
    waiter = std::thread([&] {
      // The waiters that get no signal give up after 300 ms, which lets the joins below finish.
      if (WaitForSingleObject(event.handle, 300) == WAIT_OBJECT_0) ++woken;
    });
  SetEvent(event.handle);
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, 1);
}

TEST(Event, NamedEventsAreRefused) {
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Name"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(WaitForMultiple, AnyAnswersLowestSignalledIndex) {
  EventHandle first(true, false), second(true, true), third(true, true);
  const HANDLE handles[] = {first.handle, second.handle, third.handle};
  // Index 0 is not signalled while 1 and 2 are, so the answer is WAIT_OBJECT_0 + 1 and not + 2.
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
}

TEST(WaitForMultiple, AllWaitsForEveryObjectAndTakesThemTogether) {
  EventHandle manual(true, true), automatic(false, false);
  const HANDLE handles[] = {manual.handle, automatic.handle};
  // Only the manual event is signalled, so a wait for all runs into its 20 ms limit.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 20), WAIT_TIMEOUT);
  std::thread setter([&] { SetEvent(automatic.handle); });
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, kBound), WAIT_OBJECT_0);
  setter.join();
  // The successful wait for all took the auto-reset signal but left the manual event set, as these
  // two polls show.
  EXPECT_EQ(WaitForSingleObject(automatic.handle, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual.handle, 0), WAIT_OBJECT_0);
}

TEST(WaitForMultiple, WaitForAllLeavesAutoResetAloneWhenNotAllSignalled) {
  EventHandle automatic(false, true), other(true, false);
  const HANDLE handles[] = {automatic.handle, other.handle};
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_TIMEOUT);
  // Had the failed wait for all taken the signal of `automatic`, this poll would time out.
  EXPECT_EQ(WaitForSingleObject(automatic.handle, 0), WAIT_OBJECT_0);
}

TEST(WaitForMultiple, RefusesBadArguments) {
  EventHandle event(true, true);
  const HANDLE twice[] = {event.handle, event.handle};
  // The second case claims far more handles than the array's two, so the count has to be refused
  // before the handles are read. The third fails only because one handle appears twice in a wait
  // for all.
  struct Case {
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  } cases[] = {
      {0, twice, FALSE, ERROR_INVALID_PARAMETER},
      {MAXIMUM_WAIT_OBJECTS + 1, twice, FALSE, ERROR_INVALID_PARAMETER},
      {2, twice, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // For a wait for any, the same handle twice is allowed, and the lower index is reported.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
}

TEST(Handle, StaleAndForeignHandlesAreRefused) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  // A closed handle, an invented value, null and INVALID_HANDLE_VALUE must be refused alike.
  const HANDLE refused[] = {event, reinterpret_cast<HANDLE>(0x12345), nullptr, INVALID_HANDLE_VALUE};
  for (HANDLE handle : refused) {
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Cleared again so that the error of the failed wait cannot pass for that of CloseHandle.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(handle));
  }
}

TEST(Handle, ThreadHandleIsNoEvent) {
  HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  SetLastError(0);
  // A live handle of the wrong kind gives the same error as a bad one, and the thread can still be
  // waited on afterwards.
  EXPECT_FALSE(SetEvent(thread));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
  CloseHandle(thread);
}

TEST(Handle, DuplicateNamesTheSameObjectAndOutlivesTheOriginal) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE copy = nullptr;
  // DUPLICATE_CLOSE_SOURCE closes `event` within the call. From here on `copy` alone keeps the
  // object alive, and closing `event` again must fail.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE,
                              DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
  EXPECT_NE(copy, event);
  EXPECT_FALSE(CloseHandle(event));
  SetEvent(copy);
  EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(copy));
}

}  // namespace
