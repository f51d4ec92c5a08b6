/*
 * Runs scripts on a heap thread and checks how its debug session stops, inspects and resumes them.
 * HeapThread.run() queues a text and returns a future. When the script breaks, the sink receives
 * the session and the event, and the heap's thread stays stopped until the test calls resume() on
 * that session. The future is therefore ready only after each stop has been resumed. The fixture
 * puts its sink into the shared DebugService, so the tests depend on that global state.
 */
#include "host/debug/heap_session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "host/debug/debug_service.h"
#include "host/script/script_heap.h"
#include "host/script/script_window.h"
#include "tests/support/recording_break_sink.h"

namespace ombrix::host::debug {
namespace {

using namespace std::chrono_literals;

// The outcome of a run, which must come within a bound: a run that stays stopped ends the
// test program rather than hanging it.
script::ScriptOutcome within(std::future<script::ScriptOutcome>&& outcome) {
  if (outcome.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "the script did not end";
    // Leaves without running destructors: ~HeapThread would join a thread that is still stopped
    // and never return.
    std::_Exit(1);
  }
  return outcome.get();
}

using RecordingSink = test::RecordingBreakSink;

// A heap on its own thread (as a window's thread), running what the test gives it.
class HeapThread {
 public:
  // The heap and its window live on the new thread's stack. The constructor waits for started, so
  // m_heap is set before heap() can be called.
  HeapThread() {
    std::promise<void> started;
    m_thread = std::thread([this, &started] {
      script::ScriptHeap heap;
      heap.setErrorReporter([this](const script::ScriptErrorReport& report) {
        std::lock_guard lock(m_mutex);
        m_reports.push_back(report);
      });
      // Declared after the heap and so destroyed before it.
      auto window = heap.createWindow();
      m_heap = &heap;
      started.set_value();
      for (;;) {
        std::function<void(script::ScriptWindow&)> task;
        {
          std::unique_lock lock(m_mutex);
          m_ready.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
          // Reached with an empty queue only when m_stop is set, so tasks queued before the
          // destructor still run.
          if (m_tasks.empty()) break;
          task = std::move(m_tasks.front());
          m_tasks.erase(m_tasks.begin());
        }
        // Runs with the lock released. The error reporter takes m_mutex while the script runs, and
        // run() and reports() must work while a script is stopped.
        task(*window);
      }
    });
    started.get_future().wait();
  }
  ~HeapThread() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_ready.notify_all();
    m_thread.join();
  }
  std::future<script::ScriptOutcome> run(std::u16string text) {
    // Shared because std::function needs a copyable callable and a std::promise can only be moved.
    auto promise = std::make_shared<std::promise<script::ScriptOutcome>>();
    {
      std::lock_guard lock(m_mutex);
      m_tasks.push_back([promise, text](script::ScriptWindow& window) {
        promise->set_value(window.runDocument({u"T", u"t.js", u"http://test/t.js"}, text));
      });
    }
    m_ready.notify_all();
    return promise->get_future();
  }
  // Returns a copy made under the lock, as the heap's thread may add reports meanwhile.
  std::vector<script::ScriptErrorReport> reports() {
    std::lock_guard lock(m_mutex);
    return m_reports;
  }
  // Points into the thread's own stack, so the reference is good only as long as this HeapThread.
  script::ScriptHeap& heap() { return *m_heap; }

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::vector<std::function<void(script::ScriptWindow&)>> m_tasks;
  std::vector<script::ScriptErrorReport> m_reports;
  bool m_stop = false;
  script::ScriptHeap* m_heap = nullptr;
  std::thread m_thread;
};

// Swaps the service's sink for the length of one test and puts the earlier one back. A HeapThread
// local to a test body is joined before the fixture goes, so the sink outlives the scripts that
// report to it.
class HeapSessionTest : public ::testing::Test {
 protected:
  HeapSessionTest() : previous(DebugService::instance().sink()) { DebugService::instance().setSink(&sink); }
  ~HeapSessionTest() override { DebugService::instance().setSink(previous); }
  BreakSink* previous;
  RecordingSink sink;
};

TEST_F(HeapSessionTest, UncaughtErrorStopsTheHeapWithEveryFrame) {
  HeapThread thread;
  auto done = thread.run(u"function inner() { null.x; }\nfunction middle() { inner(); }\nfunction outer() { middle(); }\nouter();");
  const auto stop = sink.next();
  ASSERT_TRUE(stop);
  auto& [session, event] = *stop;
  EXPECT_EQ(event.kind, BreakEvent::Kind::Error);
  EXPECT_NE(event.message.find(u"TypeError"), std::u16string::npos);
  ASSERT_TRUE(event.document);
  EXPECT_EQ(event.document->names().url, u"http://test/t.js");
  // A future still pending after 100 ms shows that the script is held at its error and has not
  // ended.
  EXPECT_EQ(done.wait_for(100ms), std::future_status::timeout) << "the page's thread stays stopped";
  const auto frames = session->callStack(2s);
  ASSERT_TRUE(frames);
  ASSERT_GE(frames->size(), 4u);
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"inner", 1}, {"middle", 2}, {"outer", 3}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*frames)[i].function, expected[i].first);
    EXPECT_EQ((*frames)[i].line, expected[i].second);
    EXPECT_EQ((*frames)[i].engineFile, event.document->engineName());
  }
  EXPECT_EQ((*frames)[3].line, 4u);
  session->resume();
  EXPECT_FALSE(within(std::move(done)).succeeded);
  // Stopping in the debugger does not swallow the error: after the resume it is reported, once.
  ASSERT_EQ(thread.reports().size(), 1u);
}

TEST_F(HeapSessionTest, StackExhaustionStopsTheHeapLikeAnyError) {
  HeapThread thread;
  // The addition after the inner call keeps it from being a tail call, which could reuse its frame
  // instead of filling the stack.
  auto done = thread.run(u"function down(n) { return down(n + 1) + 1; }\ndown(0);");
  const auto stop = sink.next();
  ASSERT_TRUE(stop);
  auto& [session, event] = *stop;
  EXPECT_EQ(event.kind, BreakEvent::Kind::Error);
  EXPECT_NE(event.message.find(u"RangeError"), std::u16string::npos);
  const auto frames = session->callStack(5s);
  ASSERT_TRUE(frames);
  ASSERT_GE(frames->size(), 2u);
  EXPECT_EQ((*frames)[0].function, "down");
  session->resume();
  EXPECT_FALSE(within(std::move(done)).succeeded);
}

TEST_F(HeapSessionTest, CompileFailureNamesItsDocumentAndLine) {
  HeapThread thread;
  auto done = thread.run(u"var ok = 1;\n\nvar broken = ;");
  const auto stop = sink.next();
  ASSERT_TRUE(stop);
  auto& [session, event] = *stop;
  EXPECT_EQ(event.kind, BreakEvent::Kind::CompileError);
  ASSERT_TRUE(event.document);
  EXPECT_EQ(event.line, 3u);
  const auto frames = session->callStack(2s);
  ASSERT_TRUE(frames);
  // The call stack is present but empty: the text failed to compile, so no function of it was ever
  // entered.
  EXPECT_TRUE(frames->empty());
  session->resume();
  EXPECT_FALSE(within(std::move(done)).succeeded);
}

TEST_F(HeapSessionTest, DebuggerStatementIsAPlainBreak) {
  HeapThread thread;
  auto done = thread.run(u"var x = 1;\ndebugger;\nx = 2; x");
  const auto stop = sink.next();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->second.kind, BreakEvent::Kind::Statement);
  stop->first->resume();
  const auto outcome = within(std::move(done));
  EXPECT_TRUE(outcome.succeeded);
}

TEST_F(HeapSessionTest, RequestedPauseHappensWhenTheHeapNextRunsScript) {
  HeapThread thread;
  EXPECT_TRUE(within(thread.run(u"var idle = 1;")).succeeded);
  auto session = DebugService::instance().sessionOfThread(thread.heap().threadId());
  ASSERT_TRUE(session);
  // The first script has ended, so nothing is running to be paused. The request is kept and stops
  // the next script, which raises no error and has no debugger statement.
  session->requestPause();
  auto done = thread.run(u"var marker = 1;");
  const auto stop = sink.next();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->second.kind, BreakEvent::Kind::Halt);
  session->resume();
  EXPECT_TRUE(within(std::move(done)).succeeded);
}

TEST_F(HeapSessionTest, PauseReachesARunningLoop) {
  HeapThread thread;
  auto session = DebugService::instance().sessionOfThread(thread.heap().threadId());
  ASSERT_TRUE(session);
  auto done = thread.run(u"var n = 0; while (n >= 0) { n++; }");
  // Gives the loop time to start. A pause asked for earlier would be kept for the script, as in
  // the test above, and would not show that a running loop is reached.
  std::this_thread::sleep_for(50ms);
  session->requestPause();
  const auto stop = sink.next();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->second.kind, BreakEvent::Kind::Halt);
  // The loop never ends by itself. The interrupt is set while the heap is stopped and acts once
  // resume() lets the script go on. It ends the script with an uncaught error, which is a second
  // stop and needs a resume of its own.
  thread.heap().interrupt();
  session->resume();
  const auto timeout = sink.next();
  ASSERT_TRUE(timeout) << "the interrupted script ends in an uncaught error";
  EXPECT_EQ(timeout->second.kind, BreakEvent::Kind::Error);
  EXPECT_NE(timeout->second.message.find(u"timeout"), std::u16string::npos);
  timeout->first->resume();
  EXPECT_FALSE(within(std::move(done)).succeeded);
}

TEST_F(HeapSessionTest, EvaluationSeesTheInnermostFrameAndCanBeAborted) {
  HeapThread thread;
  auto done = thread.run(u"function f(local) { debugger; return local; }\nf(41);");
  const auto stop = sink.next();
  ASSERT_TRUE(stop);
  auto session = stop->first;
  std::promise<std::optional<EvalReply>> first;
  // Frame -1 is the innermost one, here f with local at 41, so the reply is 42. The promise brings
  // the reply over from whichever thread runs the callback.
  session->evaluate(-1, "local + 1", [&](std::optional<EvalReply> reply) { first.set_value(reply); });
  auto firstReply = first.get_future();
  ASSERT_EQ(firstReply.wait_for(10s), std::future_status::ready);
  const auto reply = firstReply.get();
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->failed);
  EXPECT_EQ(reply->value, Dvalue::ofInteger(42));

  std::promise<std::optional<EvalReply>> endless;
  session->evaluate(-1, "for (;;) {}", [&](std::optional<EvalReply> r) { endless.set_value(r); });
  auto endlessReply = endless.get_future();
  EXPECT_EQ(endlessReply.wait_for(100ms), std::future_status::timeout);
  // Set from the test's thread while the heap is busy evaluating. It ends the evaluation alone;
  // the page is still stopped at its debugger statement and can be resumed.
  thread.heap().setDebuggerEvaluationAbort(true);
  ASSERT_EQ(endlessReply.wait_for(10s), std::future_status::ready);
  const auto aborted = endlessReply.get();
  thread.heap().setDebuggerEvaluationAbort(false);
  ASSERT_TRUE(aborted);
  EXPECT_TRUE(aborted->failed);
  // A failed evaluation carries its error text in the value's bytes.
  EXPECT_NE(aborted->value.bytes.find("timeout"), std::string::npos);
  session->resume();
  EXPECT_TRUE(within(std::move(done)).succeeded) << "the page goes on after an aborted evaluation";
}

TEST_F(HeapSessionTest, WithoutASinkErrorsAreResumedAndReported) {
  // Takes out the sink the fixture has just set; its destructor still restores the earlier one.
  // With nobody to call resume(), both runs below must end by themselves.
  DebugService::instance().setSink(nullptr);
  HeapThread thread;
  EXPECT_FALSE(within(thread.run(u"null.x;")).succeeded);
  EXPECT_TRUE(within(thread.run(u"debugger; 1")).succeeded);
  // Two scripts ran but only null.x is reported, since a debugger statement is no error.
  ASSERT_EQ(thread.reports().size(), 1u);
  EXPECT_FALSE(thread.reports()[0].givenToDebugger);
}

}  // namespace
}  // namespace ombrix::host::debug
