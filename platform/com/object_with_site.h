// IObjectWithSite: a container hands an object its site (and null to take it back).
#pragma once

#include "platform/com/unknown.h"

struct IObjectWithSite : public IUnknown {
  virtual HRESULT SetSite(IUnknown* site) = 0;
  // The site asked for iid; E_FAIL when there is none.
  virtual HRESULT GetSite(REFIID iid, void** site) = 0;
};

OMBRIX_INTERFACE_ID(IObjectWithSite, "{FC4801A3-2BA9-11CF-A229-00AA003D7352}");
