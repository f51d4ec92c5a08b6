/*
 * Reads an automation object's simple properties into JSON by way of its type library. The
 * object's type information gives an interface id, the library's description gives that
 * interface's members, and each suitable getter is then invoked on the object itself. Failures
 * along the way leave properties out and are not reported.
 */
#include "host/chromium/native_object_properties.h"

#include <nlohmann/json.hpp>

#include "platform/base/text_conversion.h"
#include "platform/com/com_ptr.h"
#include "platform/com/type_library.h"
#include "platform/com/variant.h"

namespace ombrix::host::chromium {
namespace {

using nlohmann::json;

// The caller receives the library along with the pointer and holds it while using the description
// found in it.
const com::InterfaceDescription* DescribedInterface(IDispatch* object,
                                                    std::shared_ptr<const com::LibraryDescription>& library) {
  com::ComPtr<ITypeInfo> info;
  if (FAILED(object->GetTypeInfo(0, 0, info.ReleaseAndGetAddressOf())) || !info) return nullptr;
  TYPEATTR* attributes = nullptr;
  if (FAILED(info->GetTypeAttr(&attributes)) || attributes == nullptr) return nullptr;
  // Copied first, since the attributes are gone after ReleaseTypeAttr.
  const IID iid = attributes->guid;
  info->ReleaseTypeAttr(attributes);
  com::ComPtr<ITypeLib> typeLibrary;
  UINT index = 0;
  if (FAILED(info->GetContainingTypeLib(typeLibrary.ReleaseAndGetAddressOf(), &index)) || !typeLibrary) return nullptr;
  library = com::DescriptionOf(typeLibrary.Get());
  return library ? library->FindInterface(iid) : nullptr;
}

// No value means the type is not carried over, which differs from a JSON null. A null BSTR counts
// as an empty text, and SysStringLen keeps characters after an embedded NUL.
std::optional<json> JsonOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_BSTR: return json(WideToUtf8(std::u16string(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal))));
    case VT_BOOL: return json(value.boolVal != VARIANT_FALSE);
    case VT_I4: return json(value.lVal);
    case VT_R8: return json(value.dblVal);
    default: return std::nullopt;
  }
}

}  // namespace

std::string NativeObjectProperties(IDispatch* object) {
  json properties = json::object();
  std::shared_ptr<const com::LibraryDescription> library;
  const com::InterfaceDescription* described = object ? DescribedInterface(object, library) : nullptr;
  for (const com::MemberDescription& member : described ? described->members : std::vector<com::MemberDescription>()) {
    // A getter that needs arguments, such as an indexed one, has no single value to store.
    if (member.kind != com::MemberKind::PropertyGet || member.InputCount() != 0) continue;
    VARIANT value;
    VariantInit(&value);
    DISPPARAMS none{};
    if (SUCCEEDED(object->Invoke(member.id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)))
      if (const auto converted = JsonOf(value)) properties[WideToUtf8(member.name)] = *converted;
    // Frees what the getter returned, also for the types that JsonOf leaves out.
    VariantClear(&value);
  }
  return properties.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace ombrix::host::chromium
