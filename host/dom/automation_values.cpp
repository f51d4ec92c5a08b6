/*
 * Moves values between automation calls and plain C++ types. The readers locate a VARIANT in the
 * DISPPARAMS and have COM convert it into a separate one, so the caller's argument stays as it
 * was; an absent argument and a failed conversion both give nullopt. The writers treat the out
 * parameter as uninitialized and overwrite it without releasing earlier contents. Strings and
 * references they store belong to the caller.
 */
#include "host/dom/automation_values.h"

#include "platform/base/text_conversion.h"
#include "platform/com/locale.h"
#include "platform/com/variant.h"

namespace ombrix::dom {

const VARIANT* Argument(const DISPPARAMS* params, UINT i) {
  if (params == nullptr || params->rgvarg == nullptr || i >= params->cArgs) return nullptr;
  // The last argument is stored first: with cArgs 3, argument 0 is rgvarg[2].
  const VARIANT* value = &params->rgvarg[params->cArgs - 1 - i];
  while (value != nullptr && value->vt == (VT_BYREF | VT_VARIANT)) value = value->pvarVal;
  return value;
}

const VARIANT* PutValue(const DISPPARAMS* params) {
  if (params == nullptr || params->rgvarg == nullptr || params->cArgs == 0) return nullptr;
  // Named arguments occupy the front of rgvarg in the order of rgdispidNamedArgs, so one index
  // serves both arrays.
  for (UINT i = 0; i < params->cNamedArgs; ++i) {
    if (params->rgdispidNamedArgs && params->rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) return &params->rgvarg[i];
  }
  return Argument(params, 0);
}

// Taking the length from SysStringLen keeps embedded null characters; a null BSTR counts as empty
// text.
std::u16string ToText(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

namespace {

std::optional<std::u16string> ConvertToText(const VARIANT& value) {
  VARIANT converted;
  VariantInit(&converted);
  if (FAILED(VariantChangeType(&converted, &value, 0, VT_BSTR))) return std::nullopt;
  std::u16string text = ToText(converted.bstrVal);
  // The text has been copied by now, so the converted BSTR can be freed.
  VariantClear(&converted);
  return text;
}

}  // namespace

std::u16string ToText(const VARIANT& value) { return ConvertToText(value).value_or(std::u16string()); }

std::optional<std::u16string> TextArgument(const DISPPARAMS* params, UINT i) {
  const VARIANT* value = Argument(params, i);
  return value ? ConvertToText(*value) : std::nullopt;
}

std::optional<LONG> IntegerArgument(const DISPPARAMS* params, UINT i) {
  const VARIANT* value = Argument(params, i);
  if (value == nullptr) return std::nullopt;
  VARIANT converted;
  VariantInit(&converted);
  if (FAILED(VariantChangeType(&converted, value, 0, VT_I4))) return std::nullopt;
  // A VT_I4 owns no memory, so nothing has to be cleared.
  return converted.lVal;
}

HRESULT ReturnText(std::u16string_view text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // A null BSTR stands for the empty string, so null means a failed allocation only when there was
  // text to copy.
  return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

// The converted temporary lives until the end of the full expression, which keeps the view valid
// during the call.
HRESULT ReturnText(std::string_view utf8, BSTR* out) { return ReturnText(std::u16string_view(Utf8ToWide(utf8)), out); }

HRESULT ReturnText(std::u16string_view text, VARIANT* out) {
  if (out == nullptr) return S_OK;
  VariantInit(out);
  out->vt = VT_BSTR;
  return ReturnText(text, &out->bstrVal);
}

HRESULT ReturnInteger(LONG value, VARIANT* out) {
  if (out == nullptr) return S_OK;
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

HRESULT ReturnBoolean(bool value, VARIANT* out) {
  if (out == nullptr) return S_OK;
  VariantInit(out);
  out->vt = VT_BOOL;
  out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ReturnObject(IDispatch* object, VARIANT* out) {
  if (out == nullptr) return S_OK;
  VariantInit(out);
  if (object == nullptr) {
    out->vt = VT_NULL;
    return S_OK;
  }
  out->vt = VT_DISPATCH;
  out->pdispVal = object;
  object->AddRef();
  return S_OK;
}

}  // namespace ombrix::dom
