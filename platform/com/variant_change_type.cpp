// The automation type coercion behind VariantChangeType.
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/base/text_case.h"
#include "platform/com/date_text.h"
#include "platform/com/dispatch.h"
#include "platform/com/locale.h"
#include "platform/com/number_text.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/com/variant_types.h"

namespace ombrix::com {
namespace {

// Objects whose value property yields another object are followed this far.
constexpr int kMaximumValueDepth = 8;

// A number on its way between two variant types. isInteger selects which of the two fields counts.
// Integers stay in 64 bits because a double is exact only up to 2^53, so a large VT_I8 would lose
// digits if everything passed through real.
struct Scalar {
  bool isInteger = true;
  LONGLONG integer = 0;
  double real = 0;

  double AsReal() const { return isInteger ? static_cast<double>(integer) : real; }
  bool IsNonZero() const { return isInteger ? integer != 0 : real != 0; }
};

Scalar Integer(LONGLONG value) { return Scalar{true, value, 0}; }
Scalar Real(double value) { return Scalar{false, 0, value}; }

// A null BSTR is read as empty text. ParseNumber decides whether the text is a number, and an
// integer result is kept as an integer to stay exact.
HRESULT TextToScalar(BSTR text, Scalar* scalar) {
  std::optional<ParsedNumber> number = ParseNumber(std::u16string_view(text ? text : u"", SysStringLen(text)));
  if (!number) return DISP_E_TYPEMISMATCH;
  *scalar = number->integer ? Integer(*number->integer) : Real(number->real);
  return S_OK;
}

HRESULT ToScalar(const VARIANT& value, Scalar* scalar) {
  switch (value.vt) {
    case VT_EMPTY: *scalar = Integer(0); return S_OK;
    case VT_I1: *scalar = Integer(value.cVal); return S_OK;
    case VT_UI1: *scalar = Integer(value.bVal); return S_OK;
    case VT_I2: *scalar = Integer(value.iVal); return S_OK;
    case VT_UI2: *scalar = Integer(value.uiVal); return S_OK;
    case VT_I4: *scalar = Integer(value.lVal); return S_OK;
    case VT_INT: *scalar = Integer(value.intVal); return S_OK;
    case VT_UI4: *scalar = Integer(value.ulVal); return S_OK;
    case VT_UINT: *scalar = Integer(value.uintVal); return S_OK;
    case VT_I8: *scalar = Integer(value.llVal); return S_OK;
    // Values above 2^63 - 1 do not fit the signed integer field and continue as a double, rounded
    // to its precision: 2^64 - 1 becomes 2^64. Converting such a value to VT_I8 then fails the
    // range check in FitInteger.
    case VT_UI8:
      *scalar = value.ullVal > static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max())
                    ? Real(static_cast<double>(value.ullVal))
                    : Integer(static_cast<LONGLONG>(value.ullVal));
      return S_OK;
    // Any nonzero boolVal counts as true and becomes -1, so True converts to the VT_I4 value -1,
    // not 1.
    case VT_BOOL: *scalar = Integer(value.boolVal ? VARIANT_TRUE : VARIANT_FALSE); return S_OK;
    case VT_R4: *scalar = Real(value.fltVal); return S_OK;
    case VT_R8: *scalar = Real(value.dblVal); return S_OK;
    case VT_DATE: *scalar = Real(value.date); return S_OK;
    case VT_BSTR: return TextToScalar(value.bstrVal, scalar);
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The value in the range of integer type T: real numbers round half to even.
template <class T>
HRESULT FitInteger(const Scalar& scalar, T* out) {
  using Limits = std::numeric_limits<T>;
  if (scalar.isInteger) {
    // The unsigned case needs its own test: the maximum of a 64-bit unsigned type would turn into
    // -1 as a LONGLONG. Negative values are ruled out first, so the cast to ULONGLONG keeps the
    // value.
    if constexpr (Limits::is_signed) {
      if (scalar.integer < static_cast<LONGLONG>(Limits::min()) || scalar.integer > static_cast<LONGLONG>(Limits::max()))
        return DISP_E_OVERFLOW;
    } else {
      if (scalar.integer < 0 || static_cast<ULONGLONG>(scalar.integer) > static_cast<ULONGLONG>(Limits::max()))
        return DISP_E_OVERFLOW;
    }
    *out = static_cast<T>(scalar.integer);
    return S_OK;
  }
  // Rounding comes before the range check, so a fraction can push a value out of range. For BYTE,
  // 254.5 rounds to 254 and fits, while 255.5 rounds to 256 and overflows.
  const double rounded = std::nearbyint(scalar.real);
  // Both bounds are powers of two and so exact as doubles.
  const double lower = static_cast<double>(Limits::min());
  // The bound is exclusive because the largest 64-bit integers have no exact double; 2^63 does.
  // For BYTE, digits is 8 and the bound 256.
  const double upperExclusive = std::ldexp(1.0, Limits::digits);
  // Written as a negated range test so that NaN, for which both comparisons are false, also ends
  // as an overflow and does not reach the cast.
  if (!(rounded >= lower && rounded < upperExclusive)) return DISP_E_OVERFLOW;
  *out = static_cast<T>(rounded);
  return S_OK;
}

// Builds the value in a local variant and assigns it to result only on success, so a failed
// conversion leaves result as it was.
HRESULT FromScalar(const Scalar& scalar, VARTYPE vt, VARIANT* result) {
  VARIANT out;
  out.vt = vt;
  HRESULT hr = S_OK;
  switch (vt) {
    case VT_I1: hr = FitInteger(scalar, &out.cVal); break;
    case VT_UI1: hr = FitInteger(scalar, &out.bVal); break;
    case VT_I2: hr = FitInteger(scalar, &out.iVal); break;
    case VT_UI2: hr = FitInteger(scalar, &out.uiVal); break;
    case VT_I4: hr = FitInteger(scalar, &out.lVal); break;
    case VT_INT: hr = FitInteger(scalar, &out.intVal); break;
    case VT_UI4: hr = FitInteger(scalar, &out.ulVal); break;
    case VT_UINT: hr = FitInteger(scalar, &out.uintVal); break;
    case VT_I8: hr = FitInteger(scalar, &out.llVal); break;
    case VT_UI8: hr = FitInteger(scalar, &out.ullVal); break;
    case VT_BOOL: out.boolVal = scalar.IsNonZero() ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_R8: out.dblVal = scalar.AsReal(); break;
    case VT_R4: {
      const double real = scalar.AsReal();
      // Infinities and NaN pass through to the float; only a finite value too large for it, such
      // as 1E39, is an overflow.
      if (std::isfinite(real) && std::fabs(real) > FLT_MAX) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(real);
      break;
    }
    case VT_DATE: {
      const double real = scalar.AsReal();
      // The lower limit is included and the upper one is not; the negated form rejects NaN as
      // well.
      if (!(real >= kMinimumDate && real < kMaximumDate)) return DISP_E_OVERFLOW;
      out.date = real;
      break;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) return hr;
  *result = out;
  return S_OK;
}

// Has no case for VT_BSTR, because Convert copies a value that already has the target type before
// it gets here.
HRESULT TextOf(const VARIANT& value, std::u16string* text) {
  switch (value.vt) {
    case VT_EMPTY: text->clear(); return S_OK;
    case VT_BOOL: *text = value.boolVal ? u"True" : u"False"; return S_OK;
    case VT_R4: *text = FormatReal(value.fltVal, 7); return S_OK;
    case VT_R8: *text = FormatReal(value.dblVal, 15); return S_OK;
    // Kept apart from the other integers, since ToScalar turns large unsigned values into doubles
    // and the exact digits would be lost.
    case VT_UI8: *text = FormatUnsigned(value.ullVal); return S_OK;
    case VT_DATE: {
      std::optional<std::u16string> date = FormatDate(value.date);
      if (!date) return E_INVALIDARG;
      *text = *date;
      return S_OK;
    }
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_I8: {
      Scalar scalar;
      // The result needs no check: ToScalar succeeds for each type listed in this case and yields
      // an integer, so scalar.integer is valid.
      ToScalar(value, &scalar);
      *text = FormatInteger(scalar.integer);
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT ToText(const VARIANT& value, VARIANT* result) {
  std::u16string text;
  HRESULT hr = TextOf(value, &text);
  if (FAILED(hr)) return hr;
  BSTR string = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!string) return E_OUTOFMEMORY;
  result->vt = VT_BSTR;
  result->bstrVal = string;
  return S_OK;
}

// Text is compared with the four truth words first, ignoring case. Other text has to parse as a
// number, and then any nonzero value is true.
HRESULT ToBool(const VARIANT& value, VARIANT* result) {
  if (value.vt == VT_BSTR) {
    const std::u16string_view text(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    for (auto [name, truth] : {std::pair{u"True", true}, {u"False", false}, {u"#TRUE#", true}, {u"#FALSE#", false}}) {
      if (EqualsIgnoringCase(text, name)) {
        result->vt = VT_BOOL;
        result->boolVal = truth ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      }
    }
  }
  Scalar scalar;
  HRESULT hr = ToScalar(value, &scalar);
  return FAILED(hr) ? hr : FromScalar(scalar, VT_BOOL, result);
}

// A null object converts to a null pointer of the new type. Otherwise QueryInterface supplies a
// reference that result owns, and any failure it reports becomes a type mismatch.
HRESULT ToInterface(const VARIANT& value, VARTYPE vt, VARIANT* result) {
  if (value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  result->vt = vt;
  result->punkVal = nullptr;
  if (!value.punkVal) return S_OK;
  const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
  HRESULT hr = value.punkVal->QueryInterface(iid, reinterpret_cast<void**>(&result->punkVal));
  return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// Converts a value that is neither by-reference nor an object awaiting its value property.
HRESULT Convert(const VARIANT& value, VARTYPE vt, VARIANT* result) {
  // An equal type is copied whole, which is also the only way an array gets through: the
  // VT_TYPEMASK test below refuses array targets.
  if (value.vt == vt) return VariantCopy(result, &value);
  switch (vt) {
    // result arrives freshly initialised and so is VT_EMPTY already.
    case VT_EMPTY: return S_OK;
    case VT_BSTR: return ToText(value, result);
    case VT_BOOL: return ToBool(value, result);
    case VT_DISPATCH:
    case VT_UNKNOWN: return ToInterface(value, vt, result);
    default: break;
  }
  if (ValueSize(vt) == 0 || (vt & ~VT_TYPEMASK) || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  Scalar scalar;
  HRESULT hr = ToScalar(value, &scalar);
  return FAILED(hr) ? hr : FromScalar(scalar, vt, result);
}

// Replaces an object by the value of its DISPID_VALUE property.
HRESULT ReadValueProperty(VARIANT* value, LCID locale) {
  IDispatch* object = value->pdispVal;
  if (!object) return DISP_E_TYPEMISMATCH;
  DISPPARAMS noArguments;
  VARIANT property;
  HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, locale, DISPATCH_PROPERTYGET, &noArguments, &property, nullptr,
                              nullptr);
  if (FAILED(hr)) {
    // The call may have stored something in property even though it failed.
    VariantClear(&property);
    return DISP_E_TYPEMISMATCH;
  }
  // The object is released only now, because value held the reference that kept it alive during
  // Invoke.
  VariantClear(value);
  *value = property;
  return S_OK;
}

}  // namespace
}  // namespace ombrix::com

// Works on a private copy of source and a separate result, and touches dest last. That lets dest
// be source and keeps dest unchanged when a step fails.
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* source, LCID locale, USHORT flags, VARTYPE vt) {
  using namespace ombrix::com;
  if (!dest || !source) return E_INVALIDARG;
  if (!IsValidVariantType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
  VARIANT value;
  HRESULT hr = VariantCopyInd(&value, source);
  if (FAILED(hr)) return hr;
  const bool wantsObject = vt == VT_DISPATCH || vt == VT_UNKNOWN;
  // Each pass replaces an object by its value property, which may be an object again. Depths 0 to
  // 7 allow eight reads; if the eighth still gives an object, the pass at depth 8 fails. A target
  // that is itself an object type skips the loop and keeps the object.
  for (int depth = 0; SUCCEEDED(hr) && value.vt == VT_DISPATCH && !wantsObject; ++depth) {
    hr = (flags & VARIANT_NOVALUEPROP) || depth == kMaximumValueDepth ? DISP_E_TYPEMISMATCH
                                                                       : ReadValueProperty(&value, locale);
  }
  VARIANT result;
  if (SUCCEEDED(hr)) hr = Convert(value, vt, &result);
  VariantClear(&value);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    // dest could not be cleared, for example because its array is locked, so result is still owned
    // here.
    VariantClear(&result);
    return hr;
  }
  *dest = result;
  return S_OK;
}

// The locale reaches only the Invoke call that reads an object's value property; number and date
// texts are converted without it.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, source, LOCALE_USER_DEFAULT, flags, vt);
}
