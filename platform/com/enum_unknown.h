// IEnumUnknown: walks a list of objects. Next answers S_FALSE when it gives fewer than asked.
#pragma once

#include "platform/com/unknown.h"

struct IEnumUnknown : public IUnknown {
  virtual HRESULT Next(ULONG count, IUnknown** objects, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumUnknown** copy) = 0;
};

OMBRIX_INTERFACE_ID(IEnumUnknown, "{00000100-0000-0000-C000-000000000046}");
