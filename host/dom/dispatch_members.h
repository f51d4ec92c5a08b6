// Late binding for the object model's classes: a class lists its members (name, dispatch id,
// method or property) once, and DispatchImpl answers GetIDsOfNames from that list and routes
// Invoke to the class's InvokeMember. Names compare without case, as the object model's do.
// A method cannot be read as a property (DISP_E_MEMBERNOTFOUND), which tells a script engine
// to offer it as a function.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/com/dispatch.h"

namespace ombrix::dom {

struct DispatchMember {
  std::u16string_view name;
  DISPID id;
  bool method;
};

// Dispatch ids from this value on stand for numeric names ("0", "1", ...) of indexable objects.
constexpr DISPID kFirstIndexDispid = 0x20000000;

HRESULT FindMemberIds(std::span<const DispatchMember> members, bool indexable, LPOLESTR* names, UINT count,
                      DISPID* ids);
const DispatchMember* FindMember(std::span<const DispatchMember> members, DISPID id);
// Index n of a numeric name ("0", "12"), or nothing.
std::optional<LONG> NumericName(std::u16string_view name);

// Derived provides:
//   static std::span<const DispatchMember> Members();
//   static constexpr bool kIndexable;   (numeric names allowed)
//   HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);
template <class Derived, class... Interfaces>
class DispatchImpl : public Interfaces... {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return FindMemberIds(Derived::Members(), Derived::kIndexable, names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    const DispatchMember* member = FindMember(Derived::Members(), id);
    if (member && member->method && (flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    if (member == nullptr && !(Derived::kIndexable && id >= kFirstIndexDispid)) return DISP_E_MEMBERNOTFOUND;
    return static_cast<Derived*>(this)->InvokeMember(id, flags, params, result);
  }
};

}  // namespace ombrix::dom
