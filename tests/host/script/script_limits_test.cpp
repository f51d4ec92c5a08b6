// Limits of a heap's scripts: running time (through the engine's interrupt check, with time
// spent outside the engine not counted) and engine memory; the heap stays usable after each.
#include <gtest/gtest.h>

#include "host/script/counted_allocator.h"
#include "host/script/script_heap.h"
#include "host/script/script_window.h"
#include "platform/base/text_conversion.h"

namespace ombrix::host::script {
namespace {

using namespace std::chrono_literals;

TEST(RunningClock, CountsOnlyShortGapsBetweenChecks) {
  struct Case {
    const char* name;
    std::vector<std::chrono::milliseconds> gaps;  // between successive checks
    bool expired;
  };
  const Case cases[] = {
      {"short steps under the limit", {100ms, 100ms, 100ms, 100ms}, false},
      {"short steps past the limit", {200ms, 200ms, 200ms}, true},
      {"a long gap is time outside the engine", {100ms, 10s, 100ms}, false},
      {"steps around a long gap still add up", {200ms, 10s, 200ms, 200ms}, true},
      {"just at the limit is not past it", {250ms - 1ms, 250ms - 1ms, 2ms}, false},
  };
  for (const Case& test : cases) {
    RunningClock clock(500ms);
    auto now = RunningClock::Clock::time_point{} + 1h;
    clock.restart(now);
    bool expired = false;
    for (const auto gap : test.gaps) expired = clock.expired(now += gap);
    EXPECT_EQ(expired, test.expired) << test.name;
  }
}

TEST(RunningClock, NoLimitNeverExpiresAndRestartStartsAgain) {
  RunningClock unlimited(0ms);
  RunningClock limited(300ms);
  auto now = RunningClock::Clock::time_point{} + 1h;
  unlimited.restart(now);
  limited.restart(now);
  for (int i = 0; i < 10; ++i) {
    now += 100ms;
    EXPECT_FALSE(unlimited.expired(now));
    limited.expired(now);
  }
  EXPECT_TRUE(limited.expired(now += 1ms));
  limited.restart(now);
  EXPECT_FALSE(limited.expired(now += 100ms));
}

TEST(CountedAllocator, KeepsTheTotalAndRefusesWhatPassesTheLimit) {
  CountedAllocator allocator(1000);
  void* a = allocator.allocate(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(allocator.used(), 600u);
  EXPECT_EQ(allocator.allocate(401), nullptr);
  EXPECT_EQ(allocator.used(), 600u);
  void* b = allocator.allocate(400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(allocator.reallocate(b, 401), nullptr);  // the block stays as it was
  EXPECT_EQ(allocator.used(), 1000u);
  void* smaller = allocator.reallocate(a, 100);
  ASSERT_NE(smaller, nullptr);
  EXPECT_EQ(allocator.used(), 500u);
  static_cast<char*>(b)[399] = 'x';
  void* grown = allocator.reallocate(b, 900);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(static_cast<char*>(grown)[399], 'x');
  EXPECT_EQ(allocator.used(), 1000u);
  EXPECT_EQ(allocator.reallocate(grown, 0), nullptr);
  allocator.release(smaller);
  allocator.release(nullptr);
  EXPECT_EQ(allocator.used(), 0u);
}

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
  Use({200ms, std::size_t{64} << 20});
  const char16_t* endless[] = {
      u"while (true) {}",
      u"for (;;) { try { while (true) {} } catch (e) {} }",  // catching the stop does not help
      u"(function spin() { var n = 0; while (true) n = (n + 1) % 7; })()",
  };
  for (const char16_t* script : endless) {
    reports.clear();
    EXPECT_FALSE(window->runDocument(page, script).succeeded);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(u"execution timeout"), std::u16string::npos);
    EXPECT_EQ(window->evaluate(page, u"6 * 7").text, u"42");
  }
}

TEST_F(ScriptLimitsTest, AllocationPastTheLimitFailsInTheScriptAndTheHeapGoesOn) {
  Use({0ms, std::size_t{4} << 20});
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
    window->runDocument(page, u"keep = null; s = null; o = null;");
    EXPECT_EQ(window->evaluate(page, u"[1, 2, 3].join('-')").text, u"1-2-3");
    EXPECT_LE(heap->memoryInUse(), std::size_t{4} << 20);
  }
}

TEST_F(ScriptLimitsTest, StoppedHeapStopsEveryLaterScript) {
  Use({});
  EXPECT_TRUE(window->runDocument(page, u"var a = 1;").succeeded);
  heap->stopScripts();
  EXPECT_FALSE(window->runDocument(page, u"for (var i = 0; i < 1e9; ++i) {}").succeeded);
  EXPECT_FALSE(heap->running());
}

TEST_F(ScriptLimitsTest, IdleHandlerRunsWhenTheOutermostCallReturns) {
  Use({});
  std::vector<bool> runningAtIdle;
  heap->setIdleHandler([&] { runningAtIdle.push_back(heap->running()); });
  window->defineFunction(u"nested", [&](std::span<const VARIANT>, VARIANT* result) -> HRESULT {
    window->runDocument(page, u"var inner = 1;");
    VariantInit(result);
    return S_OK;
  });
  window->runDocument(page, u"nested(); nested();");
  EXPECT_EQ(runningAtIdle, std::vector<bool>{false});
}

}  // namespace
}  // namespace ombrix::host::script
