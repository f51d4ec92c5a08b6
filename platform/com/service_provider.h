// IServiceProvider: finds a service (named by its service id) somewhere behind an object,
// typically up the chain of sites.
#pragma once

#include "platform/com/unknown.h"

struct IServiceProvider : public IUnknown {
  virtual HRESULT QueryService(REFGUID service, REFIID iid, void** object) = 0;

  template <class Interface>
  HRESULT QueryService(REFGUID service, Interface** object) {
    return QueryService(service, ombrix::com::IidOf<Interface>(), reinterpret_cast<void**>(object));
  }
};

OMBRIX_INTERFACE_ID(IServiceProvider, "{6D5140C1-7436-11CE-8034-00AA006009FA}");
