/*
 * Sets different error codes on two threads and checks that neither overwrites the other.
 */
#include "platform/base/last_error.h"

#include <gtest/gtest.h>

#include <thread>

TEST(LastError, IsKeptPerThread) {
  SetLastError(5);
  DWORD other = 0;
  std::thread([&] {
    SetLastError(87);
    other = GetLastError();
  }).join();
  EXPECT_EQ(GetLastError(), 5u);
  EXPECT_EQ(other, 87u);
}
