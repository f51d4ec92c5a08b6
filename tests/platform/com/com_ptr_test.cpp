/*
 * Checks reference ownership in ComPtr, mostly by reading the object's count after copies, moves,
 * adoption and release. The fixture creates a new object for each test and holds its single
 * reference, so an expected count is one plus the other owners alive at that moment. The module is
 * declared before the pointer and is therefore destroyed after it.
 */
#include "platform/com/com_ptr.h"

#include <gtest/gtest.h>

#include "tests/platform/com/test_interfaces.h"

namespace {

using ombrix::com::ComModule;
using ombrix::com::ComObject;
using ombrix::com::ComPtr;
using ombrix::test::ReferenceCount;

class ComPtrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ComObject<ombrix::test::ApartmentThing>::CreateInstance(module, nullptr, IID_IThing,
                                                                      thing.ReleaseAndGetVoidAddress()),
              S_OK);
  }
  ComModule module;
  ComPtr<IThing> thing;
};

TEST_F(ComPtrTest, CopiesAddAndDestructionReleases) {
  {
    ComPtr<IThing> copy = thing;
    EXPECT_EQ(ReferenceCount(thing.Get()), 2u);
    ComPtr<IThing> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(ReferenceCount(thing.Get()), 2u);
    // Converting to a base interface takes a reference of its own: thing, moved and base make 3,
    // while copy gave its share up in the move.
    ComPtr<IUnknown> base = moved;
    EXPECT_EQ(ReferenceCount(thing.Get()), 3u);
  }
  EXPECT_EQ(ReferenceCount(thing.Get()), 1u);
}

TEST_F(ComPtrTest, AdoptTakesTheReferenceAndDetachGivesItBack) {
  IThing* raw = thing.Detach();
  EXPECT_FALSE(thing);
  {
    // Adopt takes over the detached reference without adding one, so the count stays at 1; CopyTo
    // does add one, which the caller must release.
    ComPtr<IThing> adopted = ComPtr<IThing>::Adopt(raw);
    EXPECT_EQ(ReferenceCount(raw), 1u);
    IThing* out = nullptr;
    EXPECT_EQ(adopted.CopyTo(&out), S_OK);
    EXPECT_EQ(ReferenceCount(raw), 2u);
    out->Release();
    thing = adopted;
  }
  EXPECT_EQ(ReferenceCount(thing.Get()), 1u);
}

TEST_F(ComPtrTest, AsQueriesAnotherInterface) {
  ComPtr<IOther> other = thing.As<IOther>();
  ASSERT_TRUE(other);
  LONG doubled = 0;
  other->Twice(21, &doubled);
  EXPECT_EQ(doubled, 42);
  ComPtr<INotImplemented> missing;
  EXPECT_EQ(thing.As(&missing), E_NOINTERFACE);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(ComPtr<IThing>().As<IOther>());
}

TEST_F(ComPtrTest, TypedQueryInterfaceNamesTheIid) {
  IOther* other = nullptr;
  ASSERT_EQ(thing->QueryInterface(&other), S_OK);
  other->Release();
  ASSERT_EQ(thing->QueryInterface(IID_PPV_ARGS(&other)), S_OK);
  other->Release();
}

TEST_F(ComPtrTest, ReleaseAndGetAddressOfDropsTheOldReference) {
  ComPtr<IThing> copy = thing;
  EXPECT_EQ(ReferenceCount(thing.Get()), 2u);
  EXPECT_EQ(*copy.ReleaseAndGetAddressOf(), nullptr);
  EXPECT_EQ(ReferenceCount(thing.Get()), 1u);
}

}  // namespace
