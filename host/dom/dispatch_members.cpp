#include "host/dom/dispatch_members.h"

#include <optional>

#include "host/dom/host_com_module.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"

namespace ombrix::dom {
namespace {

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<DISPID> IndexDispid(std::u16string_view name) {
  if (name.empty() || name.size() > 9) return std::nullopt;
  DISPID index = 0;
  for (const char16_t c : name) {
    if (c < u'0' || c > u'9') return std::nullopt;
    index = index * 10 + (c - u'0');
  }
  return kFirstIndexDispid + index;
}

// The function object of one method.
class MethodObject : public com::ComObjectRoot<com::ApartmentThreaded>, public IDispatch {
 public:
  using Interfaces = com::InterfaceList<IDispatch>;

  MethodObject(IDispatch* owner, DISPID id) : m_owner(owner), m_id(id) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return count ? S_OK : E_POINTER;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
    if (ids) *ids = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override {
    if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
    return m_owner->Invoke(m_id, iid, locale, DISPATCH_METHOD, params, result, exception, argumentError);
  }

 private:
  com::ComPtr<IDispatch> m_owner;
  DISPID m_id;
};

}  // namespace

HRESULT FindMemberIds(std::span<const DispatchMember> members, bool indexable, LPOLESTR* names, UINT count,
                      DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (i > 0 || names[i] == nullptr) {
      hr = DISP_E_UNKNOWNNAME;  // no named parameters
      continue;
    }
    const std::u16string_view name(names[i]);
    for (const DispatchMember& member : members) {
      if (SameNameIgnoringCase(member.name, name)) {
        ids[i] = member.id;
        break;
      }
    }
    if (ids[i] == DISPID_UNKNOWN && indexable) {
      if (auto index = IndexDispid(name)) ids[i] = *index;
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

const DispatchMember* FindMember(std::span<const DispatchMember> members, DISPID id) {
  for (const DispatchMember& member : members) {
    if (member.id == id) return &member;
  }
  return nullptr;
}

HRESULT ReturnMethodObject(IDispatch* owner, DISPID id, VARIANT* result) {
  if (result == nullptr) return S_OK;
  VariantInit(result);
  IDispatch* method = nullptr;
  const HRESULT hr = com::ComObject<MethodObject>::CreateInstance(host::HostComModule(), nullptr, IID_IDispatch,
                                                                  reinterpret_cast<void**>(&method), owner, id);
  if (FAILED(hr)) return hr;
  result->vt = VT_DISPATCH;
  result->pdispVal = method;
  return S_OK;
}

}  // namespace ombrix::dom
