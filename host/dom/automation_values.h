// Small helpers for the object model's automation calls: reading the arguments of an
// IDispatch::Invoke (given in reverse order, possibly by reference), and filling out
// parameters and results with texts, numbers, booleans and objects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

namespace ombrix::dom {

// Argument i in declaration order, through any by-reference variant; null when absent.
const VARIANT* Argument(const DISPPARAMS* params, UINT i);
// The argument as text (VariantChangeType to VT_BSTR); nothing when absent or not convertible.
std::optional<std::u16string> TextArgument(const DISPPARAMS* params, UINT i);
std::optional<LONG> IntegerArgument(const DISPPARAMS* params, UINT i);
// The value of a property put: the argument named DISPID_PROPERTYPUT, else the first.
const VARIANT* PutValue(const DISPPARAMS* params);

std::u16string ToText(BSTR text);
std::u16string ToText(const VARIANT& value);  // empty when not convertible

// Each returns S_OK; a null BSTR out parameter is E_POINTER, a null result variant (a caller
// of Invoke that wants no result) is left alone.
HRESULT ReturnText(std::u16string_view text, BSTR* out);
HRESULT ReturnText(std::string_view utf8, BSTR* out);
HRESULT ReturnText(std::u16string_view text, VARIANT* out);
HRESULT ReturnInteger(LONG value, VARIANT* out);
HRESULT ReturnBoolean(bool value, VARIANT* out);
// Adds a reference; a null object gives VT_NULL (what a missing element reads as in scripts).
HRESULT ReturnObject(IDispatch* object, VARIANT* out);

template <class Interface>
HRESULT ReturnInterface(Interface* object, Interface** out) {
  if (out == nullptr) return E_POINTER;
  *out = object;
  if (object) object->AddRef();
  return S_OK;
}

}  // namespace ombrix::dom
