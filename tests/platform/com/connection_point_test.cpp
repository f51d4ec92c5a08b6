/*
 * Exercises connection points from end to end: a source offers two outgoing interfaces, sinks
 * subscribe with Advise and get a cookie, and a fired event travels through FireInvoke to the
 * Invoke of the connected sinks. The sinks record what reaches them, so the tests can compare
 * member ids, flags and the first argument. Unadvise with the cookie ends the subscription and
 * drops the reference that Advise took.
 */
#include "platform/com/connection_point_impl.h"

#include <gtest/gtest.h>

#include "platform/com/object.h"
#include "tests/platform/com/test_interfaces.h"

struct DTestEvents : public IDispatch {};
OMBRIX_INTERFACE_ID(DTestEvents, "{6A1E0F10-0000-4000-8000-0000000000E1}");
constexpr IID kOtherEvents = ombrix::com::MakeGuid("{6A1E0F10-0000-4000-8000-0000000000E2}");

namespace {

using ombrix::com::ComModule;
using ombrix::com::ComObject;
using ombrix::com::ComPtr;

class Source : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
               public ombrix::com::ConnectionPointContainer {
 public:
  using Interfaces = ombrix::com::InterfaceList<IConnectionPointContainer>;
  // This list decides which interfaces FindConnectionPoint accepts and how many points the
  // enumerator returns, here two.
  Source() : ConnectionPointContainer({IID_DTestEvents, kOtherEvents}) {}
};

class Sink : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>, public DTestEvents {
 public:
  using Interfaces = ombrix::com::InterfaceList<DTestEvents, IDispatch>;
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    events.push_back(member);
    lastFlags = flags;
    // Reads lVal directly, so an event fired at this sink must carry a VT_I4 as its first
    // argument, as Fire does. An event without arguments records -1.
    lastArgument = params->cArgs ? params->rgvarg[0].lVal : -1;
    // Runs last, so a callback that changes subscriptions already finds this event recorded.
    if (onEvent) onEvent();
    return S_OK;
  }
  std::vector<DISPID> events;
  WORD lastFlags = 0;
  LONG lastArgument = 0;
  std::function<void()> onEvent;
};

class ConnectionPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ComObject<Source>::Create(module, &source), S_OK);
    ASSERT_EQ(source->FindConnectionPoint(IID_DTestEvents, point.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(ComObject<Sink>::Create(module, &first), S_OK);
    ASSERT_EQ(ComObject<Sink>::Create(module, &second), S_OK);
  }
  // Sends one VT_I4 argument and no named ones. params points at the local value, which lives
  // until FireInvoke has returned.
  void Fire(DISPID member, LONG argument) {
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = argument;
    DISPPARAMS params{&value, nullptr, 1, 0};
    source->ConnectionPointOf(IID_DTestEvents)->FireInvoke(member, params);
  }
  // Going through DTestEvents gives the same IUnknown pointer for a sink at each call.
  static IUnknown* Unknown(Sink* sink) { return static_cast<DTestEvents*>(sink); }

  ComModule module;
  ComPtr<ComObject<Source>> source;
  ComPtr<IConnectionPoint> point;
  ComPtr<ComObject<Sink>> first;
  ComPtr<ComObject<Sink>> second;
};

TEST_F(ConnectionPointTest, FindsOnlyItsOutgoingInterfaces) {
  ComPtr<IConnectionPoint> other;
  EXPECT_EQ(source->FindConnectionPoint(IID_IThing, other.ReleaseAndGetAddressOf()), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(other);
  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IID_DTestEvents);
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(point->GetConnectionPointContainer(container.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(ombrix::com::IsSameObject(container.Get(), static_cast<IConnectionPointContainer*>(source.Get())));

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(source->EnumConnectionPoints(points.ReleaseAndGetAddressOf()), S_OK);
  IConnectionPoint* found[3] = {};
  ULONG fetched = 0;
  // Asking for 3 when two points exist yields S_FALSE with a count of 2. Each pointer fetched
  // carries a reference, which the loop below releases.
  EXPECT_EQ(points->Next(3, found, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  for (ULONG i = 0; i < fetched; ++i) found[i]->Release();
}

TEST_F(ConnectionPointTest, CookiesAreDistinctAndUnadviseTakesThemOnce) {
  DWORD a = 0;
  DWORD b = 0;
  ASSERT_EQ(point->Advise(Unknown(first.Get()), &a), S_OK);
  ASSERT_EQ(point->Advise(Unknown(second.Get()), &b), S_OK);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(point->Unadvise(a), S_OK);
  EXPECT_EQ(point->Unadvise(a), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(b + 100), CONNECT_E_NOCONNECTION);
  DWORD c = 0;
  // The first sink connects again after giving up cookie a. A new number keeps the old cookie from
  // ending this later connection.
  ASSERT_EQ(point->Advise(Unknown(first.Get()), &c), S_OK);
  EXPECT_NE(c, a) << "a cookie is not given twice";
  EXPECT_EQ(point->Unadvise(b), S_OK);
  EXPECT_EQ(point->Unadvise(c), S_OK);
}

TEST_F(ConnectionPointTest, SinkWithoutTheInterfaceCannotConnect) {
  ComPtr<IThing> thing;
  ASSERT_EQ(ComObject<ombrix::test::ApartmentThing>::CreateInstance(module, nullptr, IID_IThing,
                                                                    thing.ReleaseAndGetVoidAddress()),
            S_OK);
  // Starts at 7 so that a cookie set to 0 on refusal can be told from one left untouched.
  DWORD cookie = 7;
  EXPECT_EQ(point->Advise(thing.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
}

TEST_F(ConnectionPointTest, AdviseHoldsTheSinkUntilUnadvise) {
  EXPECT_EQ(ombrix::test::ReferenceCount(Unknown(first.Get())), 1u);
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(Unknown(first.Get()), &cookie), S_OK);
  EXPECT_EQ(ombrix::test::ReferenceCount(Unknown(first.Get())), 2u);
  point->Unadvise(cookie);
  EXPECT_EQ(ombrix::test::ReferenceCount(Unknown(first.Get())), 1u);
}

TEST_F(ConnectionPointTest, EventsReachEverySinkInOrder) {
  DWORD a = 0;
  DWORD b = 0;
  point->Advise(Unknown(first.Get()), &a);
  point->Advise(Unknown(second.Get()), &b);
  Fire(250, 9);
  EXPECT_EQ(first->events, std::vector<DISPID>{250});
  EXPECT_EQ(second->events, std::vector<DISPID>{250});
  EXPECT_EQ(first->lastFlags, DISPATCH_METHOD);
  EXPECT_EQ(second->lastArgument, 9);
  point->Unadvise(a);
  // Only the second sink is still connected, so the first stays at one event and the second
  // reaches two.
  Fire(251, 1);
  EXPECT_EQ(first->events.size(), 1u);
  EXPECT_EQ(second->events.size(), 2u);
  point->Unadvise(b);
}

TEST_F(ConnectionPointTest, SinkMayUnadviseDuringAnEvent) {
  DWORD a = 0;
  DWORD b = 0;
  point->Advise(Unknown(first.Get()), &a);
  point->Advise(Unknown(second.Get()), &b);
  bool unadvised = false;
  // Runs inside the first sink's Invoke, while the event is still being handed out. The guard is
  // needed because the second Fire calls it again, when cookie b is already gone and Unadvise
  // would return CONNECT_E_NOCONNECTION.
  first->onEvent = [&] {
    if (unadvised) return;
    unadvised = true;
    EXPECT_EQ(point->Unadvise(b), S_OK);
  };
  // Event 1 still reaches both sinks although b is removed midway; event 2 reaches only the first.
  Fire(1, 0);
  EXPECT_EQ(second->events.size(), 1u) << "the event was already on its way";
  Fire(2, 0);
  EXPECT_EQ(second->events.size(), 1u);
  EXPECT_EQ(first->events.size(), 2u);
  point->Unadvise(a);
}

TEST_F(ConnectionPointTest, EnumConnectionsListsSinksWithCookies) {
  DWORD a = 0;
  point->Advise(Unknown(first.Get()), &a);
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.ReleaseAndGetAddressOf()), S_OK);
  CONNECTDATA data;
  ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
  EXPECT_EQ(data.dwCookie, a);
  // pUnk comes with its own reference, hence the Release that follows. IsSameObject compares
  // identity, as two interface pointers to one object may differ.
  EXPECT_TRUE(ombrix::com::IsSameObject(data.pUnk, Unknown(first.Get())));
  data.pUnk->Release();
  EXPECT_EQ(connections->Next(1, &data, nullptr), S_FALSE);
  ComPtr<IEnumConnections> clone;
  // A clone starts at the position of its original, which stands at the end by now. Without the
  // Reset the first Skip on the clone would find nothing.
  connections->Reset();
  ASSERT_EQ(connections->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(clone->Skip(1), S_OK);
  EXPECT_EQ(clone->Skip(1), S_FALSE);
  point->Unadvise(a);
}

TEST_F(ConnectionPointTest, PointKeepsItsContainerAlive) {
  // Both references leave their smart pointers so that they can be released by hand, the
  // container's before the point's.
  IConnectionPoint* raw = point.Detach();
  ComObject<Source>* container = source.Detach();
  static_cast<IConnectionPointContainer*>(container)->Release();
  // The source and the two sinks make 3. Releasing the point afterwards drops the last hold on the
  // source.
  EXPECT_EQ(module.GetLockCount(), 3) << "the source lives on through its connection point";
  raw->Release();
  EXPECT_EQ(module.GetLockCount(), 2) << "only the two sinks are left";
}

}  // namespace
