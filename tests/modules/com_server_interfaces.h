// What the activation tests' server module offers: one class with one interface.
#pragma once

#include "platform/com/unknown.h"

struct ITestValue : public IUnknown {
  virtual int Value() = 0;
};
OMBRIX_INTERFACE_ID(ITestValue, "{6F0C2E5A-3B7D-4C1E-9A2F-8D4B5E6C7A10}");

inline constexpr CLSID CLSID_TestValue = ombrix::com::MakeGuid("{0B8E7C1D-2F3A-4B5C-8D9E-1A2B3C4D5E6F}");
