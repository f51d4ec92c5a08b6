// CWinThread: a user-interface thread object with its own message loop. CreateThread starts
// the thread and returns once its message queue exists (so PostThreadMessage works at once);
// with CREATE_SUSPENDED the thread waits for ResumeThread before InitInstance. On the thread:
// InitInstance; when it answers FALSE, ExitInstance at once; otherwise Run, the message loop,
// which ends at WM_QUIT with ExitInstance. Thread messages (no window) go through the message
// map's ON_THREAD_MESSAGE entries; window messages through PreTranslateMessage (the thread's,
// then each attached window's from the target up to its top-level window), then
// TranslateMessage and DispatchMessageW. With m_bAutoDelete the object is deleted when its
// thread ends.
#pragma once

#include <future>

#include "platform/base/types.h"
#include "platform/framework/cmd_target.h"

class CWnd;

constexpr int THREAD_PRIORITY_NORMAL = 0;

class CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;
  ~CWinThread() override;

  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) const;

  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Retrieves and handles one message; FALSE at WM_QUIT.
  virtual BOOL PumpMessage();
  // Called while the queue is empty; TRUE asks for another call.
  virtual BOOL OnIdle(LONG count);
  // Deletes the object when m_bAutoDelete is set.
  virtual void Delete();

  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  CWnd* m_pMainWnd = nullptr;
  // The exit code of the thread's last message loop.
  int m_nExitCode = 0;

 private:
  static DWORD ThreadEntry(LPVOID self);
  BOOL DispatchThreadMessage(const MSG& msg);

  std::promise<void> m_resume;
  bool m_resumed = false;
};

// Constructs the thread object of the class on the calling thread and starts it.
CWinThread* AfxBeginThread(const CRuntimeClass* runtimeClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// The thread object whose thread is calling, or nullptr.
CWinThread* AfxGetThread();
