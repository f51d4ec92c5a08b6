// IDispatchEx: dispatch with members that come and go at run time (script objects and their
// expando properties). GetDispID with fdexNameEnsure creates a member.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/service_provider.h"

constexpr DWORD fdexNameCaseSensitive = 0x00000001;
constexpr DWORD fdexNameEnsure = 0x00000002;
constexpr DWORD fdexNameImplicit = 0x00000004;
constexpr DWORD fdexNameCaseInsensitive = 0x00000008;
constexpr DWORD fdexNameInternal = 0x00000010;
constexpr DWORD fdexNameNoDynamicProperties = 0x00000020;

constexpr DWORD fdexPropCanGet = 0x00000001;
constexpr DWORD fdexPropCannotGet = 0x00000002;
constexpr DWORD fdexPropCanPut = 0x00000004;
constexpr DWORD fdexPropCannotPut = 0x00000008;
constexpr DWORD fdexPropCanPutRef = 0x00000010;
constexpr DWORD fdexPropCannotPutRef = 0x00000020;
constexpr DWORD fdexPropNoSideEffects = 0x00000040;
constexpr DWORD fdexPropDynamicType = 0x00000080;
constexpr DWORD fdexPropCanCall = 0x00000100;
constexpr DWORD fdexPropCannotCall = 0x00000200;
constexpr DWORD fdexPropCanConstruct = 0x00000400;
constexpr DWORD fdexPropCannotConstruct = 0x00000800;
constexpr DWORD fdexPropCanSourceEvents = 0x00001000;
constexpr DWORD fdexPropCannotSourceEvents = 0x00002000;

constexpr DWORD fdexEnumDefault = 0x00000001;
constexpr DWORD fdexEnumAll = 0x00000002;

constexpr WORD DISPATCH_CONSTRUCT = 0x4000;
constexpr DISPID DISPID_THIS = -613;
constexpr DISPID DISPID_STARTENUM = DISPID_UNKNOWN;

struct IDispatchEx : public IDispatch {
  // DISP_E_UNKNOWNNAME (and DISPID_UNKNOWN) for a name that is not a member, unless
  // fdexNameEnsure asks to create it.
  virtual HRESULT GetDispID(BSTR name, DWORD flags, DISPID* id) = 0;
  virtual HRESULT InvokeEx(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, IServiceProvider* caller) = 0;
  virtual HRESULT DeleteMemberByName(BSTR name, DWORD flags) = 0;
  virtual HRESULT DeleteMemberByDispID(DISPID id) = 0;
  virtual HRESULT GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) = 0;
  virtual HRESULT GetMemberName(DISPID id, BSTR* name) = 0;
  // Walks the members from DISPID_STARTENUM; S_FALSE (and DISPID_UNKNOWN) after the last.
  virtual HRESULT GetNextDispID(DWORD flags, DISPID id, DISPID* next) = 0;
  virtual HRESULT GetNameSpaceParent(IUnknown** parent) = 0;
};

OMBRIX_INTERFACE_ID(IDispatchEx, "{A6EF9860-C720-11D0-9337-00A0C90DCAA9}");
