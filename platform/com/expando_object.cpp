/*
 * Implements script-visible properties as a growing list in which a dispatch id is the member's
 * index plus kFirstExpandoId. Names lead to an index through Find or Ensure, ids through Live, and
 * the IDispatch and IDispatchEx methods as well as the host's direct access build on these.
 * Entries are never erased: deletion clears the live flag and the value, which keeps the other ids
 * valid. Values are copied before they are stored, and ReplaceValue takes over the copy.
 */
#include "platform/com/expando_object.h"

#include "platform/base/text_case.h"
#include "platform/com/number_text.h"
#include "platform/com/object.h"
#include "platform/com/platform_module.h"

namespace ombrix::com {
namespace {

// A null BSTR has length 0 and reads as the empty name. The length comes from the BSTR itself, so
// embedded zero characters count as part of the name.
std::u16string_view ViewOf(BSTR text) { return std::u16string_view(text ? text : u"", SysStringLen(text)); }

// The value a put stores: the named DISPID_PROPERTYPUT argument, or the only argument.
const VARIANT* PutValue(const DISPPARAMS& params) {
  // Named arguments come first in rgvarg, so the same n indexes both arrays. Without the named
  // value exactly one argument must be present; otherwise the null result becomes
  // DISP_E_BADPARAMCOUNT.
  for (UINT n = 0; n < params.cNamedArgs; ++n) {
    if (params.rgdispidNamedArgs[n] == DISPID_PROPERTYPUT) return &params.rgvarg[n];
  }
  return params.cArgs == 1 ? &params.rgvarg[0] : nullptr;
}

class PlainExpando : public ComObjectRoot<ApartmentThreaded>, public ExpandoObject {
 public:
  using Interfaces = InterfaceList<IDispatchEx, IDispatch>;
};

}  // namespace

ExpandoObject::~ExpandoObject() {
  for (Member& member : m_members) VariantClear(&member.value);
}

std::ptrdiff_t ExpandoObject::Find(std::u16string_view name, bool caseSensitive) const {
  // An exact spelling wins over one that differs in case, which matters when case-sensitive
  // creation has made both "item" and "Item". Failing that, the scan gives the oldest match.
  // Deleted members are found too, so callers must check live.
  if (auto exact = m_exact.find(std::u16string(name)); exact != m_exact.end()) return static_cast<std::ptrdiff_t>(exact->second);
  if (caseSensitive) return -1;
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    if (EqualsIgnoringCase(m_members[i].name, name)) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void ExpandoObject::ReplaceValue(Member& member, const VARIANT& value) {
  // The old value is released last: its release may call back into this object.
  VARIANT old = member.value;
  member.value = value;
  // Nothing may touch member after this call: a callback can add properties, and the growing
  // vector would move its elements.
  VariantClear(&old);
}

ExpandoObject::Member* ExpandoObject::Live(DISPID id) {
  // Refuses ids below the expando range, ids past the end and deleted members alike. The pointer
  // holds only until m_members grows.
  if (id < kFirstExpandoId) return nullptr;
  const auto index = static_cast<std::size_t>(id - kFirstExpandoId);
  if (index >= m_members.size() || !m_members[index].live) return nullptr;
  return &m_members[index];
}

std::size_t ExpandoObject::Ensure(std::u16string_view name, bool caseSensitive) {
  std::ptrdiff_t found = Find(name, caseSensitive);
  if (found >= 0) {
    // A revived member keeps its index and therefore its id; its value is empty, since deletion
    // cleared it.
    m_members[static_cast<std::size_t>(found)].live = true;
    return static_cast<std::size_t>(found);
  }
  // The new index is the old size, so the third member made gets id 0x10002. Both containers store
  // the name as spelled at creation.
  m_members.push_back(Member{std::u16string(name), VARIANT{}, true});
  m_exact.emplace(std::u16string(name), m_members.size() - 1);
  return m_members.size() - 1;
}

HRESULT ExpandoObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT ExpandoObject::GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT ExpandoObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // The ids are preset because further names, which stand for parameters, are never resolved. With
  // more than one name the call answers DISP_E_UNKNOWNNAME even though ids[0] may hold a valid id.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  std::ptrdiff_t found = names[0] ? Find(names[0], false) : -1;
  if (found < 0 || !m_members[static_cast<std::size_t>(found)].live) return DISP_E_UNKNOWNNAME;
  ids[0] = kFirstExpandoId + static_cast<DISPID>(found);
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT ExpandoObject::Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT*) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  return InvokeEx(member, locale, flags, params, result, exception, nullptr);
}

HRESULT ExpandoObject::GetDispID(BSTR name, DWORD flags, DISPID* id) {
  if (!id) return E_POINTER;
  *id = DISPID_UNKNOWN;
  const bool caseSensitive = (flags & fdexNameCaseSensitive) != 0;
  std::ptrdiff_t found = Find(ViewOf(name), caseSensitive);
  if (found >= 0 && m_members[static_cast<std::size_t>(found)].live) {
    *id = kFirstExpandoId + static_cast<DISPID>(found);
    return S_OK;
  }
  // Without fdexNameEnsure a lookup changes nothing; a deleted name then counts as unknown
  // although its entry still exists.
  if (!(flags & fdexNameEnsure)) return DISP_E_UNKNOWNNAME;
  try {
    *id = kFirstExpandoId + static_cast<DISPID>(Ensure(ViewOf(name), caseSensitive));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT ExpandoObject::InvokeEx(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, IServiceProvider*) {
  Member* member = Live(id);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none;
  const DISPPARAMS& arguments = params ? *params : none;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    const VARIANT* value = PutValue(arguments);
    if (!value) return DISP_E_BADPARAMCOUNT;
    VARIANT copy;
    // The copy is made first, so a failure leaves the old value in place. It also resolves a
    // by-reference argument, whose target belongs to the caller and may not last.
    HRESULT hr = VariantCopyInd(&copy, value);
    if (FAILED(hr)) return hr;
    ReplaceValue(*member, copy);
    return S_OK;
  }
  // Tested before PROPERTYGET because a caller may set both flags: a property holding an object is
  // then called, while one holding a number falls through and is read.
  if ((flags & DISPATCH_METHOD) && member->value.vt == VT_DISPATCH && member->value.pdispVal) {
    // Keeps the callee alive even if the call replaces this property.
    ComPtr<IDispatch> callee(member->value.pdispVal);
    return callee->Invoke(DISPID_VALUE, IID_NULL, locale, DISPATCH_METHOD, params ? params : &none, result, exception,
                          nullptr);
  }
  if (flags & DISPATCH_PROPERTYGET) {
    // A plain read takes no arguments; an index would have nothing to apply to.
    if (arguments.cArgs != 0) return DISP_E_BADPARAMCOUNT;
    return result ? VariantCopy(result, &member->value) : S_OK;
  }
  // Reached when no read was asked for: a call on a value that is not an object is a type
  // mismatch.
  return (flags & DISPATCH_METHOD) ? DISP_E_TYPEMISMATCH : DISP_E_MEMBERNOTFOUND;
}

HRESULT ExpandoObject::DeleteMemberByName(BSTR name, DWORD flags) {
  std::ptrdiff_t found = Find(ViewOf(name), (flags & fdexNameCaseSensitive) != 0);
  // An unknown name counts as success, since the member is absent either way.
  return found < 0 ? S_OK : DeleteMemberByDispID(kFirstExpandoId + static_cast<DISPID>(found));
}

HRESULT ExpandoObject::DeleteMemberByDispID(DISPID id) {
  Member* member = Live(id);
  // Ids outside the expando range give S_FALSE, while an expando id already deleted or never given
  // out gives S_OK.
  if (!member) return id < kFirstExpandoId ? S_FALSE : S_OK;
  // Cleared before the value is released, so a callback from that release already finds the member
  // gone.
  member->live = false;
  ReplaceValue(*member, VARIANT{});
  return S_OK;
}

HRESULT ExpandoObject::GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) {
  if (!properties) return E_POINTER;
  *properties = 0;
  const Member* member = Live(id);
  if (!member) return DISP_E_UNKNOWNNAME;
  // Callability follows the current value, so the answer can change with the next put.
  const bool callable = member->value.vt == VT_DISPATCH && member->value.pdispVal;
  *properties = (fdexPropCanGet | fdexPropCanPut | fdexPropCanPutRef | fdexPropDynamicType | fdexPropCannotConstruct |
                 fdexPropCannotSourceEvents | (callable ? fdexPropCanCall : fdexPropCannotCall)) &
                fetch;
  return S_OK;
}

HRESULT ExpandoObject::GetMemberName(DISPID id, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  const Member* member = Live(id);
  if (!member) return DISP_E_UNKNOWNNAME;
  *name = SysAllocStringLen(member->name.data(), static_cast<UINT>(member->name.size()));
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT ExpandoObject::GetNextDispID(DWORD, DISPID id, DISPID* next) {
  if (!next) return E_POINTER;
  *next = DISPID_UNKNOWN;
  std::size_t start = 0;
  if (id != DISPID_STARTENUM) {
    if (id < kFirstExpandoId) return S_FALSE;
    // Continues after the given id even if that member was deleted meanwhile, because indexes do
    // not shift. With the second of three members deleted, the walk gives 0x10000, 0x10002 and
    // then S_FALSE.
    start = static_cast<std::size_t>(id - kFirstExpandoId) + 1;
  }
  for (std::size_t i = start; i < m_members.size(); ++i) {
    if (m_members[i].live) {
      *next = kFirstExpandoId + static_cast<DISPID>(i);
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT ExpandoObject::GetNameSpaceParent(IUnknown** parent) {
  if (!parent) return E_POINTER;
  return m_parent.CopyTo(parent);
}

HRESULT ExpandoObject::SetProperty(std::u16string_view name, const VARIANT& value) {
  VARIANT copy;
  HRESULT hr = VariantCopyInd(&copy, &value);
  if (FAILED(hr)) return hr;
  try {
    // Ensure may throw before ReplaceValue has taken the copy, so the handler below still owns it
    // and must clear it.
    ReplaceValue(m_members[Ensure(name, false)], copy);
  } catch (const std::bad_alloc&) {
    VariantClear(&copy);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT ExpandoObject::GetProperty(std::u16string_view name, VARIANT* value) const {
  if (!value) return E_POINTER;
  std::ptrdiff_t found = Find(name, false);
  if (found < 0 || !m_members[static_cast<std::size_t>(found)].live) return DISP_E_UNKNOWNNAME;
  // Whatever value held before is overwritten, not released, so the caller should pass an empty
  // variant. An unknown name leaves it untouched.
  VariantInit(value);
  return VariantCopy(value, &m_members[static_cast<std::size_t>(found)].value);
}

HRESULT CreateExpandoObject(IUnknown* parent, IDispatchEx** object) {
  if (!object) return E_POINTER;
  ComPtr<ComObject<PlainExpando>> created;
  HRESULT hr = ComObject<PlainExpando>::Create(PlatformModule(), &created);
  if (FAILED(hr)) {
    *object = nullptr;
    return hr;
  }
  // Set before the object is handed out, so the caller never sees it without its parent. Detach
  // then passes the creation reference on to the caller.
  created->SetNameSpaceParent(parent);
  *object = static_cast<IDispatchEx*>(created.Detach());
  return S_OK;
}

}  // namespace ombrix::com
