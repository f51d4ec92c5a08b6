/*
 * Tests the process-wide tables that connect a browser window's thread with its page record and
 * its notifier window. BrowserWindowThread stores and removes its entries as a window would, while
 * PostError looks up a thread's notifier and posts a heap record to it, whose ownership travels
 * with the message. Further tests cover records still queued when a window or thread ends, lookups
 * during stores, and the lifetime of the records themselves. The tables outlive each test, so
 * every test removes the entries it stored.
 */
#include "addon/module/thread_tables.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "addon/module/evaluate_expression_data.h"
#include "addon/module/page_info.h"
#include "addon/module/private_messages.h"
#include "platform/base/interlocked.h"
#include "platform/base/thread.h"
#include "platform/user/winuser.h"

namespace {

// Generous: a loaded machine may take long to deliver a posted record.
constexpr auto kWait = std::chrono::seconds(30);

// What the notifier windows received, by thread; the signal tells of each arrival.
std::mutex g_receivedLock;
std::condition_variable g_receivedSignal;
// Guarded by g_receivedLock. A multiset keeps equal errors apart, so one delivered twice would be
// counted twice.
std::multiset<std::pair<DWORD, std::u16string>> g_received;

LRESULT NotifierProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ADD_ENTRY) {
    // The message carries ownership, so the record is taken over at once and freed on return.
    std::unique_ptr<CJSErrorInfo> entry(reinterpret_cast<CJSErrorInfo*>(lParam));
    std::lock_guard lock(g_receivedLock);
    // A window procedure runs on the thread that created the window, so this identifies the
    // notifier that was reached.
    g_received.emplace(GetCurrentThreadId(), entry->m_strDescription);
    g_receivedSignal.notify_all();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// One browser window's thread, doing what its helper object does with the tables.
class BrowserWindowThread {
 public:
  // Returns only once the thread has filled in its id and notifier and stored its table entries,
  // so a test can use them straight away.
  BrowserWindowThread() {
    std::promise<void> ready;
    auto started = ready.get_future();
    m_thread = std::thread([this, &ready] { Run(ready); });
    started.wait();
  }
  ~BrowserWindowThread() { Close(); }

  DWORD id() const { return m_id; }
  HWND notifier() const { return m_notifier; }
  // Detaches (removes the notifier entry), destroys the record and the window, ends the thread.
  void Close() {
    // Tests call this early and the destructor calls it again. After the join the thread is no
    // longer joinable and the second call does nothing.
    if (!m_thread.joinable()) return;
    // Makes GetMessageW return 0, which ends the loop in Run. The join then waits until the
    // entries are gone.
    PostThreadMessageW(m_id, WM_QUIT, 0, 0);
    m_thread.join();
  }

 private:
  void Run(std::promise<void>& ready) {
    m_id = GetCurrentThreadId();
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = NotifierProc;
    windowClass.lpszClassName = u"TestNotifier";
    RegisterClassExW(&windowClass);
    EnterCriticalSection(&g_csThreadTables);
    // The table holds a plain pointer and this function owns the record, so the entry has to be
    // removed before the function returns.
    auto page = std::make_unique<CJSPageInfo>();
    g_mapThreadPageInfo.SetAt(m_id, page.get());
    LeaveCriticalSection(&g_csThreadTables);
    InterlockedIncrement(&g_nBHOInstances);
    m_notifier = CreateWindowExW(0, u"TestNotifier", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Makes the window responsible for records still in its queue when it is destroyed.
    OwnEntryRecords(m_notifier);
    // Stored after the window exists and owns its records, so a lookup cannot return a window that
    // is not ready for them.
    g_mapThreadNotifier.SetAt(m_id, m_notifier);
    ready.set_value();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    // Removed before the window is destroyed, so that new lookups stop finding it first.
    g_mapThreadNotifier.RemoveKey(m_id);
    DestroyWindow(m_notifier);
    EnterCriticalSection(&g_csThreadTables);
    g_mapThreadPageInfo.RemoveKey(m_id);
    LeaveCriticalSection(&g_csThreadTables);
    InterlockedDecrement(&g_nBHOInstances);
  }

  std::thread m_thread;
  DWORD m_id = 0;
  HWND m_notifier = nullptr;
};

// The debugger's side: an error on script thread `threadId` goes to that thread's notifier,
// or is dropped (and freed) when there is none.
bool PostError(DWORD threadId, const std::u16string& description) {
  HWND notifier = nullptr;
  if (!g_mapThreadNotifier.Lookup(threadId, notifier)) return false;
  auto entry = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindRuntimeError});
  entry->m_strDescription = description;
  // If the post fails, the pointer still owns the record and frees it on return.
  if (!PostMessageW(notifier, WM_ADD_ENTRY, 0, reinterpret_cast<LPARAM>(entry.get()))) return false;
  // Gives up ownership without touching the record, which the receiving thread may already have
  // deleted.
  entry.release();
  return true;
}

bool WaitForReceived(size_t count) {
  std::unique_lock lock(g_receivedLock);
  // The condition is tested before the first wait, so records that arrived earlier count. False
  // means that kWait passed without enough of them.
  return g_receivedSignal.wait_for(lock, kWait, [count] { return g_received.size() >= count; });
}

TEST(ThreadTables, TwoBrowserWindowsKeepTheirOwnEntries) {
  {
    std::lock_guard lock(g_receivedLock);
    g_received.clear();  // what an earlier run received
  }
  BrowserWindowThread first;
  BrowserWindowThread second;
  // Each window adds one to the counter, so both must have attached by now.
  EXPECT_EQ(g_nBHOInstances, 2);
  CJSPageInfo* firstPage = nullptr;
  CJSPageInfo* secondPage = nullptr;
  ASSERT_TRUE(g_mapThreadPageInfo.Lookup(first.id(), firstPage));
  ASSERT_TRUE(g_mapThreadPageInfo.Lookup(second.id(), secondPage));
  EXPECT_NE(firstPage, secondPage);
  HWND notifier = nullptr;
  ASSERT_TRUE(g_mapThreadNotifier.Lookup(second.id(), notifier));
  EXPECT_EQ(notifier, second.notifier());

  ASSERT_TRUE(PostError(first.id(), u"first error"));
  ASSERT_TRUE(WaitForReceived(1));
  {
    std::lock_guard lock(g_receivedLock);
    EXPECT_EQ(g_received.count({first.id(), u"first error"}), 1u) << "only the first thread's notifier has it";
    EXPECT_EQ(g_received.size(), 1u);
    g_received.clear();
  }

  // Close waits for the thread to end, so the lookups below cannot run ahead of the removal.
  first.Close();
  EXPECT_FALSE(g_mapThreadNotifier.Lookup(first.id(), notifier));
  EXPECT_FALSE(g_mapThreadPageInfo.Lookup(first.id(), firstPage));
  EXPECT_FALSE(PostError(first.id(), u"too late")) << "dropped: the window has detached";
  EXPECT_TRUE(g_mapThreadPageInfo.Lookup(second.id(), secondPage)) << "the other window keeps its entries";
  ASSERT_TRUE(PostError(second.id(), u"second error"));
  ASSERT_TRUE(WaitForReceived(1));
  // Closed here and not left to the destructor, so that the counter can be checked at 0.
  second.Close();
  EXPECT_EQ(g_nBHOInstances, 0);
}

TEST(ThreadTables, ARecordQueuedForAWindowThatGoesIsFreed) {
  // Under the address sanitizer a lost record is reported as a leak.
  std::promise<HWND> created;
  std::promise<void> posted;
  std::thread window([&] {
    HWND notifier = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    OwnEntryRecords(notifier);
    created.set_value(notifier);
    posted.get_future().wait();
    DestroyWindow(notifier);
  });
  HWND notifier = created.get_future().get();
  auto entry = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindSyntaxError});
  ASSERT_TRUE(PostMessageW(notifier, WM_ADD_ENTRY, 0, reinterpret_cast<LPARAM>(entry.release())));
  posted.set_value();
  window.join();
  EXPECT_FALSE(IsWindow(notifier));
}

TEST(ThreadTables, LookupsRaceStoresOfOtherKeys) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The keys run from 1 to 1000 and start again, so they never meet key 5000, which the lookups
    // use. The table changes all the time, but that entry must always be found.
    for (DWORD key = 1; !stop; key = key % 1000 + 1) {
      g_mapThreadEvaluation.SetAt(key, nullptr);
      g_mapThreadEvaluation.RemoveKey(key);
    }
  });
  CEvaluateExpressionData record;
  g_mapThreadEvaluation.SetAt(5000, &record);
  for (int i = 0; i < 10000; ++i) {
    CEvaluateExpressionData* found = nullptr;
    ASSERT_TRUE(g_mapThreadEvaluation.Lookup(5000, found));
    ASSERT_EQ(found, &record);
  }
  stop = true;
  writer.join();
  EXPECT_TRUE(g_mapThreadEvaluation.RemoveKey(5000));
  // Reports false because the key is already gone.
  EXPECT_FALSE(g_mapThreadEvaluation.RemoveKey(5000));
}

TEST(ThreadTables, AStoreReplacesWithoutReleasing) {
  CJSPageInfo older;
  CJSPageInfo newer;
  // Both records live on the stack, so a table that deleted the one it replaces would free memory
  // that was never allocated.
  g_mapThreadPageInfo.SetAt(77, &older);
  g_mapThreadPageInfo.SetAt(77, &newer);
  CJSPageInfo* found = nullptr;
  ASSERT_TRUE(g_mapThreadPageInfo.Lookup(77, found));
  EXPECT_EQ(found, &newer);
  g_mapThreadPageInfo.RemoveKey(77);
}

TEST(PageInfo, StartsIdleAndFilesEntriesByKind) {
  CJSPageInfo page;
  EXPECT_EQ(page.m_nState, 0);
  page.Add(std::make_unique<CJSErrorInfo>(CJSErrorInfo::ConsoleEntry{LevelWarn}));
  page.Add(std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindSyntaxError}));
  page.Add(std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{KindRuntimeError}));
  // The console entry went to the logs, and both error kinds went to the errors in the order they
  // were added.
  ASSERT_EQ(page.m_arrLogs.size(), 1u);
  ASSERT_EQ(page.m_arrErrors.size(), 2u);
  EXPECT_EQ(page.m_arrErrors[1]->m_nKind, KindRuntimeError);
  page.DeleteEntries();
  EXPECT_TRUE(page.m_arrLogs.empty());
  EXPECT_TRUE(page.m_arrErrors.empty());
}

// Counts its references, as a script thread object would.
class CountedThread : public IRemoteDebugApplicationThread {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  // Only counts and never deletes, which lets the object live on the stack.
  ULONG Release() override { return --references; }
  HRESULT GetSystemThreadId(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetApplication(IRemoteDebugApplication**) override { return E_NOTIMPL; }
  HRESULT EnumStackFrames(IEnumDebugStackFrames**) override { return E_NOTIMPL; }
  HRESULT GetDescription(BSTR*, BSTR*) override { return E_NOTIMPL; }
  HRESULT SetNextStatement(IDebugStackFrame*, IDebugCodeContext*) override { return E_NOTIMPL; }
  HRESULT GetState(DWORD*) override { return E_NOTIMPL; }
  HRESULT Suspend(DWORD*) override { return E_NOTIMPL; }
  HRESULT Resume(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetSuspendCount(DWORD*) override { return E_NOTIMPL; }
  // Starts at 1 for the test's own reference, so a count of 1 means that no record holds the
  // thread.
  ULONG references = 1;
};

TEST(EvaluateExpressionData, DeletingTheRecordReleasesTheThread) {
  CountedThread thread;
  auto record = std::make_unique<CEvaluateExpressionData>();
  EXPECT_EQ(record->m_pThread, nullptr);
  EXPECT_TRUE(record->m_strExpression.empty());
  EXPECT_TRUE(record->m_strResult.empty());
  record->HoldThread(&thread);
  EXPECT_EQ(thread.references, 2u);
  // The count went from 1 to 2 when the record took the thread, and must be back at 1 after
  // deletion.
  record.reset();
  EXPECT_EQ(thread.references, 1u);
  CEvaluateExpressionData released;
  released.HoldThread(&thread);
  released.ReleaseThread();
  EXPECT_EQ(thread.references, 1u);
  // The pointer is cleared, so the record's destructor does not release the thread a second time.
  EXPECT_EQ(released.m_pThread, nullptr);
}

// Compares with plain numbers, so a constant added or moved in the header cannot shift the others
// unnoticed. The first is WM_USER, 1024, plus 1.
TEST(PrivateMessages, KeepTheirNumbers) {
  EXPECT_EQ(WM_ADD_ENTRY, 1025u);
  EXPECT_EQ(WM_EVALUATE_EXPRESSION, 1034u);
  EXPECT_EQ(WM_EVALUATION_DONE, 1035u);
  EXPECT_EQ(WM_RUN_MARKER_SCRIPT, 1036u);
  EXPECT_EQ(WM_LINK_CLICKED, 1049u);
}

TEST(PrivateMessages, AnEvaluationRequestLeftForAnEndingThreadIsFreed) {
  CountedThread script;
  std::promise<DWORD> started;
  std::promise<void> posted;
  std::thread debugger([&] {
    MSG message;
    // Creates the thread's message queue. Until a thread has one, PostThreadMessageW to it fails.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    OwnEvaluationRequests(GetCurrentThreadId());
    // Sent only after the queue exists and its requests are owned, since the test posts as soon as
    // it has the id.
    started.set_value(GetCurrentThreadId());
    posted.get_future().wait();
  });
  DWORD id = started.get_future().get();
  auto record = std::make_unique<CEvaluateExpressionData>();
  record->HoldThread(&script);
  // This message carries its record in wParam, whereas WM_ADD_ENTRY uses lParam.
  ASSERT_TRUE(PostThreadMessageW(id, WM_EVALUATE_EXPRESSION, reinterpret_cast<WPARAM>(record.release()), 0));
  posted.set_value();
  // The thread ends without reading the message, so only the clean-up at its end can delete the
  // record.
  debugger.join();
  EXPECT_EQ(script.references, 1u) << "the record was deleted and let the thread go";
}

}  // namespace
