#include "platform/framework/win_app.h"

namespace {
constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;
}  // namespace

BOOL AfxDllMain(CWinApp& app, HINSTANCE instance, DWORD reason) {
  if (reason == kProcessAttach) {
    app.m_hInstance = instance;
    if (app.InitInstance()) return TRUE;
    app.ExitInstance();
    return FALSE;
  }
  if (reason == kProcessDetach) app.ExitInstance();
  return TRUE;
}
