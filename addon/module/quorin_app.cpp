/*
 * Starts and stops the module inside its host process. Start-up opens the trace log before the
 * first step is traced, then turns away the Windows shell, and only then sets up the COM module,
 * the debugger event and the framework. Each refusal returns FALSE. Shutdown closes the event and
 * ends the COM module before the framework's own exit.
 */
#include "addon/module/quorin_app.h"

#include <algorithm>

#include "addon/module/com_module.h"
#include "addon/module/trace_log.h"
#include "addon/module/trace_steps.h"
#include "platform/base/event.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/module.h"
#include "platform/base/temp_path.h"
#include "platform/framework/resource_handle.h"

CQuorinApp theApp;
HANDLE g_hDebuggerThreadEnded = nullptr;

namespace {

constexpr char16_t kPrimaryLogPath[] = u"c:\\ombrix.log";
constexpr char16_t kLogFileName[] = u"ombrix.log";

void OpenTraceLog() {
  g_bLogFileOpen = g_logFile.Open(kPrimaryLogPath);
  if (g_bLogFileOpen) return;
  WCHAR temp[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, temp);
  // 0 is a failure and MAX_PATH or more a buffer too small; both leave the log closed. Otherwise
  // the path ends in a backslash, so the file name can follow directly.
  if (length == 0 || length >= MAX_PATH) return;
  g_bLogFileOpen = g_logFile.Open(std::u16string(temp, length) + kLogFileName);
}

bool HostIsWindowsShell() {
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string executable(path, std::min<DWORD>(length, MAX_PATH));
  std::transform(executable.begin(), executable.end(), executable.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
  // Looks anywhere in the lower-cased path, so "C:\Windows\Explorer.EXE" matches.
  return executable.find(u"explorer.exe") != std::u16string::npos;
}

}  // namespace

BOOL CQuorinApp::InitInstance() {
  OpenTraceLog();
  TraceStep(Step::LogOpened);
  // The module's dialogs use the rich edit class of this library; the result is not needed.
  LoadLibraryW(u"RICHED20.DLL");
  TraceStep(Step::RichEditLoaded);
  if (HostIsWindowsShell()) {
    TraceStep(Step::HostIsShell);
    return FALSE;
  }
  TraceStep(Step::HostAccepted);
  if (!InitializeComModule()) {
    TraceStep(Step::ComModuleFailed);
    return FALSE;
  }
  TraceStep(Step::ComModuleReady);
  // Auto-reset and not signalled at first: one signal releases one wait.
  g_hDebuggerThreadEnded = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The framework's dialogs, bitmaps and menus come from the module's own resources.
  AfxSetResourceHandle(m_hInstance);
  const BOOL frameworkReady = CWinApp::InitInstance();
  TraceStep(Step::FrameworkInitialised);
  if (!frameworkReady) {
    TraceStep(Step::FrameworkFailed);
    return FALSE;
  }
  TraceStep(Step::StartupComplete);
  return TRUE;
}

int CQuorinApp::ExitInstance() {
  // The handle is null when start-up returned before creating the event, as it does in the shell.
  if (g_hDebuggerThreadEnded) CloseHandle(g_hDebuggerThreadEnded);
  g_hDebuggerThreadEnded = nullptr;
  TerminateComModule();
  return CWinApp::ExitInstance();
}
