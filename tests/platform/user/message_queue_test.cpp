/*
 * Tests the per-thread message queue: order and filters of posted messages, quit, paint and timer
 * messages, and sends between threads. MakeWindow gives a test a window with a procedure of its
 * choice, and the procedures here return computed numbers that show which code ran. Cross-thread
 * tests use UiThread, whose constructor returns only after its set-up function has made the target
 * window. Values shared between running threads are mostly atomics, and the tests drain or destroy
 * what they queue, because the test thread's queue lives on from one test to the next.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/winuser.h"
#include "tests/platform/user/message_log.h"
#include "tests/platform/user/ui_thread.h"

using namespace ombrix::test;

namespace {

// The platform's thread ids are the kernel's, so gettid gives the id that PostThreadMessageW
// expects.
DWORD ThisThread() { return static_cast<DWORD>(gettid()); }

// Registers a new class on each call, so that each window can have its own procedure: the first is
// QueueTestA, the second QueueTestB. The counter is atomic because set-up functions call this on
// other threads.
HWND MakeWindow(WNDPROC proc = DefWindowProcW) {
  static std::atomic<int> counter{0};
  std::u16string name = u"QueueTest" + std::u16string(1, static_cast<char16_t>(u'A' + counter++));
  WNDCLASSEXW windowClass;
  windowClass.lpfnWndProc = proc;
  windowClass.lpszClassName = name.c_str();
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, name.c_str(), u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

TEST(MessageQueue, PostedMessagesKeepTheirOrderAndFilters) {
  HWND first = MakeWindow();
  HWND second = MakeWindow();
  PostMessageW(first, WM_USER + 1, 1, 0);
  PostMessageW(second, WM_USER + 2, 2, 0);
  PostThreadMessageW(ThisThread(), WM_USER + 3, 3, 0);
  PostMessageW(first, WM_APP, 4, 0);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, second, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 2u);
  // Only looks: message 4 stays queued and turns up again in the rest.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
  EXPECT_EQ(message.wParam, 4u);
  ASSERT_TRUE(PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u) << "a window filter of -1 takes thread messages only";
  std::vector<WPARAM> rest;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) rest.push_back(message.wParam);
  // 2 and 3 were taken by the filters above; what remains keeps its posting order.
  EXPECT_EQ(rest, (std::vector<WPARAM>{1, 4}));
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(MessageQueue, QuitComesAfterPostedMessagesWhateverTheFilter) {
  // Asked for first, yet read last: the quit waits until the posted message has been taken.
  PostQuitMessage(3);
  PostThreadMessageW(ThisThread(), WM_USER, 0, 0);
  MSG message;
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, WM_USER);
  // The range admits WM_USER alone, and the quit passes it all the same.
  EXPECT_EQ(GetMessageW(&message, nullptr, WM_USER, WM_USER), FALSE);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
  // Reading the quit used it up.
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, PostsToMissingTargetsFail) {
  HWND window = MakeWindow();
  DestroyWindow(window);
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  DWORD finished = 0;
  // The join makes sure that the thread has ended before its id is used.
  std::thread([&] { finished = ThisThread(); }).join();
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageW(finished, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  MSG message;
  // The error result is -1, not FALSE, which is why message loops compare with > 0.
  EXPECT_EQ(GetMessageW(&message, window, 0, 0), -1);
}

struct Record {
  // Atomic, since the second half of the test may free a record on the worker thread.
  static inline std::atomic<int> freed{0};
};
// Owns the int whose pointer travels in lParam. It also counts calls, so that a call for a message
// that carries no record shows up in the total.
void FreeRecord(const MSG& message) {
  delete reinterpret_cast<int*>(message.lParam);
  Record::freed++;
}

TEST(MessageQueue, UndeliveredRecordsGoBackToTheirOwner) {
  constexpr UINT kCarriesRecord = WM_USER + 77;
  Record::freed = 0;
  HWND window = MakeWindow();
  HWND other = MakeWindow();
  ASSERT_TRUE(ombrix::user::SetUndeliveredMessageHandler(window, kCarriesRecord, FreeRecord));
  PostMessageW(window, kCarriesRecord, 0, reinterpret_cast<LPARAM>(new int(1)));
  PostMessageW(window, WM_USER, 0, 0);
  // This window has no handler for the number; if FreeRecord were called for it too, the count
  // would be 2.
  PostMessageW(other, kCarriesRecord, 0, 0);
  DestroyWindow(window);
  DestroyWindow(other);
  EXPECT_EQ(Record::freed, 1) << "a window destroyed with the record queued; other windows' numbers mean other things";

  std::atomic<DWORD> id{0};
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    MSG message;
    // Looking at the queue creates it, so that the handler and the later post have a queue to go
    // to.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    ombrix::user::SetUndeliveredThreadMessageHandler(ThisThread(), kCarriesRecord, FreeRecord);
    // Published after the handler is set, so the record cannot be posted before there is someone
    // to free it.
    id = ThisThread();
    while (!posted) std::this_thread::yield();
  });
  while (!id) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessageW(id, kCarriesRecord, 0, reinterpret_cast<LPARAM>(new int(2))));
  // Lets the worker end. It has read nothing since the post, so the record is still queued at that
  // moment.
  posted = true;
  worker.join();
  EXPECT_EQ(Record::freed, 2) << "a thread ending with the record queued";
}

LRESULT Answer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return static_cast<LRESULT>(wParam * 2);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MessageQueue, ACrossThreadSendReturnsTheTargetsAnswer) {
  HWND target = nullptr;
  UiThread thread([&] { target = MakeWindow(Answer); });
  // Answer doubles wParam on the other thread: 21 comes back as 42.
  EXPECT_EQ(SendMessageW(target, WM_USER, 21, 0), 42);
  EXPECT_EQ(GetWindowThreadProcessId(target, nullptr), thread.id());
  thread.Stop();
  EXPECT_FALSE(IsWindow(target)) << "a thread's windows end with it";
}

// Set before the second thread starts, which only reads it.
HWND g_caller = nullptr;
LRESULT CallBack(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return SendMessageW(g_caller, WM_USER + 1, wParam, 0) + 1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
LRESULT Echo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) return static_cast<LRESULT>(wParam) * 10;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MessageQueue, AWaitingSenderHandlesMessagesSentToIt) {
  g_caller = MakeWindow(Echo);
  HWND target = nullptr;
  UiThread thread([&] { target = MakeWindow(CallBack); });
  DWORD_PTR result = 0;
  // The target sends back to g_caller while this thread waits for the target. Echo turns 4 into 40
  // and CallBack adds 1, giving 41; without handling sent messages during the wait, neither side
  // could go on.
  ASSERT_TRUE(SendMessageTimeoutW(target, WM_USER, 4, 0, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 41u);
  DestroyWindow(g_caller);
}

LRESULT Slow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    // Far longer than the 10 ms limit of the first send, and far shorter than the 5000 ms of the
    // second.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 5;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MessageQueue, SendTimeoutGivesUpButTheTargetStillHandlesIt) {
  HWND target = nullptr;
  UiThread thread([&] { target = MakeWindow(Slow); });
  DWORD_PTR result = 0;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(target, WM_USER, 0, 0, SMTO_NORMAL, 10, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // The target may still be asleep in the first message, so this answer can take about 400 ms.
  EXPECT_TRUE(SendMessageTimeoutW(target, WM_USER, 0, 0, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 5u);
}

// The root windows belong to no thread: no queue could ever answer a message sent to them.
TEST(MessageQueue, SendsToAWindowWithoutAQueueFail) {
  struct Case {
    const char* name;
    HWND window;
  };
  // A message-only window is the way to the message root, which is its parent.
  HWND messageOnly = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  const Case cases[] = {{"desktop", GetDesktopWindow()}, {"message root", GetAncestor(messageOnly, GA_PARENT)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handles are live, so the invalid-handle error below does not come from a stale window.
    ASSERT_TRUE(IsWindow(c.window));
    // A marker that shows whether a failed send writes to the result.
    DWORD_PTR result = 77;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(c.window, WM_USER, 0, 0, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(result, 77u) << "no answer to report";
    SetLastError(0);
    EXPECT_FALSE(SendNotifyMessageW(c.window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  }  DestroyWindow(messageOnly);
}

LRESULT Painting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (MessageLog* log = MessageLog::Active()) log->Record(hwnd, message, wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Showing the window makes a paint due before WM_USER is posted, yet WM_USER is read first. The
// erase follows WM_PAINT because the default handling sends it while it paints.
TEST(MessageQueue, PaintComesWhenNothingElseIsQueuedAndStopsOnceValidated) {
  MessageLog log;
  log.KeepOnly({WM_PAINT, WM_ERASEBKGND, WM_USER});
  log.NameNext("w");
  HWND window = MakeWindow(Painting);
  ShowWindow(window, SW_SHOWNA);
  PostMessageW(window, WM_USER, 0, 0);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  std::vector<LoggedMessage> expected = {{"w", WM_USER, {}}, {"w", WM_PAINT, {}}, {"w", WM_ERASEBKGND, {}}};
  EXPECT_EQ(log.Take(), expected);
  InvalidateRect(window, nullptr, FALSE);
  // PM_REMOVE does not take a paint away: it is due as long as part of the window is invalid, and
  // only validating ends that.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_PAINT);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) << "unvalidated, it stays due";
  ValidateRect(window, nullptr);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  ShowWindow(window, SW_HIDE);
  InvalidateRect(window, nullptr, TRUE);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "hidden windows are not painted";
  DestroyWindow(window);
}

// Zero means that the callback has not run yet.
std::atomic<DWORD> g_timerThread{0};
void OnTimer(HWND, UINT, UINT_PTR, DWORD) { g_timerThread = ThisThread(); }

TEST(MessageQueue, TimersFireOnTheirThread) {
  HWND window = MakeWindow();
  ASSERT_EQ(SetTimer(window, 9, 10, nullptr), 9u);
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.wParam, 9u);
  EXPECT_TRUE(KillTimer(window, 9));
  // The first call removed the timer, so there is none left to kill.
  EXPECT_FALSE(KillTimer(window, 9));

  DWORD ownerThread = 0;
  g_timerThread = 0;
  std::thread([&] {
    ownerThread = ThisThread();
    // Without a window the system chooses the id, which is needed for KillTimer. The callback is
    // run by DispatchMessageW, hence on the thread that loops.
    UINT_PTR id = SetTimer(nullptr, 0, 10, OnTimer);
    MSG timerMessage;
    while (!g_timerThread && GetMessageW(&timerMessage, nullptr, 0, 0) > 0) DispatchMessageW(&timerMessage);
    KillTimer(nullptr, id);
  }).join();
  EXPECT_EQ(g_timerThread, ownerThread);
  EXPECT_NE(ownerThread, ThisThread());
  DestroyWindow(window);
}

// What the timer would have waited for in real time was slept, skipped: it is due at once.
TEST(MessageQueue, ATimerFallsDueAcrossASkippedSleep) {
  HWND window = MakeWindow();
  // One hour in milliseconds, so the timer cannot fall due in real time during the test.
  ASSERT_EQ(SetTimer(window, 4, 3'600'000, nullptr), 4u);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  ombrix::kernel::SetSleepsSkipped(true);
  Sleep(3'600'000);
  // Switched back at once, so that later tests really sleep.
  ombrix::kernel::SetSleepsSkipped(false);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.wParam, 4u);
  KillTimer(window, 4);
  DestroyWindow(window);
}

// A window procedure that runs its own loop until a posted message ends it.
int g_nestedSeen = 0;
LRESULT Nesting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    MSG inner;
    while (GetMessageW(&inner, nullptr, 0, 0) > 0) {
      // The ending message is taken from the queue but not dispatched.
      if (inner.message == WM_USER + 2) break;
      DispatchMessageW(&inner);
    }
    return 0;
  }
  if (message == WM_USER + 1) ++g_nestedSeen;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MessageQueue, ANestedLoopInsideAWindowProcedureKeepsDispatching) {
  g_nestedSeen = 0;
  HWND window = MakeWindow(Nesting);
  PostMessageW(window, WM_USER + 1, 0, 0);
  PostMessageW(window, WM_USER + 1, 0, 0);
  PostMessageW(window, WM_USER + 2, 0, 0);
  // A send within one thread calls the procedure directly. Its inner loop then finds the three
  // messages already queued: two are counted and the third ends it.
  SendMessageW(window, WM_USER, 0, 0);
  EXPECT_EQ(g_nestedSeen, 2);
  DestroyWindow(window);
}

TEST(MessageQueue, TranslateMessageTurnsKeysIntoCharacters) {
  HWND window = MakeWindow();
  SetFocus(window);
  ombrix::user::InjectText(window, u"aB\u00e9");
  std::u16string typed;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    // Translated characters arrive as further messages in the same queue, so this loop picks them
    // up in later rounds.
    if (message.message == WM_CHAR) typed.push_back(static_cast<char16_t>(message.wParam));
  }
  EXPECT_EQ(typed, u"aB\u00e9");
  DestroyWindow(window);
}

}  // namespace

namespace {

std::atomic<int> g_notified{0};
LRESULT CountNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) g_notified += static_cast<int>(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MessageQueue, ANotifyMessageToAnotherThreadDoesNotWait) {
  g_notified = 0;
  HWND target = nullptr;
  UiThread thread([&] { target = MakeWindow(CountNotify); });
  EXPECT_TRUE(SendNotifyMessageW(target, WM_USER, 3, 0));
  DWORD_PTR ignored = 0;
  // Returns only after the target has handled it, and so after the notification before it; the
  // count can then be read without sleeping.
  SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);  // sent messages keep their order
  EXPECT_EQ(g_notified, 3);
}

}  // namespace
