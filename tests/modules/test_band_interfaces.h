// What the stand-in band offers the tests: how often the helper object asked it to refresh.
#pragma once

#include "platform/com/unknown.h"

struct ITestBand : public IUnknown {
  virtual int UpdateCount() = 0;
};
OMBRIX_INTERFACE_ID(ITestBand, "{3C5A1F2E-8B4D-4E7A-9C6B-2D1E0F3A4B5C}");
