// CQuoringerThread: the worker thread that owns the process's debugger object, connects it to
// the browser's script application (retrying with pauses until it succeeds or is asked to
// stop) and then starts the evaluations that the panel requests.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/com/com_ptr.h"
#include "platform/framework/win_thread.h"
#include "platform/interfaces/activdbg.h"

class CQuoringer;
class CQuoringerThread;

// True from the creation of the debugger object until the thread's exit.
extern std::atomic<bool> g_bDebuggerThreadRunning;
// The running debugger thread, null otherwise; the panel posts WM_EVALUATE_EXPRESSION to it.
extern std::atomic<CQuoringerThread*> g_pDebuggerThread;

class CQuoringerThread : public CWinThread {
  DECLARE_DYNCREATE(CQuoringerThread)

 public:
  CQuoringerThread();
  // Signals g_hDebuggerThreadEnded last, just before the memory is freed.
  ~CQuoringerThread() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Ends the connection loop at its next pass (the last helper object's stop request).
  void RequestStop() { m_bStopRequested = true; }
  void OnEvaluateExpression(WPARAM wParam, LPARAM lParam);

 private:
  void Attach();
  bool SubscribeManagerEvents();
  void UnsubscribeManagerEvents();
  void ReleaseDebugger();

  std::mutex m_lock;
  std::atomic<bool> m_bStopRequested{false};
  ombrix::com::ComPtr<CQuoringer> m_pDebugger;
  ombrix::com::ComPtr<IMachineDebugManager> m_pMachineDebugManager;
  bool m_bSetModuleState = false;  // this thread reached the creation of the debugger object

  DECLARE_MESSAGE_MAP()
};
