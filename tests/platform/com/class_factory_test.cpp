/*
 * Checks class factories served from a static table, and the lock count that decides whether a
 * module can unload. GetClassObjectFromTable finds a class id in kClasses and hands out a factory,
 * which in turn creates the objects. Factories, objects and server locks all count in the
 * fixture's ComModule, which is new for each test. Tests that expect a certain count must first
 * release the pointers that should no longer add to it.
 */
#include "platform/com/class_factory.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/platform/com/test_interfaces.h"

namespace {

using ombrix::com::ComModule;
using ombrix::com::ComPtr;

constexpr CLSID kThingClass = ombrix::com::MakeGuid("{6A1E0F10-0000-4000-8000-0000000000C1}");
constexpr CLSID kLonerClass = ombrix::com::MakeGuid("{6A1E0F10-0000-4000-8000-0000000000C2}");
constexpr CLSID kUnknownClass = ombrix::com::MakeGuid("{6A1E0F10-0000-4000-8000-0000000000C3}");

// kUnknownClass has no entry here, which is what makes its lookup fail.
constexpr std::array kClasses = {
    ombrix::com::MakeClassEntry<ombrix::test::ApartmentThing>(kThingClass),
    ombrix::com::MakeClassEntry<ombrix::test::LonerThing>(kLonerClass),
};

class ClassFactoryTest : public ::testing::Test {
 protected:
  // ASSERT_EQ cannot be used in a function that returns a value, so a failed lookup is recorded
  // and the pointer is still returned.
  ComPtr<IClassFactory> Factory(const CLSID& clsid) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(ombrix::com::GetClassObjectFromTable(kClasses, module, clsid, IID_IClassFactory,
                                                   factory.ReleaseAndGetVoidAddress()),
              S_OK);
    return factory;
  }
  // Outlives the ComPtr locals of a test body, whose release still lowers its count.
  ComModule module;
};

TEST_F(ClassFactoryTest, UnknownClassIsNotAvailable) {
  // Starts non-null, so the check below proves that the failed lookup cleared it.
  void* object = &module;
  EXPECT_EQ(ombrix::com::GetClassObjectFromTable(kClasses, module, kUnknownClass, IID_IClassFactory, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ClassFactoryTest, CreatesOneNewObjectPerRequest) {
  ComPtr<IClassFactory> factory = Factory(kThingClass);
  ASSERT_TRUE(factory);
  ComPtr<IThing> first;
  ComPtr<IThing> second;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IThing, first.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IThing, second.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_FALSE(ombrix::com::IsSameObject(first.Get(), second.Get()));
  LONG value = 0;
  first->GetValue(&value);
  EXPECT_EQ(value, 7);
}

TEST_F(ClassFactoryTest, LiveObjectsAndServerLocksHoldTheModule) {
  ComPtr<IClassFactory> factory = Factory(kThingClass);
  ComPtr<IThing> thing;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IThing, thing.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(module.GetLockCount(), 2) << "the factory and the object";
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // The server lock raised the count from 2 to 3; releasing the factory and the object brings it
  // to 1.
  factory.Reset();
  thing.Reset();
  EXPECT_EQ(module.GetLockCount(), 1) << "the server lock alone";
  EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
  // A new factory can undo the lock: the count goes to 2, to 1 with the unlock, and to 0 on
  // release.
  factory = Factory(kThingClass);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Reset();
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST_F(ClassFactoryTest, ExtraUnlockDoesNotGoBelowZero) {
  ComPtr<IClassFactory> factory = Factory(kThingClass);
  // There is no lock to undo. If both calls lowered the count, it would go from the factory's 1 to
  // -2 after the release.
  factory->LockServer(FALSE);
  factory->LockServer(FALSE);
  factory.Reset();
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(ClassFactoryTest, AggregationFollowsTheClass) {
  // An ordinary object serves as the outer one. It is declared before `inner` and so is destroyed
  // after it.
  ComPtr<IUnknown> outerStandIn;
  ASSERT_EQ(Factory(kThingClass)->CreateInstance(nullptr, IID_IUnknown, outerStandIn.ReleaseAndGetVoidAddress()), S_OK);
  ComPtr<IUnknown> inner;
  // COM requires that an aggregated object is first asked for IID_IUnknown.
  EXPECT_EQ(Factory(kThingClass)->CreateInstance(outerStandIn.Get(), IID_IUnknown, inner.ReleaseAndGetVoidAddress()),
            S_OK);
  EXPECT_EQ(Factory(kLonerClass)->CreateInstance(outerStandIn.Get(), IID_IUnknown, inner.ReleaseAndGetVoidAddress()),
            CLASS_E_NOAGGREGATION);
}

TEST_F(ClassFactoryTest, FactoryAnswersOnlyItsInterfaces) {
  ComPtr<IThing> notAFactory;
  EXPECT_EQ(ombrix::com::GetClassObjectFromTable(kClasses, module, kThingClass, IID_IThing,
                                                 notAFactory.ReleaseAndGetVoidAddress()),
            E_NOINTERFACE);
  // A refused request must leave no factory behind that would hold the module.
  EXPECT_EQ(module.GetLockCount(), 0);
}

}  // namespace
