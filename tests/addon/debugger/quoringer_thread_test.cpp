/*
 * Runs the debugger thread as a whole, from its start through connecting and listening to its end.
 * The tests follow it from outside through the module's globals, the step codes in its trace log
 * and an event that it signals on ending. The fixture prepares an isolated machine with a
 * registered debug manager and an open log before a thread starts. A thread that was started has
 * to be stopped and waited for within the test, because the globals and the log are shared.
 */
#include "addon/debugger/quoringer_thread.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "addon/debugger/quoringer.h"
#include "host/debug/debug_manager_registration.h"
#include "addon/module/private_messages.h"
#include "addon/module/quorin_app.h"
#include "addon/module/trace_log.h"
#include "platform/base/event.h"
#include "platform/base/wait.h"
#include "tests/addon/debugger/browser_window_thread.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// The condition is tested before the clock, so it runs at least once, and a success seen just
// after the limit still counts.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class DebuggerThread : public ::testing::Test {
 protected:
  DebuggerThread() {
    EXPECT_EQ(host::debug::RegisterMachineDebugManager(), S_OK);
    g_logFile.Open((machine.root() / "ombrix.log").u16string());
    // The event is created once and kept for later tests. It resets itself when a wait succeeds,
    // so each successful wait accounts for one ended thread.
    if (g_hDebuggerThreadEnded == nullptr) g_hDebuggerThreadEnded = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ResetEvent(g_hDebuggerThreadEnded);  // only the ends of this test's threads count
    g_bDebuggerConnected = false;
  }
  // Runs before the members are destroyed, so the log is closed while the machine's folder still
  // exists.
  ~DebuggerThread() override { g_logFile.Close(); }

  CQuoringerThread* start() {
    return static_cast<CQuoringerThread*>(AfxBeginThread(RUNTIME_CLASS(CQuoringerThread)));
  }
  bool stop(CQuoringerThread* thread) {
    const DWORD threadId = thread->m_nThreadID;  // a stopped thread may delete itself at once
    thread->RequestStop();
    // The quit message wakes a thread that is waiting for messages. It goes by the saved id, since
    // the object may be gone after RequestStop.
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    return WaitForSingleObject(g_hDebuggerThreadEnded, 10000) == WAIT_OBJECT_0;
  }
  // The step codes of the trace log, in order.
  std::vector<std::string> steps() {
    // The file is read afresh on each call, while the thread may still be writing to it.
    std::ifstream file(machine.root() / "ombrix.log");
    std::vector<std::string> codes;
    for (std::string line; std::getline(file, line);) {
      const auto at = line.find("STEP ");
      // Takes the text from "STEP " up to the carriage return that getline leaves on the line, for
      // example "STEP 302 : 0". Without a carriage return the rest of the line is taken.
      if (at != std::string::npos) codes.push_back(line.substr(at, line.find('\r') - at));
    }
    return codes;
  }

  IsolatedMachine machine;
};

TEST_F(DebuggerThread, ConnectsListensAndStops) {
  // The window's thread runs a script before the debugger starts, so there is a script application
  // to connect to.
  BrowserWindowThread window;
  window.run(u"var answer = 41;");
  CQuoringerThread* thread = start();
  ASSERT_TRUE(thread);
  ASSERT_TRUE(WaitUntil([] { return g_bDebuggerConnected.load(); }));
  // Waits for the last expected step as well, so that the comparison below does not catch a
  // half-written log.
  ASSERT_TRUE(WaitUntil([&] { return !steps().empty() && steps().back() == "STEP 220"; }));
  EXPECT_TRUE(g_bDebuggerThreadRunning);
  EXPECT_EQ(g_pDebuggerThread.load(), thread);

  const std::vector<std::string> expected = {
      "STEP 200", "STEP 201", "STEP 202", "STEP 204", "STEP 206", "STEP 208", "STEP 209", "STEP 210",
      "STEP 211", "STEP 300", "STEP 301.OK", "STEP 302 : 0", "STEP 303", "STEP 304", "STEP 305 : 0",
      "STEP 306", "STEP 307", "STEP 308", "STEP 309", "STEP 310", "STEP 311 : 0", "STEP 213", "STEP 214",
      "STEP 219", "STEP 220"};
  EXPECT_EQ(steps(), expected);

  CQuoringerThread* second = start();
  ASSERT_TRUE(second);
  // This wait uses up the second thread's signal. The event is then clear again, and stop below
  // really waits for the first thread.
  ASSERT_EQ(WaitForSingleObject(g_hDebuggerThreadEnded, 10000), WAIT_OBJECT_0) << "the second thread ends at once";
  const auto log = steps();
  EXPECT_NE(std::find(log.begin(), log.end(), "STEP 203"), log.end());
  EXPECT_EQ(g_pDebuggerThread.load(), thread) << "the first keeps running";
  EXPECT_TRUE(g_bDebuggerThreadRunning);

  ASSERT_TRUE(thread->PostThreadMessage(WM_EVALUATE_EXPRESSION, reinterpret_cast<WPARAM>(window.request(u"answer + 1")), 0));
  auto answers = window.answers(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]->m_nStatus, EvalDone);
  EXPECT_EQ(answers[0]->m_strResult, u"42");

  ASSERT_TRUE(stop(thread));
  EXPECT_FALSE(g_bDebuggerThreadRunning);
  EXPECT_EQ(g_pDebuggerThread.load(), nullptr);
  EXPECT_FALSE(g_bDebuggerConnected);
}

TEST_F(DebuggerThread, AStopWhileConnectingEndsAtTheNextPass) {
  CQuoringerThread* thread = start();
  ASSERT_TRUE(thread);
  // No window thread is created in this test. Two entries of this step mean the thread has gone
  // round its polling loop more than once, so the single subscription checked below was not
  // repeated on a later pass.
  ASSERT_TRUE(WaitUntil([&] {
    const auto log = steps();
    return std::count(log.begin(), log.end(), "STEP 314") >= 2;
  })) << "without a script application the thread keeps polling";
  ASSERT_TRUE(stop(thread));
  EXPECT_FALSE(g_bDebuggerThreadRunning);
  EXPECT_EQ(g_pDebuggerThread.load(), nullptr);
  const auto log = steps();
  const auto subscribed = std::count(log.begin(), log.end(), "STEP 216");
  EXPECT_EQ(subscribed, 1) << "the manager subscription succeeds once";
  EXPECT_EQ(log.back(), "STEP 210");
}

TEST_F(DebuggerThread, ARequestWithoutADebuggerObjectIsAnsweredWithStatusOne) {
  BrowserWindowThread window;
  {
    CQuoringerThread idle;  // never started: it holds no debugger object
    // The object lives on the stack, so it must not delete itself.
    idle.m_bAutoDelete = FALSE;
    idle.OnEvaluateExpression(reinterpret_cast<WPARAM>(window.request(u"1")), 0);
  }
  // The answer is collected after the thread object is gone; it belongs to the window by then.
  auto answers = window.answers(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]->m_nStatus, EvalNoDebugger);
}

}  // namespace
}  // namespace ombrix::test
