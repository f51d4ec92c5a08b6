/*
 * Checks the SAFEARRAY functions against expected bounds, element copying, locking and creation
 * limits. Each test builds its array into the fixture's shared pointer, works on it through the
 * API, and leaves it for TearDown to destroy. That final destroy must itself succeed, so a test
 * has to undo every lock it takes before it ends.
 */
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

namespace {

class SafeArrayTest : public ::testing::Test {
 protected:
  // Runs after every test, including one that created nothing: destroying a null array returns
  // S_OK. Tests must not free the array themselves, or it would be destroyed twice.
  void TearDown() override { EXPECT_EQ(SafeArrayDestroy(array), S_OK); }
  SAFEARRAY* array = nullptr;
};

TEST_F(SafeArrayTest, VectorHasItsBoundsAndDimension) {
  array = SafeArrayCreateVector(VT_VARIANT, 1, 3);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(array), sizeof(VARIANT));
  EXPECT_EQ(array->rgsabound[0].cElements, 3u);
  LONG lower = 0;
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  // Dimensions are numbered from 1, so 0 and 2 both miss the single dimension.
  EXPECT_EQ(SafeArrayGetLBound(array, 0, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), DISP_E_BADINDEX);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
  EXPECT_EQ(vt, VT_VARIANT);
}

TEST_F(SafeArrayTest, EmptyVectorHasUpperBoundBelowLower) {
  array = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  ASSERT_NE(array, nullptr);
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  // The upper bound is lower + count - 1, here 0 + 0 - 1 = -1, so even index 0 is out of range.
  EXPECT_EQ(upper, -1);
  LONG index = 0;
  VARIANT value;
  EXPECT_EQ(SafeArrayGetElement(array, &index, &value), DISP_E_BADINDEX);
}

TEST_F(SafeArrayTest, ElementsOutsideTheBoundsAreRefused) {
  array = SafeArrayCreateVector(VT_VARIANT, 1, 2);
  VARIANT value;
  value.vt = VT_I4;
  value.lVal = 5;
  // The bounds are 1 to 2, so 0 and 3 are the nearest misses on either side.
  for (LONG index : {0, 3, -1}) {
    EXPECT_EQ(SafeArrayPutElement(array, &index, &value), DISP_E_BADINDEX) << index;
    VARIANT out;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &out), DISP_E_BADINDEX) << index;
  }
  for (LONG index : {1, 2}) EXPECT_EQ(SafeArrayPutElement(array, &index, &value), S_OK) << index;
}

TEST_F(SafeArrayTest, VariantElementsAreCopiedInAndOut) {
  array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"first");
  LONG index = 1;
  ASSERT_EQ(SafeArrayPutElement(array, &index, &text), S_OK);
  // The caller's string is freed before the element is read back, so the text found later must
  // belong to the array.
  VariantClear(&text);

  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(out.bstrVal), u"first");
  VariantClear(&out);

  VARIANT* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
  // Element 0 was never put, and creation leaves it as an empty variant.
  EXPECT_EQ(data[0].vt, VT_EMPTY);
  EXPECT_EQ(data[1].vt, VT_BSTR);
  EXPECT_NE(data[1].bstrVal, out.bstrVal);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
}

TEST_F(SafeArrayTest, LockedArrayCannotBeDestroyed) {
  array = SafeArrayCreateVector(VT_I4, 0, 1);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  // The one lock is already gone, so a second release is an error. The array is unlocked by now,
  // which lets TearDown destroy it.
  EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
}

TEST_F(SafeArrayTest, CopyIsDeep) {
  array = SafeArrayCreateVector(VT_BSTR, 5, 1);
  LONG index = 5;
  BSTR text = SysAllocString(u"deep");
  // A BSTR element is passed as the string pointer itself, not as the address of a variable
  // holding it.
  SafeArrayPutElement(array, &index, text);
  SysFreeString(text);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
  BSTR original = nullptr;
  BSTR copied = nullptr;
  // SafeArrayPtrOfIndex yields the address of the slot, not the string. Both variables therefore
  // hold slot addresses, and the comparison casts and dereferences them to reach the strings.
  SafeArrayPtrOfIndex(array, &index, reinterpret_cast<void**>(&original));
  SafeArrayPtrOfIndex(copy, &index, reinterpret_cast<void**>(&copied));
  EXPECT_NE(*reinterpret_cast<BSTR*>(original), *reinterpret_cast<BSTR*>(copied));
  LONG lower = 0;
  SafeArrayGetLBound(copy, 1, &lower);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST_F(SafeArrayTest, TwoDimensionsKeepTheirOwnBounds) {
  // Each bound is a count followed by a lower limit: dimension 1 runs 0 to 1, dimension 2 runs 10
  // to 12.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 10}};
  array = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 2u);
  LONG lower = 0;
  LONG upper = 0;
  SafeArrayGetLBound(array, 2, &lower);
  SafeArrayGetUBound(array, 2, &upper);
  EXPECT_EQ(lower, 10);
  EXPECT_EQ(upper, 12);
  // The index vector names the last dimension first.
  LONG indices[2] = {12, 1};
  LONG value = 77;
  ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
  LONG out = 0;
  ASSERT_EQ(SafeArrayGetElement(array, indices, &out), S_OK);
  EXPECT_EQ(out, 77);
  // Reversed, 1 is tested against 10 to 12 and 12 against 0 to 1, so both indices miss.
  LONG swapped[2] = {1, 12};
  EXPECT_EQ(SafeArrayGetElement(array, swapped, &out), DISP_E_BADINDEX);
}

TEST_F(SafeArrayTest, UnsupportedTypesAndShapesGiveNoArray) {
  SAFEARRAYBOUND bound{1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  // The element count alone, (2^32 - 1)^2, nearly fills 64 bits, and multiplying by the size of a
  // VARIANT overflows it. Creation has to notice this instead of allocating a wrapped, smaller
  // size.
  SAFEARRAYBOUND huge[2] = {{0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

}  // namespace
