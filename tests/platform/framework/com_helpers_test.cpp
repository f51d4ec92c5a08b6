/*
 * Checks the COM pointer, string and variant wrappers by watching the reference count of one
 * object and the type tags, lengths and null states the wrappers leave behind. The fixture creates
 * the object with a single reference and hands it to its tests as a raw pointer. Its teardown
 * expects that reference to be the last, so a leaked one fails there even when the test's own
 * checks passed. The BSTR test and the variant constructor test hold no object and run without the
 * fixture.
 */
#include <gtest/gtest.h>

#include "platform/com/apartment.h"
#include "platform/framework/com_bstr.h"
#include "platform/framework/com_ptr.h"
#include "platform/framework/com_variant.h"
#include "tests/platform/com/test_interfaces.h"
#include "tests/support/temp_directory.h"

namespace {

using ombrix::com::ComModule;
using ombrix::com::ComObject;
using ombrix::test::ReferenceCount;

class ComHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ComObject<ombrix::test::ApartmentThing>::CreateInstance(module, nullptr, IID_IThing,
                                                                      reinterpret_cast<void**>(&thing)),
              S_OK);
  }
  void TearDown() override {
    // Release returns the count that remains, so 0 shows that the wrappers gave back what they
    // took. The module's lock count is read afterwards because the object must be gone by then.
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(module.GetLockCount(), 0);
  }
  ComModule module;
  IThing* thing = nullptr;
};

TEST_F(ComHelpersTest, ComPtrCountsItsReferences) {
  {
    CComPtr<IThing> held(thing);
    EXPECT_EQ(ReferenceCount(thing), 2u);
    CComPtr<IThing> copy = held;
    EXPECT_EQ(ReferenceCount(thing), 3u);
    copy = nullptr;
    EXPECT_EQ(ReferenceCount(thing), 2u);
    IThing* out = nullptr;
    held.CopyTo(&out);
    EXPECT_EQ(ReferenceCount(thing), 3u);
    // CopyTo handed out a reference of its own, which a raw pointer has to give back by hand.
    out->Release();
    CComPtr<IOther> other;
    ASSERT_EQ(held.QueryInterface(&other), S_OK);
    EXPECT_TRUE(held.IsEqualObject(other));
    LONG value = 0;
    held->GetValue(&value);
    EXPECT_EQ(value, 7);
  }
  // held and other were still alive at the end of the scope, so their destructors brought the
  // count back to the fixture's one.
  EXPECT_EQ(ReferenceCount(thing), 1u);
}

TEST_F(ComHelpersTest, ComPtrAddressReleasesWhatItHeld) {
  CComPtr<IThing> held(thing);
  // Taking the address drops the held reference (2 falls to 1) and empties the pointer, so a
  // callee can write into the slot without leaking the old one.
  IThing** slot = &held;
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(ReferenceCount(thing), 1u);
  // Attach takes over a reference without adding one, so one is added first.
  thing->AddRef();
  held.Attach(thing);
  EXPECT_EQ(ReferenceCount(thing), 2u);
  // Detach gives up the pointer without releasing it; this Release balances the AddRef above.
  held.Detach()->Release();
}

TEST_F(ComHelpersTest, QIPtrAsksForItsInterface) {
  CComQIPtr<IOther> other(static_cast<IUnknown*>(thing));
  ASSERT_TRUE(other);
  LONG doubled = 0;
  other->Twice(4, &doubled);
  EXPECT_EQ(doubled, 8);
  CComQIPtr<INotImplemented> missing(static_cast<IUnknown*>(thing));
  EXPECT_TRUE(!missing);
  // The assignment queries for IOther again and drops the old reference, so the count is the
  // fixture's plus this one.
  other = static_cast<IUnknown*>(thing);
  EXPECT_EQ(ReferenceCount(thing), 2u);
}

TEST_F(ComHelpersTest, CoCreateInstanceOfAnUnregisteredClassLeavesNull) {
  ombrix::test::IsolatedMachine machine;
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  CComPtr<IThing> created(thing);
  EXPECT_EQ(created.CoCreateInstance(ombrix::com::MakeGuid("{6A1E0F10-0000-4000-8000-0000000000D9}")),
            REGDB_E_CLASSNOTREG);
  EXPECT_TRUE(!created);
  EXPECT_EQ(ReferenceCount(thing), 1u) << "the pointer held before was released";
  CoUninitialize();
}

TEST(ComBstr, KeepsLengthAndAppends) {
  const char16_t withNul[] = u"a\0b";
  // The length is passed because the text has a NUL inside; measured up to its terminator it would
  // be 1.
  CComBSTR text(3, withNul);
  EXPECT_EQ(text.Length(), 3u);
  CComBSTR copy = text;
  EXPECT_NE(copy.m_str, text.m_str);
  EXPECT_EQ(copy.Length(), 3u);
  EXPECT_TRUE(copy == text);
  ASSERT_EQ(copy.Append(u"cd"), S_OK);
  EXPECT_EQ(copy.View(), std::u16string_view(u"a\0bcd", 5));
  CComBSTR empty;
  EXPECT_TRUE(!empty);
  EXPECT_EQ(empty.Length(), 0u);
  empty += u"x";
  EXPECT_TRUE(empty == u"x");
  BSTR out = nullptr;
  EXPECT_EQ(empty.CopyTo(&out), S_OK);
  EXPECT_EQ(SysStringLen(out), 1u);
  SysFreeString(out);
  BSTR* slot = &empty;
  EXPECT_EQ(*slot, nullptr);
  *slot = SysAllocString(u"filled");
  EXPECT_TRUE(empty == u"filled");
}

TEST_F(ComHelpersTest, ComVariantOwnsItsValue) {
  {
    CComVariant object(static_cast<IUnknown*>(thing));
    EXPECT_EQ(object.vt, VT_UNKNOWN);
    EXPECT_EQ(ReferenceCount(thing), 2u);
    CComVariant copy = object;
    EXPECT_EQ(ReferenceCount(thing), 3u);
    copy.Clear();
    EXPECT_EQ(copy.vt, VT_EMPTY);
    VARIANT raw;
    ASSERT_EQ(object.Detach(&raw), S_OK);
    EXPECT_EQ(object.vt, VT_EMPTY);
    EXPECT_EQ(ReferenceCount(thing), 2u);
    // The value moves from raw to copy without a new reference, and raw is marked empty, so just
    // one owner releases it.
    ASSERT_EQ(copy.Attach(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
  }
  EXPECT_EQ(ReferenceCount(thing), 1u);
}

TEST(ComVariant, ConstructorsPickTheirTypes) {
  EXPECT_EQ(CComVariant(true).boolVal, VARIANT_TRUE);
  EXPECT_EQ(CComVariant(5).vt, VT_I4);
  EXPECT_EQ(CComVariant(2.5).vt, VT_R8);
  EXPECT_EQ(CComVariant(2.5, VT_DATE).vt, VT_DATE);
  CComVariant text(u"abc");
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(text.bstrVal), u"abc");
  CComVariant number(42);
  ASSERT_EQ(number.ChangeType(VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(number.bstrVal), u"42");
  CComVariant target;
  // "abc" is not a number, so the conversion fails and target keeps the empty value it started
  // with.
  ASSERT_EQ(target.ChangeType(VT_I4, &text), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(target.vt, VT_EMPTY);
  CComVariant moved = std::move(text);
  EXPECT_EQ(moved.vt, VT_BSTR);
  EXPECT_EQ(text.vt, VT_EMPTY);
}

}  // namespace
