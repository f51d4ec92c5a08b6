/*
 * Exercises VariantInit, VariantClear, VariantCopy and VariantCopyInd with regard to who owns
 * what. Copies are compared by pointer as well as by content, and array sources are cleared before
 * their copy is read, so hidden sharing would show. By-reference variants borrow their target:
 * VariantCopy keeps the reference, while VariantCopyInd produces an independent value. Object
 * lifetime is followed through a reference count and the module's lock count.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include "platform/com/safearray.h"
#include "tests/platform/com/test_interfaces.h"

namespace {

using ombrix::test::ReferenceCount;

// VariantInit just resets the type and releases nothing, so it suits a variant that owns nothing,
// like this long. VariantClear is the call for one that holds a resource.
TEST(Variant, InitMakesAnEmptyVariant) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = 5;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearReleasesWhatItOwns) {
  ombrix::com::ComModule module;
  IThing* thing = nullptr;
  ASSERT_EQ(ombrix::com::ComObject<ombrix::test::ApartmentThing>::CreateInstance(module, nullptr, IID_IThing,
                                                                               reinterpret_cast<void**>(&thing)),
            S_OK);
  // The second reference is for the variant, which takes it over without adding its own. After the
  // clear the count is back to 1, the reference released by the test.
  thing->AddRef();
  VARIANT v;
  v.vt = VT_UNKNOWN;
  v.punkVal = thing;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(ReferenceCount(thing), 1u);
  thing->Release();
  EXPECT_EQ(module.GetLockCount(), 0);
}

// VT_VARIANT is valid only together with VT_BYREF or VT_ARRAY, so on its own it is refused like an
// unknown type.
TEST(Variant, ClearRefusesUnknownTypesAndLockedArrays) {
  VARIANT bad;
  bad.vt = 0x0FF0;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  VARIANT bare;
  bare.vt = VT_VARIANT;
  EXPECT_EQ(VariantClear(&bare), DISP_E_BADVARTYPE);

  VARIANT array;
  array.vt = VT_ARRAY | VT_VARIANT;
  array.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  ASSERT_EQ(SafeArrayLock(array.parray), S_OK);
  // A locked array may still be in use through its data pointer, so the clear fails and keeps the
  // type and the array. After the unlock the same call succeeds.
  EXPECT_EQ(VariantClear(&array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(array.vt, VT_ARRAY | VT_VARIANT) << "left as it was";
  SafeArrayUnlock(array.parray);
  EXPECT_EQ(VariantClear(&array), S_OK);
}

TEST(Variant, CopyDuplicatesStringsAndArrays) {
  VARIANT source;
  source.vt = VT_BSTR;
  const char16_t text[] = u"a\0b";
  // The explicit length of 3 keeps the NUL in the middle; a copy that stopped at the terminator
  // would hold just one character.
  source.bstrVal = SysAllocStringLen(text, 3);
  VARIANT copy;
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(std::u16string(copy.bstrVal, SysStringLen(copy.bstrVal)), std::u16string(text, 3));
  VariantClear(&source);
  VariantClear(&copy);

  VARIANT array;
  array.vt = VT_ARRAY | VT_BSTR;
  array.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG index = 0;
  BSTR element = SysAllocString(u"x");
  SafeArrayPutElement(array.parray, &index, element);
  // SafeArrayPutElement stored its own copy of the string, so the original still belongs to the
  // test.
  SysFreeString(element);
  ASSERT_EQ(VariantCopy(&copy, &array), S_OK);
  EXPECT_NE(copy.parray, array.parray);
  // Destroying the source array first shows that the copied array has its own strings, not just
  // its own descriptor.
  VariantClear(&array);
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &out), S_OK);
  EXPECT_EQ(std::u16string(out), u"x");
  SysFreeString(out);
  VariantClear(&copy);
}

// The shallow copy points at the same BSTR variable, so text must outlive it; the deep copy owns a
// new string and needs its own clear.
TEST(Variant, CopyOfAReferenceStaysAReferenceAndCopyIndFollowsIt) {
  BSTR text = SysAllocString(u"shared");
  VARIANT reference;
  reference.vt = VT_BYREF | VT_BSTR;
  reference.pbstrVal = &text;

  VARIANT shallow;
  ASSERT_EQ(VariantCopy(&shallow, &reference), S_OK);
  EXPECT_EQ(shallow.vt, VT_BYREF | VT_BSTR);
  EXPECT_EQ(shallow.pbstrVal, &text);

  VARIANT deep;
  ASSERT_EQ(VariantCopyInd(&deep, &reference), S_OK);
  EXPECT_EQ(deep.vt, VT_BSTR);
  EXPECT_NE(deep.bstrVal, text);
  EXPECT_EQ(std::u16string(deep.bstrVal), u"shared");
  VariantClear(&deep);
  VariantClear(&shallow);  // a reference owns nothing
  SysFreeString(text);
}

TEST(Variant, CopyIndThroughAVariantReferenceAndInPlace) {
  VARIANT target;
  target.vt = VT_I4;
  target.lVal = 12;
  VARIANT reference;
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = &target;
  // Source and destination are the same variant, so the pointer to target must be read before the
  // value replaces it. Afterwards reference is an ordinary long of 12.
  ASSERT_EQ(VariantCopyInd(&reference, &reference), S_OK);
  EXPECT_EQ(reference.vt, VT_I4);
  EXPECT_EQ(reference.lVal, 12);

  LONG number = 99;
  VARIANT numberReference;
  numberReference.vt = VT_BYREF | VT_I4;
  numberReference.plVal = &number;
  VARIANT value;
  ASSERT_EQ(VariantCopyInd(&value, &numberReference), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 99);
}

}  // namespace
