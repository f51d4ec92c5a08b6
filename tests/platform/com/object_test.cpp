/*
 * Checks the COM object template: interface identity, reference counting, aggregation, and the
 * clean-up when creation fails. Objects are made by ComObject against a module whose lock count
 * tells how many of them are alive, so a count of zero afterwards shows that nothing leaked. The
 * aggregation tests use a hand-written outer object to see which count each interface pointer
 * moves.
 */
#include "platform/com/object.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/com/class_factory.h"
#include "tests/platform/com/test_interfaces.h"

namespace {

using ombrix::com::ComModule;
using ombrix::com::ComObject;
using ombrix::com::ComPtr;
using ombrix::test::ApartmentThing;
using ombrix::test::FreeThing;
using ombrix::test::LonerThing;

// Asks for the interface by the id of its type and returns it as an owned reference, null if the
// object refuses. The HRESULT is passed on only when the caller wants it.
template <class Interface>
ComPtr<Interface> Query(IUnknown* object, HRESULT* hr = nullptr) {
  ComPtr<Interface> result;
  HRESULT answer = object->QueryInterface(ombrix::com::IidOf<Interface>(), result.ReleaseAndGetVoidAddress());
  if (hr) *hr = answer;
  return result;
}

class ObjectTest : public ::testing::Test {
 protected:
  ComPtr<IUnknown> CreateThing() {
    ComPtr<IUnknown> object;
    EXPECT_EQ(ComObject<ApartmentThing>::CreateInstance(module, nullptr, IID_IUnknown, object.ReleaseAndGetVoidAddress()),
              S_OK);
    return object;
  }
  // Each test gets its own module, so lock counts start at zero. Pointers local to a test are gone
  // before the fixture destroys the module.
  ComModule module;
};

TEST_F(ObjectTest, QueryInterfaceFollowsTheIdentityRules) {
  ComPtr<IUnknown> identity = CreateThing();
  ComPtr<IThing> thing = Query<IThing>(identity.Get());
  ComPtr<IOther> other = Query<IOther>(identity.Get());
  ASSERT_TRUE(thing && other);
  // The same IUnknown from every interface.
  EXPECT_EQ(Query<IUnknown>(thing.Get()), identity);
  EXPECT_EQ(Query<IUnknown>(other.Get()), identity);
  // Reflexive, symmetric and transitive.
  EXPECT_EQ(Query<IThing>(thing.Get()), thing);
  EXPECT_EQ(Query<IThing>(other.Get()), thing);
  EXPECT_EQ(Query<IOther>(thing.Get()), other);
  EXPECT_TRUE(ombrix::com::IsSameObject(thing.Get(), other.Get()));
}

TEST_F(ObjectTest, UnknownInterfaceClearsTheOutPointer) {
  ComPtr<IUnknown> identity = CreateThing();
  // Any non-null address would do: it shows that a refusal overwrites the out pointer.
  void* out = &module;
  EXPECT_EQ(identity->QueryInterface(IID_INotImplemented, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(identity->QueryInterface(IID_IThing, nullptr), E_POINTER);
}

TEST_F(ObjectTest, ReferencesAreSharedByAllInterfacesAndTheLastReleaseUnlocks) {
  ComPtr<IUnknown> identity = CreateThing();
  EXPECT_EQ(module.GetLockCount(), 1);
  EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
  IThing* thing = nullptr;
  ASSERT_EQ(identity->QueryInterface(IID_IThing, reinterpret_cast<void**>(&thing)), S_OK);
  // The identity pointer and thing hold one reference each, on one common count.
  EXPECT_EQ(ombrix::test::ReferenceCount(identity.Get()), 2u);
  EXPECT_EQ(thing->AddRef(), 3u);
  // Detach gives up the pointer without releasing it, so the explicit Release is the one that
  // takes the count from 3 to 2.
  EXPECT_EQ(identity.Detach()->Release(), 2u);
  EXPECT_EQ(thing->Release(), 1u);
  // The lock belongs to the object and not to its references: it stays at 1 until the last
  // reference goes.
  EXPECT_EQ(module.GetLockCount(), 1);
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(module.GetLockCount(), 0);
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST_F(ObjectTest, CreateHandsOutTheImplementationWithConstructorArguments) {
  ComPtr<ComObject<ApartmentThing>> object;
  // Create forwards 42 to the constructor and gives back the implementation class itself, so no
  // query is needed to call its methods.
  ASSERT_EQ(ComObject<ApartmentThing>::Create(module, &object, 42), S_OK);
  LONG value = 0;
  object->GetValue(&value);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(ombrix::test::ReferenceCount(static_cast<IThing*>(object.Get())), 1u);
  object.Reset();
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(ObjectTest, FreeThreadedCountSurvivesConcurrentUse) {
  ComPtr<IThing> thing;
  ASSERT_EQ(ComObject<FreeThing>::CreateInstance(module, nullptr, IID_IThing, thing.ReleaseAndGetVoidAddress()), S_OK);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&thing] {
      for (int i = 0; i < 10000; ++i) {
        // Each round takes two references and drops both. If an increment or decrement were lost
        // between the four threads, the final count would not be 1.
        ComPtr<IThing> copy = thing;
        ComPtr<IOther> other = copy.As<IOther>();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ombrix::test::ReferenceCount(thing.Get()), 1u);
}

// An outer object written out by hand, the way any aggregating class behaves: it owns the
// inner's non-delegating unknown and hands out the inner's IThing for IID_IThing.
class Outer final : public IUnknown {
 public:
  // Passing this as the outer object requires asking for IID_IUnknown, the inner's own unknown.
  // The member initializers run before this body, so the count is already 1 if the inner calls
  // back during creation.
  explicit Outer(ComModule& module) {
    m_createResult = ComObject<ApartmentThing>::CreateInstance(module, this, IID_IUnknown,
                                                               m_inner.ReleaseAndGetVoidAddress());
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown)) {
      *object = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    // The inner answers with an IThing whose references count on this object, so no AddRef is made
    // here.
    if (IsEqualIID(iid, IID_IThing)) return m_inner->QueryInterface(iid, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_references; }
  // Reaching 0 deletes nothing, since the tests keep this object on the stack.
  ULONG Release() override { return --m_references; }
  HRESULT createResult() const { return m_createResult; }
  ULONG references() const { return m_references; }
  IUnknown* inner() const { return m_inner.Get(); }

 private:
  ULONG m_references = 1;
  HRESULT m_createResult;
  ComPtr<IUnknown> m_inner;
};

TEST_F(ObjectTest, AggregatedObjectDelegatesToItsOuterUnknown) {
  Outer outer(module);
  ASSERT_EQ(outer.createResult(), S_OK);
  ASSERT_NE(outer.inner(), nullptr);
  EXPECT_NE(outer.inner(), static_cast<IUnknown*>(&outer));

  ComPtr<IThing> thing = Query<IThing>(&outer);
  ASSERT_TRUE(thing);
  // The count starts at 1 and the IThing handed out adds one.
  EXPECT_EQ(outer.references(), 2u) << "the inner interface counts on the outer object";
  // Identity is the outer object's, and the outer's interfaces are reachable from the inner's.
  EXPECT_EQ(Query<IUnknown>(thing.Get()).Get(), static_cast<IUnknown*>(&outer));
  HRESULT hr = S_OK;
  // The query on the inner's IThing is passed to the outer object, which knows just IUnknown and
  // IThing, so IOther is refused even from an interface of the inner.
  EXPECT_FALSE(Query<IOther>(thing.Get(), &hr)) << "the outer object does not expose IOther";
  EXPECT_EQ(hr, E_NOINTERFACE);
  thing.Reset();
  EXPECT_EQ(outer.references(), 1u);
  EXPECT_EQ(ombrix::test::ReferenceCount(outer.inner()), 1u) << "the inner unknown keeps its own count";
}

TEST_F(ObjectTest, AggregationRequiresIUnknown) {
  Outer outer(module);
  void* object = &module;
  // With an outer object, any id but IID_IUnknown is refused, since the outer needs the inner's
  // own unknown to control its lifetime.
  EXPECT_EQ(ComObject<ApartmentThing>::CreateInstance(module, &outer, IID_IThing, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ObjectTest, ClassWithoutAggregationRefusesAnOuter) {
  Outer outer(module);
  void* object = nullptr;
  EXPECT_EQ(ComObject<LonerThing>::CreateInstance(module, &outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  // The same class is created normally without an outer object, so the refusal above is about
  // aggregation alone.
  EXPECT_EQ(ComObject<LonerThing>::CreateInstance(module, nullptr, IID_IThing, &object), S_OK);
  static_cast<IThing*>(object)->Release();
}

// Hides the inherited FinalConstruct with one that fails, to drive creation into its failure path
// after the object has been constructed.
class FailingThing : public ApartmentThing {
 public:
  HRESULT FinalConstruct() { return E_ACCESSDENIED; }
};

TEST_F(ObjectTest, FailedFinalConstructDestroysTheObject) {
  void* object = &module;
  EXPECT_EQ(ComObject<FailingThing>::CreateInstance(module, nullptr, IID_IThing, &object), E_ACCESSDENIED);
  EXPECT_EQ(object, nullptr);
  // A lock left here would mean that the object outlived its failed creation.
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(ObjectTest, UnknownInterfaceAtCreationDestroysTheObject) {
  void* object = &module;
  // Here construction succeeds and the first query fails, so the object has no owner and must go
  // as well.
  EXPECT_EQ(ComObject<ApartmentThing>::CreateInstance(module, nullptr, IID_INotImplemented, &object), E_NOINTERFACE);
  EXPECT_EQ(module.GetLockCount(), 0);
}

}  // namespace
