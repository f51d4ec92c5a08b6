// ExpandoObject: an IDispatchEx whose members are named properties created at run time, for
// the script-visible objects of a host. A property holds any VARIANT; putting creates it
// (through GetDispID with fdexNameEnsure), getting reads it, calling a property that holds
// an object calls that object's DISPID_VALUE. Deleted members keep their dispatch id and
// get it back when they are created again. Names compare without case unless
// fdexNameCaseSensitive is given. Objects are apartment objects: called on one thread.
//
// A host class adds its own members by overriding InvokeEx and the name lookups for ids
// below kFirstExpandoId, and leaves the rest to this class:
//   class CWindow : public ComObjectRoot<ApartmentThreaded>, public ExpandoObject {
//     using Interfaces = InterfaceList<IDispatchEx, IDispatch>;
//   };
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch_ex.h"

namespace ombrix::com {

class ExpandoObject : public IDispatchEx {
 public:
  static constexpr DISPID kFirstExpandoId = 0x10000;

  ExpandoObject() = default;
  ExpandoObject(const ExpandoObject&) = delete;
  ExpandoObject& operator=(const ExpandoObject&) = delete;

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** typeInfo) override;
  // Finds existing members only; parameter names are not known.
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

  HRESULT GetDispID(BSTR name, DWORD flags, DISPID* id) override;
  HRESULT InvokeEx(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   IServiceProvider* caller) override;
  HRESULT DeleteMemberByName(BSTR name, DWORD flags) override;
  HRESULT DeleteMemberByDispID(DISPID id) override;
  HRESULT GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) override;
  HRESULT GetMemberName(DISPID id, BSTR* name) override;
  HRESULT GetNextDispID(DWORD flags, DISPID id, DISPID* next) override;
  HRESULT GetNameSpaceParent(IUnknown** parent) override;

  // Direct access for the host: creates or replaces a property with a copy of value.
  HRESULT SetProperty(std::u16string_view name, const VARIANT& value);
  // A copy of the property's value; DISP_E_UNKNOWNNAME when there is none.
  HRESULT GetProperty(std::u16string_view name, VARIANT* value) const;
  void SetNameSpaceParent(IUnknown* parent) { m_parent = ComPtr<IUnknown>(parent); }

 protected:
  ~ExpandoObject();

 private:
  struct Member {
    std::u16string name;
    VARIANT value;
    bool live = true;
  };

  // The index of the member of that name, live or deleted, or -1.
  std::ptrdiff_t Find(std::u16string_view name, bool caseSensitive) const;
  Member* Live(DISPID id);
  // The member's index, created (or revived) when needed.
  std::size_t Ensure(std::u16string_view name, bool caseSensitive);
  static void ReplaceValue(Member& member, const VARIANT& value);

  std::vector<Member> m_members;
  std::unordered_map<std::u16string, std::size_t> m_exact;
  ComPtr<IUnknown> m_parent;
};

// A plain expando object, for hosts that need a script-visible bag of properties.
HRESULT CreateExpandoObject(IUnknown* parent, IDispatchEx** object);

}  // namespace ombrix::com
