/*
 * Runs CWinThread objects on real threads and checks their start, message loop, exit and deletion.
 * A worker class reports what happens to it through a global pointer to the fixture's
 * observations, and its destructor fulfils a promise that the test waits on. Tests store the
 * thread id before they wait, because the wait ends by probing that thread's queue. The last test
 * turns automatic deletion off and reads the exit code from the object and from the thread handle.
 */
#include "platform/framework/win_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/base/thread.h"
#include "platform/base/wait.h"
#include "platform/base/winerror.h"
#include "platform/user/winuser.h"

namespace {

constexpr UINT kWork = WM_USER + 10;

// Written on the worker thread and read on the test thread, hence the atomics.
struct Observations {
  std::atomic<int> initCalls{0};
  std::atomic<int> exitCalls{0};
  std::atomic<int> work{0};
  std::atomic<DWORD> workThread{0};
  std::atomic<bool> deleted{false};
  std::promise<void> done;
};
// The worker is created from its runtime class, which leaves no way to pass it a pointer, so it
// finds the fixture's record here. It must stay set until the worker's destructor has run.
Observations* g_seen = nullptr;

class CWorkerThread : public CWinThread {
  DECLARE_DYNCREATE(CWorkerThread)
 public:
  ~CWorkerThread() override {
    g_seen->deleted = true;
    // Set last, because the test thread may go on as soon as the promise is ready.
    g_seen->done.set_value();
  }
  BOOL InitInstance() override {
    g_seen->initCalls++;
    return m_bAccept;
  }
  int ExitInstance() override {
    g_seen->exitCalls++;
    return CWinThread::ExitInstance() + 100;
  }
  void OnWork(WPARAM amount, LPARAM) {
    g_seen->work += static_cast<int>(amount);
    g_seen->workThread = GetCurrentThreadId();
  }
  // Static, since InitInstance can run before the test gets hold of the object.
  static inline bool m_bAccept = true;

  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CWorkerThread, CWinThread)

BEGIN_MESSAGE_MAP(CWorkerThread, CWinThread)
  ON_THREAD_MESSAGE(kWork, OnWork)
END_MESSAGE_MAP()

class WinThread : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = &seen;
    CWorkerThread::m_bAccept = true;
  }
  void TearDown() override { g_seen = nullptr; }
  // The object is deleted, and its thread has ended (its queue is gone).
  bool WaitUntilDeleted() {
    // A promise gives out its future just once, so this wait can be used once per test.
    if (seen.done.get_future().wait_for(std::chrono::seconds(5)) != std::future_status::ready) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Posting succeeds as long as the thread has a queue, so WM_NULL, which asks for nothing,
    // serves as a probe.
    while (PostThreadMessageW(threadId, WM_NULL, 0, 0)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  DWORD threadId = 0;
  Observations seen;
};

TEST_F(WinThread, ThreadMessagesReachTheMessageMapOnTheThread) {
  auto* thread = static_cast<CWorkerThread*>(AfxBeginThread(RUNTIME_CLASS(CWorkerThread)));
  ASSERT_TRUE(thread);
  // Copied now because the object deletes itself when its thread ends, and the pointer is then
  // dangling.
  DWORD id = threadId = thread->m_nThreadID;
  EXPECT_NE(id, GetCurrentThreadId());
  ASSERT_TRUE(thread->PostThreadMessage(kWork, 2, 0)) << "the queue exists as soon as the thread is started";
  ASSERT_TRUE(PostThreadMessageW(id, kWork, 3, 0));
  // Queued behind both work messages, so they are handled first and add up to 2 + 3 = 5.
  ASSERT_TRUE(PostThreadMessageW(id, WM_QUIT, 7, 0));
  ASSERT_TRUE(WaitUntilDeleted());
  EXPECT_EQ(seen.work, 5);
  EXPECT_EQ(seen.workThread, id);
  EXPECT_EQ(seen.initCalls, 1);
  EXPECT_EQ(seen.exitCalls, 1);
}

TEST_F(WinThread, ARefusedStartRunsExitInstanceAndNoLoop) {
  CWorkerThread::m_bAccept = false;
  // Started suspended so that the id can be read; a refused start running freely could delete the
  // object first.
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CWorkerThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_TRUE(thread);
  threadId = thread->m_nThreadID;
  thread->ResumeThread();
  ASSERT_TRUE(WaitUntilDeleted());
  EXPECT_EQ(seen.initCalls, 1);
  EXPECT_EQ(seen.exitCalls, 1);
  EXPECT_EQ(seen.work, 0);
}

TEST_F(WinThread, ASuspendedThreadWaitsForResume) {
  auto* thread = static_cast<CWorkerThread*>(AfxBeginThread(RUNTIME_CLASS(CWorkerThread), THREAD_PRIORITY_NORMAL, 0,
                                                            CREATE_SUSPENDED));
  ASSERT_TRUE(thread);
  threadId = thread->m_nThreadID;
  // The message waits in the queue while the thread is suspended and is handled after the resume,
  // ahead of the WM_QUIT posted below.
  ASSERT_TRUE(thread->PostThreadMessage(kWork, 1, 0));
  EXPECT_EQ(seen.initCalls, 0);
  thread->PostThreadMessage(WM_QUIT, 0, 0);
  thread->ResumeThread();
  ASSERT_TRUE(WaitUntilDeleted());
  EXPECT_EQ(seen.initCalls, 1);
  EXPECT_EQ(seen.work, 1);
}

class CKeptThread : public CWinThread {
 public:
  BOOL InitInstance() override { return TRUE; }
};

TEST(WinThreadObject, WithoutAutoDeleteTheObjectOutlivesItsThread) {
  CKeptThread thread;
  // The object lives on the stack, so the framework must not delete it.
  thread.m_bAutoDelete = FALSE;
  ASSERT_TRUE(thread.CreateThread());
  thread.PostThreadMessage(WM_QUIT, 4, 0);
  ASSERT_EQ(WaitForSingleObject(thread.m_hThread, 5000), WAIT_OBJECT_0);
  // The code posted with WM_QUIT shows up both in the object and as the thread's own exit code.
  EXPECT_EQ(thread.m_nExitCode, 4);
  DWORD code = 0;
  GetExitCodeThread(thread.m_hThread, &code);
  EXPECT_EQ(code, 4u);
}

}  // namespace
