// When a page has settled: the rule on its facts, and real pages with timers and loads waited
// for through the settle signal.
#include "host/settle/settle_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "host/net/resource_loader.h"
#include "host/settle/settle_wait.h"
#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using host::SettleClock;
using host::SettleFacts;
using host::SettleRules;
using host::TimerClock;

// Each case changes one fact from the empty state, so a failure names the fact that was misjudged.
// The time is read once and passed to IsSettled, which keeps the cases at the edge exact however
// slowly the test runs.
TEST(SettleRules, APageIsHeldByWhatItStillHasComing) {
  const TimerClock::time_point now = TimerClock::now();
  struct Case {
    const char* name;
    SettleFacts facts;
    bool settled;
  };
  const auto facts = [](int tasks, int loads, int callbacks, std::optional<TimerClock::time_point> timer) {
    SettleFacts made;
    made.pendingTasks = tasks;
    made.pendingLoads = loads;
    made.pendingCallbacks = callbacks;
    made.nextTimer = timer;
    return made;
  };
  // The window's end counts as inside: with a window of 50 ms, a timer due at now + 50 ms holds
  // the page and one at now + 51 ms does not. An overdue timer holds it too, since it has yet to
  // run.
  const Case cases[] = {
      {"nothing left", facts(0, 0, 0, {}), true},
      {"a task queued", facts(1, 0, 0, {}), false},
      {"a load under way", facts(0, 1, 0, {}), false},
      {"a debugger callback running", facts(0, 0, 1, {}), false},
      {"a timer overdue", facts(0, 0, 0, now - 5ms), false},
      {"a timer inside the window", facts(0, 0, 0, now + 10ms), false},
      {"a timer at the window's end", facts(0, 0, 0, now + 50ms), false},
      {"a timer beyond the window", facts(0, 0, 0, now + 51ms), true},
      {"a timer in an hour", facts(0, 0, 0, now + 1h), true},
  };
  for (const Case& c : cases) EXPECT_EQ(host::IsSettled(c.facts, now, SettleRules{50ms}), c.settled) << c.name;
}

class PageSettleTest : public BrowserTest {
 protected:
  // Opens a page held in memory and waits for it to settle by the rules.
  bool OpenAndSettle(const std::u16string& url, const std::string& body, SettleRules rules) {
    // The body has to be registered before the navigation, which asks for it by URL. The result is
    // false if the call into the window fails or the page has not settled within 20 seconds.
    host::RegisterMemoryResource(url, body);
    OpenRecorded();
    if (!window->Run([&] { Navigate(window->browser(), url); })) return false;
    return host::WaitForSettledPage(*window, rules, SettleClock::now() + 20s, [] { return true; });
  }
};

// A timer due within the settle window is waited for; one due later does not hold the page.
TEST_F(PageSettleTest, TimersHoldThePageOnlyWithinTheSettleWindow) {
  struct Case {
    const char* name;
    int delay;
    std::chrono::milliseconds window;
    const char16_t* firedBySettle;
  };
  // The third case separates the rule from a fixed limit: 200 ms lies outside the 50 ms used
  // elsewhere but inside its own window of a second, so the timer must have fired. The hour is
  // 3600000 ms, far beyond the 20 second deadline, so waiting for it would fail the test.
  const Case cases[] = {
      {"in 10 ms", 10, 50ms, u"True"},
      {"in an hour", 3600000, 50ms, u"False"},
      {"in 200 ms with a window of a second", 200, 1000ms, u"True"},
      {"in an hour without a window", 3600000, 0ms, u"False"},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets an address of its own, ending in timera, timerb and so on, so that no case
    // can be served the body of another.
    const std::u16string url = u"http://settle.test/timer" + std::u16string(1, static_cast<char16_t>(u'a' + page++));
    ASSERT_TRUE(OpenAndSettle(url,
                              "<html><body><script>var fired = false; setTimeout(function () { fired = true; }, " +
                                  std::to_string(c.delay) + ");</script></body></html>",
                              SettleRules{c.window}));
    EXPECT_EQ(Evaluate(u"fired"), c.firedBySettle);
    // The test takes its window down by hand so that the next case can open a fresh one.
    // GoogleTest calls TearDown once more after the body, at which point window is already empty.
    TearDown();
    window.reset();
  }
}

// The interval is due again every 5 ms, always inside the 50 ms window, so the page stays held
// until the third tick clears it. Settling between ticks would leave the count below 3; an
// interval that was still held after clearing would run into the deadline.
TEST_F(PageSettleTest, AnIntervalHoldsThePageUntilItIsCleared) {
  ASSERT_TRUE(OpenAndSettle(u"http://settle.test/interval",
                            "<html><body><script>var ticks = 0; var interval = setInterval(function () {"
                            " if (++ticks == 3) clearInterval(interval); }, 5);</script></body></html>",
                            SettleRules{50ms}));
  EXPECT_EQ(Evaluate(u"ticks"), u"3");
}

// Over real HTTP: the page and the script it names, which the page waits for.
TEST_F(PageSettleTest, AScriptLoadHoldsThePageUntilTheScriptHasRun) {
  // Both resources are served before the navigation starts. The page names the script relatively,
  // so late.js resolves against /settle/page.html to /settle/late.js.
  fixture.server().ServeText("/settle/late.js", "text/javascript", "var late = 'loaded and run';");
  fixture.server().ServeText("/settle/page.html", "text/html",
                             "<html><body><script src=\"late.js\"></script></body></html>");
  OpenRecorded();
  const std::u16string url = Utf8ToWide(fixture.server().Url("/settle/page.html"));
  ASSERT_TRUE(window->Run([&] { Navigate(window->browser(), url); }));
  ASSERT_TRUE(host::WaitForSettledPage(*window, SettleRules{50ms}, SettleClock::now() + 20s, [] { return true; }));
  // Reading the variable needs the script to have run, not merely arrived; if the wait had ended
  // between the two, late would be undeclared.
  EXPECT_EQ(Evaluate(u"late"), u"loaded and run");
}

}  // namespace
}  // namespace ombrix::test
