// What a chromium page still has coming, from recorded event streams: requests (until done or
// their document is left), loading
// frames, pauses and the timers its script reported hold the page; facts after a change count
// only once a probe sent after that change has been answered.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "host/chromium/page_activity.h"
#include "host/settle/settle_signal.h"

namespace ombrix::host::chromium {
namespace {

using namespace std::chrono_literals;

// An event of the page, or (method "answer") the reply to the oldest probe not yet answered, or
// (method "pause ended") the engine telling that the pause is over.
struct Step {
  std::string method;
  std::string params;
};

// These two steps are told apart by method alone. Protocol methods have the form Domain.name, so
// neither text can clash with a real event.
const Step kAnswer{"answer", ""};
const Step kPauseEnded{"pause ended", ""};

Step Request(const std::string& id, const std::string& type = "XHR") {
  return {"Network.requestWillBeSent", R"({"requestId": ")" + id + R"(", "type": ")" + type + R"("})"};
}
// Names the frame and the loader as well, which tie the request to one document. Request leaves
// both out, so a navigation has nothing to match such a request by.
Step DocumentRequest(const std::string& id, const std::string& frame, const std::string& loader) {
  return {"Network.requestWillBeSent",
          R"({"requestId": ")" + id + R"(", "type": "Other", "frameId": ")" + frame + R"(", "loaderId": ")" + loader + R"("})"};
}
Step Navigated(const std::string& frame, const std::string& loader) {
  return {"Page.frameNavigated", R"({"frame": {"id": ")" + frame + R"(", "loaderId": ")" + loader + R"("}})"};
}
Step RequestEnd(const std::string& method, const std::string& id) {
  return {"Network." + method, R"({"requestId": ")" + id + R"("})"};
}
Step Frame(const std::string& method, const std::string& id) { return {"Page." + method, R"({"frameId": ")" + id + R"("})"}; }
// The payload is JSON text inside a JSON string, which is why its quotes are escaped. Timer(1, 5,
// 10) yields, once the outer text is parsed, the payload {"timer": 5, "delay": 10} for context 1.
// A delay of -1 reports that the timer is done.
Step Timer(int context, long long id, int delay) {
  const std::string payload = R"({\"timer\": )" + std::to_string(id) + R"(, \"delay\": )" + std::to_string(delay) + "}";
  return {"Runtime.bindingCalled",
          R"({"name": "__ombrixTimer", "executionContextId": )" + std::to_string(context) + R"(, "payload": ")" + payload + R"("})"};
}

// The expected values describe the state after the last step, when a probe may still be
// unanswered. An unanswered change shows up in loads even if no request is left.
struct Case {
  std::string name;
  std::vector<Step> steps;
  int loads;
  int callbacks;
  std::optional<int> timerDelay;  // of the earliest timer, in milliseconds
  int probes;                     // sent in all
};

// Several changes share a probe: in "requests count one by one", three changes need two probes,
// one sent at the first change and one after its answer. In "a request of a document its frame
// left", both requests have loader L1, but only frame A moves to L2. Request 1 is dropped and
// request 2 in frame B stays, giving one load: frame and loader must both be looked at.
const std::vector<Case> kCases = {
    {"a request holds the page until it finished", {Request("1"), kAnswer}, 1, 0, {}, 1},
    {"a finished request holds no more", {Request("1"), RequestEnd("loadingFinished", "1"), kAnswer, kAnswer}, 0, 0, {}, 2},
    {"a failed one neither", {Request("1"), kAnswer, RequestEnd("loadingFailed", "1"), kAnswer}, 0, 0, {}, 2},
    {"a redirect is the same request", {Request("1"), Request("1"), RequestEnd("loadingFinished", "1"), kAnswer, kAnswer}, 0, 0, {}, 2},
    {"requests count one by one", {Request("1"), Request("2"), RequestEnd("loadingFinished", "2"), kAnswer, kAnswer}, 1, 0, {}, 2},
    {"a stream does not hold the page", {Request("1", "EventSource"), Request("2", "WebSocket"), Request("3", "Ping")}, 0, 0, {}, 0},
    {"the end of an unknown request changes nothing", {RequestEnd("loadingFinished", "9")}, 0, 0, {}, 0},
    {"a request of a document its frame left holds no more",
     {DocumentRequest("1", "A", "L1"), DocumentRequest("2", "B", "L1"), Navigated("A", "L2"), kAnswer, kAnswer}, 1, 0, {}, 2},
    {"the requests of the document shown stay",
     {DocumentRequest("1", "A", "L2"), Navigated("A", "L2"), kAnswer}, 1, 0, {}, 1},
    {"a loading frame holds the page", {Frame("frameStartedLoading", "A"), kAnswer}, 1, 0, {}, 1},
    {"until it stopped loading", {Frame("frameStartedLoading", "A"), kAnswer, Frame("frameStoppedLoading", "A"), kAnswer}, 0, 0, {}, 2},
    {"or went", {Frame("frameStartedLoading", "A"), Frame("frameDetached", "A"), kAnswer, kAnswer}, 0, 0, {}, 2},
    {"a change counts as under way until a probe after it was answered",
     {Request("1"), kAnswer, RequestEnd("loadingFinished", "1")}, 1, 0, {}, 2},
    {"a change while a probe is out needs another probe",
     {Request("1"), RequestEnd("loadingFinished", "1"), kAnswer}, 1, 0, {}, 2},
    {"a pause holds the page", {{"Debugger.paused", "{}"}, kAnswer}, 0, 1, {}, 1},
    {"the page going on is not the end of it", {{"Debugger.paused", "{}"}, {"Debugger.resumed", "{}"}, kAnswer}, 0, 1, {}, 1},
    {"until the engine says so", {{"Debugger.paused", "{}"}, kPauseEnded, kAnswer, kAnswer}, 0, 0, {}, 2},
    {"each pause ends by itself",
     {{"Debugger.paused", "{}"}, {"Debugger.paused", "{}"}, kPauseEnded, kAnswer, kAnswer}, 0, 1, {}, 2},
    {"an end without a pause changes nothing", {kPauseEnded}, 0, 0, {}, 0},
    {"a timer is due after its delay", {Timer(1, 5, 10), kAnswer}, 0, 0, 10, 1},
    {"the earliest timer counts", {Timer(1, 5, 3000), Timer(1, 6, 20), kAnswer, kAnswer}, 0, 0, 20, 2},
    {"a timer done is forgotten", {Timer(1, 5, 10), Timer(1, 5, -1), kAnswer, kAnswer}, 0, 0, {}, 2},
    {"an interval's repeat makes it due again", {Timer(1, 5, 50), Timer(1, 5, 50), kAnswer, kAnswer}, 0, 0, 50, 2},
    {"timers are by execution context", {Timer(1, 5, 10), Timer(2, 5, 30), Timer(1, 5, -1), kAnswer, kAnswer}, 0, 0, 30, 2},
    {"a context destroyed takes its timers",
     {Timer(1, 5, 10), Timer(2, 6, 30), {"Runtime.executionContextDestroyed", R"({"executionContextId": 1})"}, kAnswer, kAnswer},
     0, 0, 30, 2},
    {"contexts cleared take every timer",
     {Timer(1, 5, 10), Timer(2, 6, 30), {"Runtime.executionContextsCleared", "{}"}, kAnswer, kAnswer}, 0, 0, {}, 2},
    {"other bindings and malformed reports change nothing",
     {{"Runtime.bindingCalled", R"({"name": "__ombrixCall", "executionContextId": 1, "payload": "{}"})"},
      {"Runtime.bindingCalled", R"({"name": "__ombrixTimer", "executionContextId": 1, "payload": "{\"timer\": \"x\"}"})"},
      {"Runtime.bindingCalled", R"({"name": "__ombrixTimer", "executionContextId": 1, "payload": "not json"})"},
      {"Network.requestWillBeSent", "not json"}},
     0, 0, {}, 0},
    {"events of other kinds change nothing", {{"Page.loadEventFired", "{}"}, {"Runtime.consoleAPICalled", "{}"}}, 0, 0, {}, 0},
};

TEST(PageActivity, HoldsThePageForWhatItHasComing) {
  for (const Case& c : kCases) {
    // Holds the answer callbacks of probes still out, oldest first, so a case decides when each
    // reply arrives.
    std::deque<std::function<void()>> probes;
    int sent = 0;
    auto activity = std::make_shared<PageActivity>([&](std::function<void()> answered) {
      ++sent;
      probes.push_back(std::move(answered));
    });
    // The moment at which a timer report is handled is not known exactly, so it is bracketed by
    // two clock readings. For a delay of 20 ms the due time must lie between before + 20 ms and
    // after + 20 ms.
    const auto before = TimerClock::now();
    for (const Step& step : c.steps) {
      if (step.method == kPauseEnded.method) {
        // The end of a pause comes through its own call, not as a protocol event; Debugger.resumed
        // does not replace it.
        activity->PauseEnded();
      } else if (step.method != kAnswer.method) {
        activity->HandleEvent(step.method, step.params);
      } else if (!probes.empty()) {
        // The callback leaves the queue before it runs, because running it may send the next
        // probe, which is appended to this same queue. An answer step with no probe out does
        // nothing.
        auto answered = std::move(probes.front());
        probes.pop_front();
        answered();
      }
    }
    const auto after = TimerClock::now();
    SettleFacts facts;
    activity->AddTo(facts);
    EXPECT_EQ(facts.pendingLoads, c.loads) << c.name;
    EXPECT_EQ(facts.pendingCallbacks, c.callbacks) << c.name;
    EXPECT_EQ(facts.pendingTasks, 0) << c.name;
    EXPECT_EQ(sent, c.probes) << c.name;
    // This has to stop the test on a mismatch, since the checks below dereference nextTimer.
    ASSERT_EQ(facts.nextTimer.has_value(), c.timerDelay.has_value()) << c.name;
    if (c.timerDelay) {
      EXPECT_GE(*facts.nextTimer, before + std::chrono::milliseconds(*c.timerDelay)) << c.name;
      EXPECT_LE(*facts.nextTimer, after + std::chrono::milliseconds(*c.timerDelay)) << c.name;
    }
  }
}

TEST(PageActivity, EachChangeWakesTheSettleWaitersAndSoDoesEachAnswer) {
  std::function<void()> pending;
  auto activity = std::make_shared<PageActivity>([&](std::function<void()> answered) { pending = std::move(answered); });
  auto& signal = SettleSignal::Process();
  // The signal is shared by the process, so its generation may start at any value; the test
  // compares readings instead of expecting numbers.
  const auto start = signal.generation();
  activity->HandleEvent(Request("1").method, Request("1").params);
  const auto changed = signal.generation();
  EXPECT_NE(changed, start);
  ASSERT_TRUE(pending);
  pending();
  // The answer must move the generation again: it changes what the facts say, and a waiter that
  // looked after the first change would otherwise not look again.
  EXPECT_NE(signal.generation(), changed);
}

TEST(PageActivity, AnAnswerAfterTheActivityWentIsIgnored) {
  std::function<void()> pending;
  auto activity = std::make_shared<PageActivity>([&](std::function<void()> answered) { pending = std::move(answered); });
  activity->HandleEvent(Request("1").method, Request("1").params);
  // Drops the test's reference while the probe is still out, so the callback outlives it. The
  // callback must therefore not rely on the activity being there.
  activity.reset();
  ASSERT_TRUE(pending);
  pending();  // must not touch what is gone (the sanitizer builds see it)
}

}  // namespace
}  // namespace ombrix::host::chromium
