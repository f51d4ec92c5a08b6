/*
 * Ties the module's load and unload to its CWinApp. On attach the object gets its instance and
 * name and becomes the current application before InitInstance runs, so AfxGetApp already works
 * there; on detach, or if InitInstance fails, ExitInstance runs before it is withdrawn.
 */
#include "platform/framework/win_app.h"

#include <atomic>
#include <filesystem>

#include "platform/base/module.h"
#include "platform/base/resource.h"
#include "platform/base/text_conversion.h"

namespace {

constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;

std::atomic<CWinApp*> g_currentApp{nullptr};

std::u16string ApplicationName(HINSTANCE instance) {
  WCHAR title[256] = {};
  // Without a title string the file name serves, less its folder and extension: viewer.exe gives
  // viewer.
  if (LoadStringW(instance, AFX_IDS_APP_TITLE, title, 256) > 0) return title;
  WCHAR path[1024] = {};
  const DWORD length = GetModuleFileNameW(instance, path, 1024);
  std::string stem = std::filesystem::path(ombrix::WideToUtf8(std::u16string(path, length))).stem().string();
  return ombrix::Utf8ToWide(stem);
}

void Attach(CWinApp& app, HINSTANCE instance) {
  app.m_hInstance = instance;
  app.m_strAppName = ApplicationName(instance);
  // Points into m_strAppName, so it must be set again whenever that string changes.
  app.m_pszAppName = app.m_strAppName.c_str();
  g_currentApp = &app;
}

void Detach(CWinApp& app) {
  CWinApp* expected = &app;
  // Clears the current application only if it is still this one.
  g_currentApp.compare_exchange_strong(expected, nullptr);
}

}  // namespace

BOOL AfxDllMain(CWinApp& app, HINSTANCE instance, DWORD reason) {
  if (reason == kProcessAttach) {
    Attach(app, instance);
    if (app.InitInstance()) return TRUE;
    app.ExitInstance();
    Detach(app);
    return FALSE;
  }
  if (reason == kProcessDetach) {
    app.ExitInstance();
    Detach(app);
  }
  return TRUE;
}

CWinApp* AfxGetApp() { return g_currentApp; }
