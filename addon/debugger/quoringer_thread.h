// CQuoringerThread: the worker thread that owns the process's debugger object, connects it to
// the browser's script application (retrying with pauses until it succeeds or is asked to
// stop) and then starts the evaluations that the panel requests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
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

  // Ends the connection loop at its next pass, cutting its pause short (the last helper
  // object's stop request, which waits for the thread to end).
  void RequestStop();
  void OnEvaluateExpression(WPARAM wParam, LPARAM lParam);

 private:
  void Attach();
  bool SubscribeManagerEvents();
  void UnsubscribeManagerEvents();
  void ReleaseDebugger();
  // Waits between connection attempts, ending early on a stop request.
  void Pause(std::chrono::milliseconds length);

  std::mutex m_lock;
  std::atomic<bool> m_bStopRequested{false};
  std::mutex m_pauseLock;
  std::condition_variable m_stopRequested;
  ombrix::com::ComPtr<CQuoringer> m_pDebugger;
  ombrix::com::ComPtr<IMachineDebugManager> m_pMachineDebugManager;
  bool m_bSetModuleState = false;  // this thread reached the creation of the debugger object

  DECLARE_MESSAGE_MAP()
};
