// The application object of a module: one per module, driven by the module's entry point.
// The module's DllMain hands its events to AfxDllMain, which runs InitInstance when the
// process attaches the module (a false answer runs ExitInstance and refuses the load) and
// ExitInstance when it detaches.
#pragma once

#include "platform/base/types.h"

class CWinApp {
 public:
  CWinApp() = default;
  virtual ~CWinApp() = default;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The framework's own initialisation and shutdown; overrides call them.
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }

  HINSTANCE m_hInstance = nullptr;
};

BOOL AfxDllMain(CWinApp& app, HINSTANCE instance, DWORD reason);
