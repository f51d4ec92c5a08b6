// The module's application object: start-up opens the trace log, refuses the Windows shell
// and brings up the COM server; shutdown takes them down again.
#pragma once

#include "platform/framework/win_app.h"

class CQuorinApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
};

extern CQuorinApp theApp;

// Signalled when the debugger thread object is deleted; the last helper object waits on it.
extern HANDLE g_hDebuggerThreadEnded;
