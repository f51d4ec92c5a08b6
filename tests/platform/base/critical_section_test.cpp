/*
 * Checks mutual exclusion and re-entry of critical sections, and the return values and atomicity
 * of the interlocked functions. The threaded tests let eight threads work on one counter and
 * compare the total after joining them, so a lost update shows as a smaller number. The ownership
 * test tries the lock from short-lived threads, because the owning thread itself would get in.
 */
#include "platform/base/critical_section.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/interlocked.h"

namespace {

class CriticalSectionTest : public ::testing::Test {
 protected:
  CriticalSectionTest() { InitializeCriticalSection(&m_section); }
  ~CriticalSectionTest() override { DeleteCriticalSection(&m_section); }
  CRITICAL_SECTION m_section;
};

TEST_F(CriticalSectionTest, GuardsSharedDataAcrossThreads) {
  long counter = 0;  // plain data: the thread sanitizer sees any unguarded access
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        EnterCriticalSection(&m_section);
        ++counter;
        LeaveCriticalSection(&m_section);
      }
    });
  for (auto& thread : threads) thread.join();
  // 8 threads times 1000 rounds.
  EXPECT_EQ(counter, 8000);
}

TEST_F(CriticalSectionTest, OwnerMayEnterAgainOthersMayNot) {
  EnterCriticalSection(&m_section);
  // The owner's second entry raises its hold to two, so two leaves are needed before others get
  // in.
  EXPECT_TRUE(TryEnterCriticalSection(&m_section));
  BOOL otherEntered = TRUE;
  // Joining at once orders the thread's write to otherEntered before the check below.
  std::thread([&] { otherEntered = TryEnterCriticalSection(&m_section); }).join();
  EXPECT_FALSE(otherEntered);
  LeaveCriticalSection(&m_section);
  std::thread([&] { otherEntered = TryEnterCriticalSection(&m_section); }).join();
  EXPECT_FALSE(otherEntered) << "still owned once";
  LeaveCriticalSection(&m_section);
  std::thread([&] {
    otherEntered = TryEnterCriticalSection(&m_section);
    // Only the owning thread may leave, so this must happen before the thread ends; otherwise the
    // fixture would delete a section still held.
    if (otherEntered) LeaveCriticalSection(&m_section);
  }).join();
  EXPECT_TRUE(otherEntered);
}

TEST(Interlocked, AnswersDocumentedValues) {
  LONG volatile value = 5;
  // Increment and decrement return the new value; the exchanging calls below return the one they
  // replaced.
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
  EXPECT_EQ(value, 12);
  // The new value comes before the comparand: 12 is not 7, so 1 is not stored and the old 12 comes
  // back.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 12);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
  EXPECT_EQ(value, 1);
}

TEST(Interlocked, CountsWithoutLossAcrossThreads) {
  LONG volatile count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&count);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(count, 80000);
}

}  // namespace
