// IObjectSafety: a script host asks an object whether it is safe for untrusted callers and
// data, and tells it which of those options it relies on.
#pragma once

#include "platform/com/unknown.h"

constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x00000001;
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x00000002;
constexpr DWORD INTERFACE_USES_DISPEX = 0x00000004;
constexpr DWORD INTERFACE_USES_SECURITY_MANAGER = 0x00000008;

struct IObjectSafety : public IUnknown {
  virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supportedOptions, DWORD* enabledOptions) = 0;
  virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD optionSetMask, DWORD enabledOptions) = 0;
};

OMBRIX_INTERFACE_ID(IObjectSafety, "{CB5BDC81-93C1-11CF-8F20-00805F2CD064}");
