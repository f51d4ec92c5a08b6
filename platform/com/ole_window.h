// IOleWindow: the window that an object or site uses.
#pragma once

#include "platform/com/unknown.h"

struct IOleWindow : public IUnknown {
  virtual HRESULT GetWindow(HWND* window) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

OMBRIX_INTERFACE_ID(IOleWindow, "{00000114-0000-0000-C000-000000000046}");
