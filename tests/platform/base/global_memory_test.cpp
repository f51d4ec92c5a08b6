/*
 * Tests the Windows-style global heap calls: allocating, locking, measuring and freeing blocks.
 * Each test makes its own handles and judges a call by its return value and, where a refusal is
 * expected, by the thread's last error as well. GlobalLock turns a handle into a pointer, so the
 * bytes are reached only after a lock.
 */
#include "platform/base/global_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace {

TEST(GlobalMemory, BlocksHaveTheirSizeAndZeroFillWhenAsked) {
  // GPTR and GHND are the fixed and moveable flags joined with GMEM_ZEROINIT, so both kinds run
  // with and without zeroing. The last row asks for 0 bytes and must still give a handle that
  // locks.
  const struct {
    UINT flags;
    SIZE_T size;
  } cases[] = {{GMEM_FIXED, 16}, {GPTR, 100}, {GMEM_MOVEABLE, 7}, {GHND, 4096}, {GHND, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " size " << c.size);
    HGLOBAL block = GlobalAlloc(c.flags, c.size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), c.size);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    if (c.flags & GMEM_ZEROINIT) {
      EXPECT_TRUE(std::all_of(bytes, bytes + c.size, [](unsigned char b) { return b == 0; }));
    }
    // Writes every byte to show that the whole size is usable; it has to come after the zero
    // check, which it would spoil.
    std::memset(bytes, 0xAB, c.size);
    if (c.flags & GMEM_MOVEABLE) {
      EXPECT_NE(static_cast<void*>(block), static_cast<void*>(bytes)) << "a moveable block's handle is no address";
      EXPECT_EQ(GlobalLock(block), bytes) << "locked again, the same memory";
    } else {
      EXPECT_EQ(static_cast<void*>(block), static_cast<void*>(bytes)) << "a fixed block's handle is its address";
    }
    // A moveable block is still locked twice at this point, and the free must succeed all the
    // same.
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
}

TEST(GlobalMemory, UnlockCountsTheLocksOfMoveableBlocks) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(GlobalLock(block), nullptr);
  ASSERT_NE(GlobalLock(block), nullptr);
  EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
  // A non-zero error is planted so that ERROR_SUCCESS below can only have been set by the unlock
  // that takes the count from 1 to 0.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "unlocked now";
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  GlobalFree(block);
}

TEST(GlobalMemory, FreedAndMadeUpHandlesAreRefused) {
  HGLOBAL freed = GlobalAlloc(GHND, 8);
  ASSERT_EQ(GlobalFree(freed), nullptr);
  HGLOBAL madeUp = reinterpret_cast<HGLOBAL>(static_cast<ULONG_PTR>(0x5000));
  for (HGLOBAL bad : {freed, madeUp, static_cast<HGLOBAL>(nullptr)}) {
    // Cleared for each handle, so that an error left by the previous one cannot satisfy the check
    // after GlobalLock.
    SetLastError(0);
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_FALSE(GlobalUnlock(bad));
    EXPECT_EQ(GlobalFree(bad), bad) << "a failed free answers the handle";
  }
}

TEST(GlobalMemory, UnknownFlagsAreRefused) {
  SetLastError(0);
  EXPECT_EQ(GlobalAlloc(0x8000, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
