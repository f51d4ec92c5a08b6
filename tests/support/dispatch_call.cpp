/*
 * Calls automation objects by name. IdOf turns the name into a DISPID, which then goes to Invoke
 * as a method call or a property read. A failed lookup ends both paths before Invoke: CallMethod
 * returns its HRESULT, GetTextProperty an empty text.
 */
#include "tests/support/dispatch_call.h"

#include <algorithm>

#include "platform/com/bstr.h"
#include "platform/com/locale.h"

namespace ombrix::test {

namespace {
HRESULT IdOf(IDispatch* object, const std::u16string& name, DISPID* id) {
  // GetIDsOfNames takes pointers to writable text, so it gets a copy.
  std::u16string copy = name;
  LPOLESTR names[] = {copy.data()};
  return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, id);
}
}  // namespace

HRESULT CallMethod(IDispatch* object, const std::u16string& name, std::vector<VARIANT> arguments, VARIANT* result) {
  DISPID id = 0;
  if (HRESULT hr = IdOf(object, name, &id); FAILED(hr)) return hr;
  // DISPPARAMS holds the last argument first: a call (a, b, c) is passed as c, b, a.
  std::reverse(arguments.begin(), arguments.end());
  DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
  VARIANT ignored;
  VariantInit(&ignored);
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                    result ? result : &ignored, nullptr, nullptr);
  // Frees a result nobody asked for; when the caller gave a result, this one is still empty.
  VariantClear(&ignored);
  return hr;
}

std::u16string GetTextProperty(IDispatch* object, const std::u16string& name) {
  DISPID id = 0;
  if (FAILED(IdOf(object, name, &id))) return {};
  DISPPARAMS none{};
  VARIANT value;
  VariantInit(&value);
  if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)) ||
      value.vt != VT_BSTR)
    return {};
  // SysStringLen gives 0 for a null BSTR and counts embedded null characters, so they are kept.
  std::u16string text(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
  VariantClear(&value);
  return text;
}

}  // namespace ombrix::test
