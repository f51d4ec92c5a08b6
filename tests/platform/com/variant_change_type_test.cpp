/*
 * Runs VariantChangeType over tables of source values and compares the HRESULT, the resulting type
 * tag and the converted value. Small builder functions make the sources, and two case structs pair
 * them with expectations for text targets and numeric targets. Further tests cover in-place
 * conversion, by-reference sources, refused target types and objects, where ValueObject serves a
 * fixed value through Invoke and counts the calls. Strings made by Text and strings returned as
 * VT_BSTR results are owned by the test, so they have to be cleared or converted away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "tests/platform/com/test_interfaces.h"

namespace {

VARIANT Real(double value) {
  VARIANT v;
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}
VARIANT Float(float value) {
  VARIANT v;
  v.vt = VT_R4;
  v.fltVal = value;
  return v;
}
VARIANT Long(LONG value) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
// Writes the whole 64-bit member, so a narrower type reads its value from the low bytes: -7 stored
// here reads back as -7 through iVal. Zero bits give a null pointer for VT_DISPATCH and
// VT_UNKNOWN.
VARIANT Of(VARTYPE vt, LONGLONG bits) {
  VARIANT v;
  v.vt = vt;
  v.llVal = bits;
  return v;
}
// VARIANT_TRUE is -1, not 1, which is why the numeric table expects -1 wherever a true value
// becomes a number.
VARIANT Bool(bool value) {
  VARIANT v;
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
VARIANT Date(double value) {
  VARIANT v;
  v.vt = VT_DATE;
  v.date = value;
  return v;
}
// Owns its string; the test clears it.
VARIANT Text(const char16_t* text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

struct TextCase {
  const char* name;
  VARIANT value;
  const char16_t* expected;
};

// Drops the high byte of each code unit, which is lossless only for ASCII such as the expected
// texts here. It lets a failed comparison print readable strings.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A VT_R8 keeps at most 15 significant digits and a VT_R4 seven, so 1.0 / 3 ends after fifteen or
// seven threes. 1e14 still fits in 15 digits and is written out, while 1e15 needs 16 and switches
// to an exponent of at least two digits. Dates count days from 12/30/1899: 46009.75 is 12/18/2025
// plus three quarters of a day, 6 PM. A zero time or a zero day is left out of the text, except
// that 0 itself gives midnight. In -1.25 the day is -1 and the fraction still counts forward,
// giving 6 AM on 12/29/1899.
TEST(VariantChangeType, ToTextGivesTheAutomationTexts) {
  const TextCase cases[] = {
      {"true", Bool(true), u"True"},
      {"false", Bool(false), u"False"},
      {"empty", VARIANT{}, u""},
      {"int", Long(-42), u"-42"},
      {"int max", Long(2147483647), u"2147483647"},
      {"short", Of(VT_I2, -7), u"-7"},
      {"ui4", Of(VT_UI4, 4294967295LL), u"4294967295"},
      {"int type", Of(VT_INT, 12), u"12"},
      {"tenth", Real(0.1), u"0.1"},
      {"third", Real(1.0 / 3), u"0.333333333333333"},
      {"two thirds", Real(2.0 / 3), u"0.666666666666667"},
      {"whole", Real(3), u"3"},
      {"half", Real(-2.5), u"-2.5"},
      {"negative zero", Real(-0.0), u"0"},
      {"1e14", Real(1e14), u"100000000000000"},
      {"15 digits", Real(123456789012345), u"123456789012345"},
      {"1e15", Real(1e15), u"1E+15"},
      {"large integer", Real(9007199254740993.0), u"9.00719925474099E+15"},
      {"1e21", Real(1e21), u"1E+21"},
      {"small", Real(0.0001), u"0.0001"},
      {"smaller", Real(0.00001), u"1E-05"},
      {"tiny", Real(1.5e-300), u"1.5E-300"},
      {"float", Float(0.1f), u"0.1"},
      {"float third", Float(1.0f / 3), u"0.3333333"},
      {"date and time", Date(46009.75), u"12/18/2025 6:00:00 PM"},
      {"date only", Date(2), u"1/1/1900"},
      {"time only", Date(0.5), u"12:00:00 PM"},
      {"zero date", Date(0), u"12:00:00 AM"},
      {"before epoch", Date(-1.25), u"12/29/1899 6:00:00 AM"},
      {"morning", Date(36526 + (9 * 3600 + 5 * 60 + 7) / 86400.0), u"1/1/2000 9:05:07 AM"},
  };
  for (const TextCase& c : cases) {
    VARIANT result;
    ASSERT_EQ(VariantChangeType(&result, &c.value, 0, VT_BSTR), S_OK) << c.name;
    ASSERT_EQ(result.vt, VT_BSTR) << c.name;
    // SysStringLen supplies the length, so a stray NUL or extra characters in the result would
    // show up as a difference.
    EXPECT_EQ(Narrow(std::u16string(result.bstrVal, SysStringLen(result.bstrVal))), Narrow(c.expected)) << c.name;
    VariantClear(&result);
  }
}

// Null, error and null object sources have no text form, unlike VT_EMPTY, which converts to an
// empty string.
TEST(VariantChangeType, ValuesWithoutATextFail) {
  const struct {
    const char* name;
    VARIANT value;
  } cases[] = {
      {"null", Of(VT_NULL, 0)},
      {"error", Of(VT_ERROR, DISP_E_PARAMNOTFOUND)},
      {"null object", Of(VT_DISPATCH, 0)},
      {"unknown", Of(VT_UNKNOWN, 0)},
  };
  for (const auto& c : cases) {
    // The destination starts as a VT_I4 so that a failed call which cleared or overwrote its type
    // would be noticed.
    VARIANT result = Long(5);
    EXPECT_EQ(VariantChangeType(&result, &c.value, 0, VT_BSTR), DISP_E_TYPEMISMATCH) << c.name;
    EXPECT_EQ(result.vt, VT_I4) << "dest is left unchanged: " << c.name;
  }
  // A billion days lies far past the year 9999, where automation dates end. Just the failure is
  // checked here, not the particular code.
  VARIANT outOfRange = Date(1e9);
  VARIANT result;
  EXPECT_TRUE(FAILED(VariantChangeType(&result, &outOfRange, 0, VT_BSTR)));
}

// Converting a string to VT_BSTR must allocate a new string; if both variants shared one pointer,
// the two clears below would free it twice.
TEST(VariantChangeType, StringStaysTheSameAndConvertsInPlace) {
  VARIANT text = Text(u"unchanged");
  VARIANT copy;
  ASSERT_EQ(VariantChangeType(&copy, &text, 0, VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(copy.bstrVal), u"unchanged");
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  VariantClear(&copy);
  VariantClear(&text);

  VARIANT number = Text(u" 12 ");
  // Source and destination are the same variant, so the text has to be parsed before the
  // destination is overwritten. The result is a plain long that owns nothing, hence no clear
  // afterwards.
  ASSERT_EQ(VariantChangeType(&number, &number, 0, VT_I4), S_OK);
  EXPECT_EQ(number.vt, VT_I4);
  EXPECT_EQ(number.lVal, 12);
}

// The references borrow their targets: the string is freed once through its own variable, and only
// the converted result needs a clear.
TEST(VariantChangeType, ByReferenceSourcesAreFollowed) {
  BSTR text = SysAllocString(u"7.5");
  VARIANT reference;
  reference.vt = VT_BYREF | VT_BSTR;
  reference.pbstrVal = &text;
  VARIANT result;
  ASSERT_EQ(VariantChangeType(&result, &reference, 0, VT_R8), S_OK);
  EXPECT_EQ(result.dblVal, 7.5);
  SysFreeString(text);

  VARIANT inner = Long(3);
  VARIANT variantReference;
  variantReference.vt = VT_BYREF | VT_VARIANT;
  variantReference.pvarVal = &inner;
  ASSERT_EQ(VariantChangeType(&result, &variantReference, 0, VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(result.bstrVal), u"3");
  VariantClear(&result);
}

// The expected number is compared just when hr is S_OK; for the failing rows it has no effect.
struct NumberCase {
  const char* name;
  VARIANT value;
  VARTYPE target;
  HRESULT hr;
  double expected;
};

// Widens the result to double, which is exact for all the types listed, so one column can hold
// every expectation. An unlisted type yields NaN, which equals nothing and therefore fails the
// comparison.
double NumberOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4: return v.lVal;
    case VT_R8: return v.dblVal;
    case VT_BOOL: return v.boolVal;
    case VT_I2: return v.iVal;
    case VT_UI4: return v.ulVal;
    case VT_R4: return v.fltVal;
    default: return std::nan("");
  }
}

// Rounding to an integer sends halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4, and the
// text 2.5 follows the same rule. Range is checked against the target, so 2147483648 overflows
// VT_I4 while -2147483648 still fits. Text may carry outer spaces and grouping commas but must be
// a number in full, so 12abc is a type mismatch rather than 12. Conversion to VT_BOOL tests for
// nonzero without rounding first, which makes 0.5 true. The words true and false are accepted for
// VT_BOOL but not for VT_I4.
TEST(VariantChangeType, NumbersAndTextsConvertToNumbers) {
  const NumberCase cases[] = {
      {"r8 to i4 rounds half to even", Real(2.5), VT_I4, S_OK, 2},
      {"r8 to i4 rounds up", Real(3.5), VT_I4, S_OK, 4},
      {"negative rounding", Real(-2.6), VT_I4, S_OK, -3},
      {"i4 overflow", Real(2147483648.0), VT_I4, DISP_E_OVERFLOW, 0},
      {"i4 lower bound", Real(-2147483648.0), VT_I4, S_OK, -2147483648.0},
      {"nan to i4", Real(std::nan("")), VT_I4, DISP_E_OVERFLOW, 0},
      {"i2 overflow", Long(40000), VT_I2, DISP_E_OVERFLOW, 0},
      {"ui4 refuses negatives", Long(-1), VT_UI4, DISP_E_OVERFLOW, 0},
      {"r4 overflow", Real(1e300), VT_R4, DISP_E_OVERFLOW, 0},
      {"bool to i4", Bool(true), VT_I4, S_OK, -1},
      {"empty to i4", VARIANT{}, VT_I4, S_OK, 0},
      {"empty to bool", VARIANT{}, VT_BOOL, S_OK, 0},
      {"null to i4", Of(VT_NULL, 0), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"error to r8", Of(VT_ERROR, 0), VT_R8, DISP_E_TYPEMISMATCH, 0},
      {"text to i4", Text(u"  -17 "), VT_I4, S_OK, -17},
      {"grouped text", Text(u"1,234,567"), VT_I4, S_OK, 1234567},
      {"fraction text to i4", Text(u"2.5"), VT_I4, S_OK, 2},
      {"exponent text", Text(u"1.5e3"), VT_R8, S_OK, 1500},
      {"text overflow", Text(u"99999999999"), VT_I4, DISP_E_OVERFLOW, 0},
      {"not a number", Text(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"empty text", Text(u""), VT_R8, DISP_E_TYPEMISMATCH, 0},
      {"lone sign", Text(u"-"), VT_R8, DISP_E_TYPEMISMATCH, 0},
      {"dangling exponent", Text(u"1e"), VT_R8, DISP_E_TYPEMISMATCH, 0},
      {"true text", Text(u"true"), VT_BOOL, S_OK, -1},
      {"false text", Text(u"False"), VT_BOOL, S_OK, 0},
      {"number text to bool", Text(u"0.5"), VT_BOOL, S_OK, -1},
      {"zero text to bool", Text(u"0"), VT_BOOL, S_OK, 0},
      {"word to bool", Text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, 0},
      {"true text is not a number", Text(u"True"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"r8 to bool", Real(-0.25), VT_BOOL, S_OK, -1},
      {"i4 to r8", Long(-9), VT_R8, S_OK, -9},
      {"date to r8", Date(1.5), VT_R8, S_OK, 1.5},
      {"r8 to r4", Real(0.5), VT_R4, S_OK, 0.5},
  };
  for (const NumberCase& c : cases) {
    // The table is const, so the clear at the end of the loop goes through this copy and frees the
    // string a Text row allocated.
    VARIANT source = c.value;
    VARIANT result;
    EXPECT_EQ(VariantChangeType(&result, &source, 0, c.target), c.hr) << c.name;
    if (c.hr == S_OK) {
      EXPECT_EQ(result.vt, c.target) << c.name;
      EXPECT_EQ(NumberOf(result), c.expected) << c.name;
    }
    VariantClear(&source);
  }
}

// A by-reference type is not a valid target at all, whereas an array type is valid but cannot be
// made from a long, hence the different error.
TEST(VariantChangeType, UnknownTargetTypeIsRefused) {
  VARIANT source = Long(1);
  VARIANT result;
  EXPECT_EQ(VariantChangeType(&result, &source, 0, 0x0FF0), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_BYREF | VT_I4), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_ARRAY | VT_VARIANT), DISP_E_TYPEMISMATCH);
}

// An object whose DISPID_VALUE property is a fixed value.
class ValueObject : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>, public IDispatch {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDispatch>;
  // Takes over whatever the variant owns, since the destructor clears it; the caller must not
  // clear it too. With hasValue false, Invoke refuses every request, which models an object
  // without a default value.
  explicit ValueObject(VARIANT value, bool hasValue = true) : m_value(value), m_hasValue(hasValue) {}
  ~ValueObject() { VariantClear(&m_value); }
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Answers nothing but a property get of DISPID_VALUE without arguments. The flag is tested as a
  // bit, so a caller may combine it with others.
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    // Counted before the checks, so refused calls are included and an unchanged count proves that
    // Invoke was not called at all.
    ++invocations;
    if (!m_hasValue || member != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || params->cArgs != 0)
      return DISP_E_MEMBERNOTFOUND;
    // Hands out a copy, so the caller can clear its result while the object keeps its value for
    // the next read.
    return VariantCopy(result, &m_value);
  }
  int invocations = 0;

 private:
  VARIANT m_value;
  bool m_hasValue;
};

TEST(VariantChangeType, ObjectsConvertThroughTheirValueProperty) {
  ombrix::com::ComModule module;
  {
    ombrix::com::ComPtr<ombrix::com::ComObject<ValueObject>> object;
    ASSERT_EQ(ombrix::com::ComObject<ValueObject>::Create(module, &object, Real(2.5)), S_OK);
    VARIANT source;
    source.vt = VT_DISPATCH;
    // Borrows the pointer held by the ComPtr without adding a reference, so source must not be
    // cleared.
    source.pdispVal = static_cast<IDispatch*>(object.Get());
    VARIANT result;
    ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(result.bstrVal), u"2.5");
    VariantClear(&result);
    EXPECT_EQ(object->invocations, 1);

    // VARIANT_NOVALUEPROP forbids reading the value property: the conversion fails and the count
    // stays at 1.
    EXPECT_EQ(VariantChangeType(&result, &source, VARIANT_NOVALUEPROP, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(object->invocations, 1);

    // A change to VT_UNKNOWN yields the object itself rather than its value, with a reference that
    // the clear below gives back.
    ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_UNKNOWN), S_OK);
    EXPECT_TRUE(ombrix::com::IsSameObject(result.punkVal, source.pdispVal));
    VariantClear(&result);

    ombrix::com::ComPtr<ombrix::com::ComObject<ValueObject>> silent;
    ombrix::com::ComObject<ValueObject>::Create(module, &silent, VARIANT{}, false);
    source.pdispVal = static_cast<IDispatch*>(silent.Get());
    EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  }
  // Checked after the inner block, once both ComPtrs have let go; a reference leaked by a
  // conversion would keep the module locked.
  EXPECT_EQ(module.GetLockCount(), 0);
}

}  // namespace
