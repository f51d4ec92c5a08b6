/*
 * Exercises the scriptable property bag that CreateExpandoObject returns, through its IDispatchEx
 * interface. A name is first turned into a DISPID with GetDispID, and values are then stored,
 * read, called or deleted under that id. The fixture makes a fresh object for each of its tests,
 * and its Put and Get wrap the argument blocks. Two tests outside the fixture cover the namespace
 * parent and the release of held values, the latter judged by the module's lock count.
 */
#include "platform/com/expando_object.h"

#include <gtest/gtest.h>

#include "platform/com/platform_module.h"

namespace {

using ombrix::com::ComPtr;

// Holds the BSTR for a single call. As a temporary it lives until the end of the full expression,
// so the string outlasts the call it is passed to and is freed right after.
class Name {
 public:
  explicit Name(const char16_t* text) : m_text(SysAllocString(text)) {}
  ~Name() { SysFreeString(m_text); }
  operator BSTR() const { return m_text; }

 private:
  BSTR m_text;
};

VARIANT Long(LONG value) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

class ExpandoTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use object without
  // checking it.
  void SetUp() override { ASSERT_EQ(ombrix::com::CreateExpandoObject(nullptr, object.ReleaseAndGetAddressOf()), S_OK); }

  // A property put has to name its one argument DISPID_PROPERTYPUT, hence one argument and one
  // named id. This goes through Invoke while Get goes through InvokeEx, so both entry points work
  // on the same members.
  HRESULT Put(DISPID id, VARIANT value) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
  }
  HRESULT Get(DISPID id, VARIANT* result) {
    DISPPARAMS none;
    return object->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result, nullptr, nullptr);
  }

  ComPtr<IDispatchEx> object;
};

TEST_F(ExpandoTest, EnsureCreatesAPropertyThatPutAndGetUse) {
  DISPID id = 0;
  // Without fdexNameEnsure a lookup creates nothing, and the failure still writes the out value:
  // the 0 put there before becomes DISPID_UNKNOWN.
  EXPECT_EQ(object->GetDispID(Name(u"consoleNative"), 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  ASSERT_EQ(object->GetDispID(Name(u"consoleNative"), fdexNameEnsure, &id), S_OK);
  ASSERT_EQ(Put(id, Long(42)), S_OK);
  VARIANT result;
  ASSERT_EQ(Get(id, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 42);
  DISPID again = 0;
  // Ensuring a name that exists finds the member instead of adding a second one, so the id is
  // unchanged.
  EXPECT_EQ(object->GetDispID(Name(u"consoleNative"), fdexNameEnsure, &again), S_OK);
  EXPECT_EQ(again, id);
  // LPOLESTR points to writable characters, so the name sits in a string of its own rather than a
  // literal. The upper-case spelling shows that GetIDsOfNames ignores case.
  std::u16string name = u"CONSOLENATIVE";
  LPOLESTR names[] = {name.data()};
  DISPID found = 0;
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &found), S_OK);
  EXPECT_EQ(found, id);
}

TEST_F(ExpandoTest, CaseSensitiveNamesAreDistinct) {
  DISPID lower = 0;
  DISPID upper = 0;
  ASSERT_EQ(object->GetDispID(Name(u"a"), fdexNameEnsure | fdexNameCaseSensitive, &lower), S_OK);
  // Only "a" exists at this point, so an exact lookup of "A" has to fail; the next call then adds
  // it as a second member.
  EXPECT_EQ(object->GetDispID(Name(u"A"), fdexNameCaseSensitive, &upper), DISP_E_UNKNOWNNAME);
  ASSERT_EQ(object->GetDispID(Name(u"A"), fdexNameEnsure | fdexNameCaseSensitive, &upper), S_OK);
  EXPECT_NE(lower, upper);
  // With flags 0 both members match "A" when case is ignored. Returning the first match would give
  // the id of "a".
  DISPID any = 0;
  EXPECT_EQ(object->GetDispID(Name(u"A"), 0, &any), S_OK);
  EXPECT_EQ(any, upper) << "the exact name is preferred";
}

TEST_F(ExpandoTest, DeletedMemberIsGoneAndComesBackWithItsId) {
  DISPID id = 0;
  ASSERT_EQ(object->GetDispID(Name(u"x"), fdexNameEnsure, &id), S_OK);
  Put(id, Long(1));
  // The member was made as "x" and is deleted as "X": flags 0 ignore case here too.
  EXPECT_EQ(object->DeleteMemberByName(Name(u"X"), 0), S_OK);
  VARIANT result;
  EXPECT_EQ(Get(id, &result), DISP_E_MEMBERNOTFOUND);
  BSTR name = nullptr;
  EXPECT_EQ(object->GetMemberName(id, &name), DISP_E_UNKNOWNNAME);
  DISPID revived = 0;
  ASSERT_EQ(object->GetDispID(Name(u"x"), fdexNameEnsure, &revived), S_OK);
  // A caller that kept the id from before the deletion can go on using it once the name is ensured
  // again. The old value 1 does not come back with it.
  EXPECT_EQ(revived, id);
  ASSERT_EQ(Get(id, &result), S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY) << "a revived member starts empty";
  // The two deletions answer differently when there is nothing to delete: S_OK for an unknown
  // name, S_FALSE for an id without a member.
  EXPECT_EQ(object->DeleteMemberByName(Name(u"never"), 0), S_OK);
  EXPECT_EQ(object->DeleteMemberByDispID(5), S_FALSE);
}

TEST_F(ExpandoTest, EnumerationVisitsLiveMembersInCreationOrder) {
  DISPID ids[3] = {};
  const char16_t* names[] = {u"one", u"two", u"three"};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(object->GetDispID(Name(names[i]), fdexNameEnsure, &ids[i]), S_OK);
  // Removing the middle member leaves a gap between the ids that the enumeration has to step over.
  object->DeleteMemberByDispID(ids[1]);
  std::vector<std::u16string> seen;
  DISPID id = DISPID_STARTENUM;
  // The same variable is the starting point and the result, so each round continues after the
  // member just visited. When none is left the call stops returning S_OK and leaves DISPID_UNKNOWN
  // in it.
  while (object->GetNextDispID(fdexEnumAll, id, &id) == S_OK) {
    BSTR name = nullptr;
    ASSERT_EQ(object->GetMemberName(id, &name), S_OK);
    // The text is copied before the BSTR, which the caller owns, is freed.
    seen.emplace_back(name);
    SysFreeString(name);
  }
  EXPECT_EQ(id, DISPID_UNKNOWN);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"one", u"three"}));
}

TEST_F(ExpandoTest, CallingAPropertyCallsTheStoredObject) {
  ComPtr<IDispatchEx> function;
  ASSERT_EQ(ombrix::com::CreateExpandoObject(nullptr, function.ReleaseAndGetAddressOf()), S_OK);
  DISPID id = 0;
  object->GetDispID(Name(u"f"), fdexNameEnsure, &id);
  VARIANT value;
  value.vt = VT_DISPATCH;
  value.pdispVal = function.Get();
  ASSERT_EQ(Put(id, value), S_OK);
  DWORD properties = 0;
  ASSERT_EQ(object->GetMemberProperties(id, fdexPropCanCall | fdexPropCannotCall, &properties), S_OK);
  // Callability follows from the value held: with an object stored, only the "can call" bit of the
  // two requested comes back.
  EXPECT_EQ(properties, fdexPropCanCall);
  DISPPARAMS none;
  // The stored expando has no DISPID_VALUE: the call reaches it and it answers so.
  EXPECT_EQ(object->InvokeEx(id, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);

  DISPID number = 0;
  object->GetDispID(Name(u"n"), fdexNameEnsure, &number);
  Put(number, Long(3));
  // A stored number cannot be called at all, and its error differs from the one a callable object
  // gives when it lacks a default member.
  EXPECT_EQ(object->InvokeEx(number, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_TYPEMISMATCH);
}

TEST_F(ExpandoTest, HostAccessAndMissingMembers) {
  // SetProperty works by name and creates the member without a prior GetDispID. The cast relies on
  // the fixture's object being an ExpandoObject.
  ASSERT_EQ(static_cast<ombrix::com::ExpandoObject*>(object.Get())->SetProperty(u"title", Long(7)), S_OK);
  DISPID id = 0;
  ASSERT_EQ(object->GetDispID(Name(u"Title"), 0, &id), S_OK);
  VARIANT result;
  ASSERT_EQ(Get(id, &result), S_OK);
  EXPECT_EQ(result.lVal, 7);
  EXPECT_EQ(Get(id + 100, &result), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Put(12, Long(1)), DISP_E_MEMBERNOTFOUND);
  DISPPARAMS none;
  // The member exists, so it is the missing value to store that is refused.
  EXPECT_EQ(object->InvokeEx(id, 0, DISPATCH_PROPERTYPUT, &none, nullptr, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
}

TEST(Expando, NameSpaceParentIsTheOneGiven) {
  ComPtr<IDispatchEx> parent;
  ASSERT_EQ(ombrix::com::CreateExpandoObject(nullptr, parent.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IDispatchEx> child;
  ASSERT_EQ(ombrix::com::CreateExpandoObject(parent.Get(), child.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IUnknown> answered;
  ASSERT_EQ(child->GetNameSpaceParent(answered.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(ombrix::com::IsSameObject(answered.Get(), parent.Get()));
  ASSERT_EQ(parent->GetNameSpaceParent(answered.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_FALSE(answered);
}

TEST(Expando, ValuesAreReleasedWithTheObject) {
  // Other objects in the process may hold locks, so the count is compared with its value at the
  // start instead of with zero.
  const LONG before = ombrix::com::PlatformModule().GetLockCount();
  {
    ComPtr<IDispatchEx> holder;
    ombrix::com::CreateExpandoObject(nullptr, holder.ReleaseAndGetAddressOf());
    ComPtr<IDispatchEx> held;
    ombrix::com::CreateExpandoObject(nullptr, held.ReleaseAndGetAddressOf());
    VARIANT value;
    value.vt = VT_DISPATCH;
    value.pdispVal = held.Get();
    // Locals are destroyed in reverse order, so held lets go before holder does. From then on the
    // stored value keeps the second object alive, and a holder that did not release it would leave
    // the count above before.
    static_cast<ombrix::com::ExpandoObject*>(holder.Get())->SetProperty(u"held", value);
  }
  EXPECT_EQ(ombrix::com::PlatformModule().GetLockCount(), before);
}

}  // namespace
