/*
 * Checks thread ids, exit codes, suspension, waits and handle duplication against real threads.
 * RecordId is the shared start routine: it stores its thread id in the caller's Report, waits on
 * `release` if one is given, and returns 42 as the exit code. Tests that read the Report do so
 * after the thread handle is signalled, when the thread's write is complete.
 */
#include "platform/base/thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "platform/base/event.h"
#include "platform/base/handle.h"
#include "platform/base/last_error.h"
#include "platform/base/wait.h"

namespace {

constexpr DWORD kBound = 10'000;

struct Report {
  DWORD id = 0;
  HANDLE release = nullptr;
};

DWORD RecordId(LPVOID parameter) {
  auto* report = static_cast<Report*>(parameter);
  report->id = GetCurrentThreadId();
  // The bound lets the thread end by itself after 10 seconds if a test stops before it sets
  // `release`.
  if (report->release) WaitForSingleObject(report->release, kBound);
  return 42;
}

TEST(Thread, IdsAreTheKernels) {
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
}

TEST(Thread, RunsReportsIdAndExitCode) {
  Report report;
  // Holds the thread inside RecordId, so the checks before SetEvent see it running and not already
  // ended.
  report.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, RecordId, &report, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(thread), id);

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

  SetEvent(report.release);
  ASSERT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
  EXPECT_EQ(report.id, id);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
  CloseHandle(report.release);
}

TEST(Thread, SuspendedThreadWaitsForResume) {
  Report report;
  HANDLE thread = CreateThread(nullptr, 0, RecordId, &report, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  // Without a `release` event a started thread would end at once, so a timeout after 30 ms shows
  // that it is still suspended.
  EXPECT_EQ(WaitForSingleObject(thread, 30), WAIT_TIMEOUT);
  // The result is the suspend count from before the call: 1 here, and 0 below once the thread has
  // run.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
  EXPECT_EQ(report.id, GetThreadId(thread));
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
}

TEST(Thread, WaitForAnyOfSeveralThreads) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Report blocked{0, release};
  Report quick;
  HANDLE threads[] = {CreateThread(nullptr, 0, RecordId, &blocked, 0, nullptr),
                      CreateThread(nullptr, 0, RecordId, &quick, 0, nullptr)};
  // Only the thread at index 1 can end while `release` is unset, hence WAIT_OBJECT_0 + 1.
  EXPECT_EQ(WaitForMultipleObjects(2, threads, FALSE, kBound), WAIT_OBJECT_0 + 1);
  SetEvent(release);
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, kBound), WAIT_OBJECT_0);
  for (HANDLE thread : threads) CloseHandle(thread);
  CloseHandle(release);
}

TEST(Thread, DuplicatedCurrentThreadIsSignalledWhenItEnds) {
  HANDLE handle = nullptr;
  DWORD id = 0;
  std::thread other([&] {
    id = GetCurrentThreadId();
    // GetCurrentThread returns a pseudo handle that means whichever thread uses it. Duplicating it
    // gives a real handle that still names `other` after that thread has ended.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &handle, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  });
  other.join();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetThreadId(handle), id);
  EXPECT_EQ(WaitForSingleObject(handle, kBound), WAIT_OBJECT_0);
  CloseHandle(handle);
}

TEST(Thread, RefusesMissingStartAndBadHandles) {
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeThread(reinterpret_cast<HANDLE>(0x999), &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Failure is -1, because 0 is a valid previous suspend count.
  EXPECT_EQ(ResumeThread(nullptr), static_cast<DWORD>(-1));
}

}  // namespace
