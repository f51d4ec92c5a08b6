#include "platform/base/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, CountersAdvanceAcrossASleep) {
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  const ULONGLONG ticksBefore = GetTickCount64();
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  Sleep(20);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_GE(GetTickCount64() - ticksBefore, 19u);
  EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 19);
}

}  // namespace
