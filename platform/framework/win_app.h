// The application object of a module: one per module, driven by the module's entry point.
// The module's DllMain hands its events to AfxDllMain, which runs InitInstance when the
// process attaches the module (a false answer runs ExitInstance and refuses the load) and
// ExitInstance when it detaches. The application's name is the module's string
// AFX_IDS_APP_TITLE, else its file name without folder and extension.
#pragma once

#include <string>

#include "platform/base/types.h"

constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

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
  std::u16string m_strAppName;
  LPCWSTR m_pszAppName = u"";
};

BOOL AfxDllMain(CWinApp& app, HINSTANCE instance, DWORD reason);
// The application of the module attached last and still attached (nullptr when none).
CWinApp* AfxGetApp();
