/*
 * Starts a thread for an object and runs that object's message loop on it. The two threads meet
 * twice: CreateThread waits on queueReady until ThreadEntry has a message queue, and ThreadEntry
 * waits on m_resume until ResumeThread sets it. Run then alternates idle calls with PumpMessage,
 * which offers a message to PreTranslateMessage before the usual dispatch. Delete is the thread's
 * last use of the object, so the exit code is held in a local by then.
 */
#include "platform/framework/win_thread.h"

#include "platform/base/handle.h"
#include "platform/base/thread.h"
#include "platform/framework/wnd.h"
#include "platform/user/messages.h"
#include "platform/user/window_tree.h"

namespace {

thread_local CWinThread* t_thread = nullptr;

// Lives on the stack of CreateThread, which is why ThreadEntry moves the future out before it sets
// queueReady.
struct Startup {
  CWinThread* thread;
  std::promise<void> queueReady;
  std::future<void> resume;
};

}  // namespace

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (m_hThread) return FALSE;
  Startup startup{this, {}, m_resume.get_future()};
  auto queueReady = startup.queueReady.get_future();
  m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, ThreadEntry, &startup, 0, &m_nThreadID);
  if (!m_hThread) return FALSE;
  // Returning earlier would end `startup` while the new thread still reads it.
  queueReady.wait();
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ResumeThread();
  return TRUE;
}

DWORD CWinThread::ResumeThread() {
  // A promise can be set once and a second set_value would throw, so repeated calls answer 0.
  if (!m_hThread || m_resumed) return 0;
  m_resumed = true;
  m_resume.set_value();
  return 1;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

DWORD CWinThread::ThreadEntry(LPVOID parameter) {
  auto* startup = static_cast<Startup*>(parameter);
  CWinThread* thread = startup->thread;
  std::future<void> resume = std::move(startup->resume);
  MSG message;
  // Looking at the queue makes the system create it; PM_NOREMOVE takes nothing out.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  startup->queueReady.set_value();  // `startup` ends with the creator's call from here on
  resume.wait();
  t_thread = thread;
  int exitCode = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
  t_thread = nullptr;
  thread->Delete();
  return static_cast<DWORD>(exitCode);
}

int CWinThread::ExitInstance() { return m_nExitCode; }

int CWinThread::Run() {
  for (LONG idleCount = 0;;) {
    MSG message;
    // On an empty queue this calls OnIdle(0), OnIdle(1) and so on until one answers FALSE;
    // PumpMessage then blocks for a message.
    while (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
    }
    if (!PumpMessage()) return ExitInstance();
    idleCount = 0;
  }
}

BOOL CWinThread::PumpMessage() {
  MSG message;
  BOOL got = GetMessageW(&message, nullptr, 0, 0);
  if (got == 0) {
    m_nExitCode = static_cast<int>(message.wParam);
    return FALSE;
  }
  // After an error `message` holds nothing to dispatch, yet the loop goes on.
  if (got < 0) return TRUE;
  if (!PreTranslateMessage(&message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return TRUE;
}

BOOL CWinThread::DispatchThreadMessage(const MSG& msg) {
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(msg.message, 0, 0);
  if (!entry) return FALSE;
  entry->pfn(this, msg.wParam, msg.lParam);
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  if (!msg->hwnd) return DispatchThreadMessage(*msg);
  HWND top = GetAncestor(msg->hwnd, GA_ROOT);
  // The walk stops at the top-level window because GetParent would lead on to its owner.
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = hwnd == top ? nullptr : GetParent(hwnd)) {
    if (CWnd* window = CWnd::FromHandlePermanent(hwnd); window && window->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

BOOL CWinThread::OnIdle(LONG) { return FALSE; }

void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

CWinThread* AfxBeginThread(const CRuntimeClass* runtimeClass, int, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security) {
  CCmdTarget* object = runtimeClass ? runtimeClass->CreateObject() : nullptr;
  auto* thread = dynamic_cast<CWinThread*>(object);
  if (!thread) {
    // Reached with an object of another class, or with null, where delete does nothing.
    delete object;
    return nullptr;
  }
  if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, security)) {
    delete thread;
    return nullptr;
  }
  if (!(createFlags & CREATE_SUSPENDED)) thread->ResumeThread();
  return thread;
}

CWinThread* AfxGetThread() { return t_thread; }
