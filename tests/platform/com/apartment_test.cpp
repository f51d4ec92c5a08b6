/*
 * Checks how COM initialisations are counted per thread, and the task memory functions. Each
 * successful call, S_FALSE included, needs one CoUninitialize, while a refused change of mode
 * needs none. The tests balance their calls because a leftover count would carry over into the
 * next test on the same thread.
 */
#include "platform/com/apartment.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/winerror.h"
#include "platform/com/task_memory.h"

namespace {

// The type alone does not tell failure apart, so callers that expect one pass `hr`.
APTTYPE CurrentApartment(HRESULT* hr = nullptr) {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  HRESULT result = CoGetApartmentType(&type, &qualifier);
  if (hr) *hr = result;
  return type;
}

TEST(Apartment, FirstInitialisationSucceedsAndRepeatsAnswerFalse) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(CurrentApartment(), APTTYPE_STA);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  // Two calls above succeeded and one was refused, so the count falls from 2 to 1.
  CoUninitialize();
  EXPECT_EQ(CurrentApartment(), APTTYPE_STA) << "one initialisation is still outstanding";
  CoUninitialize();
  HRESULT hr = S_OK;
  CurrentApartment(&hr);
  EXPECT_EQ(hr, CO_E_NOTINITIALIZED);
}

TEST(Apartment, ChangedModeIsNotCounted) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  HRESULT hr = S_OK;
  CurrentApartment(&hr);
  EXPECT_EQ(hr, CO_E_NOTINITIALIZED);
  EXPECT_EQ(CoInitialize(nullptr), S_OK) << "the thread can start again in the other mode";
  CoUninitialize();
}

TEST(Apartment, EachThreadHasItsOwn) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  HRESULT other = E_FAIL;
  APTTYPE otherType{};
  // Joined at once, so both captured results are complete before they are read.
  std::thread([&] {
    other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    otherType = CurrentApartment();
    CoUninitialize();
  }).join();
  EXPECT_EQ(other, S_OK);
  EXPECT_EQ(otherType, APTTYPE_MTA);
  EXPECT_EQ(CurrentApartment(), APTTYPE_STA);
  CoUninitialize();
}

TEST(TaskMemory, AllocatesReallocatesAndFrees) {
  auto* block = static_cast<char*>(CoTaskMemAlloc(4));
  ASSERT_NE(block, nullptr);
  block[3] = 'x';
  block = static_cast<char*>(CoTaskMemRealloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[3], 'x');
  CoTaskMemFree(block);
  // Freeing null does nothing.
  CoTaskMemFree(nullptr);
}

}  // namespace
