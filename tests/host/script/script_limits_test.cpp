// Limits of a heap's scripts: running time (through the engine's interrupt check, in the
// processor time of the script's thread) and engine memory; the heap stays usable after each.
#include <gtest/gtest.h>

#include <thread>

#include "host/script/counted_allocator.h"
#include "host/script/script_heap.h"
#include "host/script/script_window.h"
#include "platform/base/text_conversion.h"

namespace ombrix::host::script {
namespace {

using namespace std::chrono_literals;

// Time points are passed in by hand, so the test covers an hour without waiting.
TEST(RunningClock, ExpiresPastTheLimitUntilRestarted) {
  struct Case {
    std::chrono::milliseconds used;
    bool expired;
  };
  // The limit itself is still allowed: 300 ms used is not expired, 301 ms is.
  const Case cases[] = {{0ms, false}, {299ms, false}, {300ms, false}, {301ms, true}, {1h, true}};
  for (const Case& test : cases) {
    // Starting an hour after the clock's epoch would expose a RunningClock that measured from zero
    // instead of from its restart.
    const auto start = RunningClock::Clock::time_point{} + 1h;
    RunningClock limited(300ms);
    // A limit of 0 means no limit, even after an hour.
    RunningClock unlimited(0ms);
    limited.restart(start);
    unlimited.restart(start);
    EXPECT_EQ(limited.expired(start + test.used), test.expired) << test.used.count() << " ms";
    EXPECT_FALSE(unlimited.expired(start + test.used));
    // After a restart only the 100 ms since then count, well under 300 ms.
    limited.restart(start + test.used);
    EXPECT_FALSE(limited.expired(start + test.used + 100ms));
  }
}

// The clock is the thread's own: a thread waiting for another's work uses none of its time.
TEST(ThreadCpuClock, CountsWhatTheThreadUsesNotWhatItWaits) {
  using Clock = RunningClock::Clock;
  constexpr auto kWork = 50ms;
  const auto waiterStart = Clock::now();
  std::thread worker([&] {
    const auto workStart = Clock::now();
    volatile unsigned turns = 0;
    while (Clock::now() - workStart < kWork) turns = turns + 1;
  });
  worker.join();
  // The worker burns 50 ms of its own processor time while this thread sits in join, so this
  // thread may show less than 25 ms.
  EXPECT_LT(Clock::now() - waiterStart, kWork / 2);
}

TEST(CountedAllocator, KeepsTheTotalAndRefusesWhatPassesTheLimit) {
  CountedAllocator allocator(1000);
  void* a = allocator.allocate(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(allocator.used(), 600u);
  // 600 + 401 would be 1001, one byte too many; a refused request leaves the total alone. The 400
  // bytes asked for next fill the limit exactly.
  EXPECT_EQ(allocator.allocate(401), nullptr);
  EXPECT_EQ(allocator.used(), 600u);
  void* b = allocator.allocate(400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(allocator.reallocate(b, 401), nullptr);  // the block stays as it was
  EXPECT_EQ(allocator.used(), 1000u);
  // Shrinking gives bytes back at once: 100 + 400 leaves 500 in use.
  void* smaller = allocator.reallocate(a, 100);
  ASSERT_NE(smaller, nullptr);
  EXPECT_EQ(allocator.used(), 500u);
  // Marks the last byte of the old block, to show that growing it keeps the contents.
  static_cast<char*>(b)[399] = 'x';
  // Only the growth counts against the limit: 100 + 900 is exactly 1000, though the old 400 bytes
  // were already included in the total.
  void* grown = allocator.reallocate(b, 900);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(static_cast<char*>(grown)[399], 'x');
  EXPECT_EQ(allocator.used(), 1000u);
  // Reallocating to 0 frees the block, so null is no failure here. Only the 100 bytes of the
  // smaller block remain to be released.
  EXPECT_EQ(allocator.reallocate(grown, 0), nullptr);
  allocator.release(smaller);
  allocator.release(nullptr);
  EXPECT_EQ(allocator.used(), 0u);
}

// Each test picks its own limits, so the heap is made by Use rather than by the constructor. Until
// Use has run, heap and window are null. TearDown lets the window go while its heap still exists.
class ScriptLimitsTest : public ::testing::Test {
 protected:
  void Use(ScriptLimits limits) {
    heap = std::make_unique<ScriptHeap>(limits);
    heap->setErrorReporter([this](const ScriptErrorReport& report) { reports.push_back(report.message); });
    window = heap->createWindow();
  }
  void TearDown() override { window.reset(); }

  const DocumentNames page{u"Page", u"page.html", u"http://test/page.html"};
  std::unique_ptr<ScriptHeap> heap;
  std::unique_ptr<ScriptWindow> window;
  std::vector<std::u16string> reports;
};

TEST_F(ScriptLimitsTest, EndlessScriptsAreStoppedAndTheNextOneRuns) {
  // 200 ms of running time is what should end these scripts; 64 MiB is ample for them.
  Use({200ms, std::size_t{64} << 20});
  const char16_t* endless[] = {
      u"while (true) {}",
      u"for (;;) { try { while (true) {} } catch (e) {} }",  // catching the stop does not help
      u"(function spin() { var n = 0; while (true) n = (n + 1) % 7; })()",
  };
  for (const char16_t* script : endless) {
    // Cleared for each script, so that the single report expected below belongs to this one.
    reports.clear();
    EXPECT_FALSE(window->runDocument(page, script).succeeded);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(u"execution timeout"), std::u16string::npos);
    // The stopped script used up its time, so this succeeds only if the next run gets a fresh
    // allowance.
    EXPECT_EQ(window->evaluate(page, u"6 * 7").text, u"42");
  }
}

TEST_F(ScriptLimitsTest, AllocationPastTheLimitFailsInTheScriptAndTheHeapGoesOn) {
  // With 0 ms for no time limit, only the 4 MiB of memory can end these endless loops.
  Use({0ms, std::size_t{4} << 20});
  // Memory runs out in three ways: many kept strings, one string that doubles, and an object with
  // ever more properties.
  const char16_t* greedy[] = {
      u"var keep = []; while (true) keep.push(new Array(10000).join('x') + keep.length);",
      u"var s = 'x'; while (true) s = s + s;",
      u"var o = {}; for (var i = 0; ; ++i) o['k' + i] = i;",
  };
  for (const char16_t* script : greedy) {
    reports.clear();
    EXPECT_FALSE(window->runDocument(page, script).succeeded);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(u"alloc"), std::u16string::npos) << WideToUtf8(reports[0]);
    // Globals outlive the failed script, so what it hoarded must be dropped before the next one
    // has room to run.
    window->runDocument(page, u"keep = null; s = null; o = null;");
    EXPECT_EQ(window->evaluate(page, u"[1, 2, 3].join('-')").text, u"1-2-3");
    EXPECT_LE(heap->memoryInUse(), std::size_t{4} << 20);
  }
}

TEST_F(ScriptLimitsTest, StoppedHeapStopsEveryLaterScript) {
  Use({});
  EXPECT_TRUE(window->runDocument(page, u"var a = 1;").succeeded);
  heap->stopScripts();
  // The loop is finite, so a heap that failed to stop would fail the test rather than hang it.
  EXPECT_FALSE(window->runDocument(page, u"for (var i = 0; i < 1e9; ++i) {}").succeeded);
  EXPECT_FALSE(heap->running());
}

TEST_F(ScriptLimitsTest, IdleHandlerRunsWhenTheOutermostCallReturns) {
  Use({});
  std::vector<bool> runningAtIdle;
  heap->setIdleHandler([&] { runningAtIdle.push_back(heap->running()); });
  // The host function runs a document inside the outer script. When that inner run returns, the
  // outer call is still active, so the idle handler must stay silent.
  window->defineFunction(u"nested", [&](std::span<const VARIANT>, VARIANT* result) -> HRESULT {
    window->runDocument(page, u"var inner = 1;");
    VariantInit(result);
    return S_OK;
  });
  window->runDocument(page, u"nested(); nested();");
  // One entry for two nested runs shows a single idle call, and false shows that the heap had
  // already stopped running by then.
  EXPECT_EQ(runningAtIdle, std::vector<bool>{false});
}

}  // namespace
}  // namespace ombrix::host::script
