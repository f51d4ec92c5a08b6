// The page of a chromium browser is attached while its starter goes on: commands given before
// it is there go out first and in order, and a browser ended before its page came leaves no
// process and no profile behind, its waiting commands answered with an error.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "host/chromium/chromium_browser.h"
#include "tests/host/chromium/chromium_test_support.h"

namespace ombrix::host::chromium {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr auto kAnswerBound = 60s;

// The replies of the commands sent, in the order they came.
class Replies {
 public:
  DevToolsConnection::ReplyHandler For(int command) {
    return [this, command](DevToolsReply reply) {
      std::lock_guard lock(m_mutex);
      m_order.push_back(command);
      m_failed += reply.ok ? 0 : 1;
      m_changed.notify_all();
    };
  }
  std::vector<int> WaitFor(std::size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, kAnswerBound, [&] { return m_order.size() >= count; });
    return m_order;
  }
  int failed() {
    std::lock_guard lock(m_mutex);
    return m_failed;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<int> m_order;
  int m_failed = 0;
};

TEST(ChromiumBrowser, CommandsGivenBeforeItsPageIsThereGoOutInOrder) {
  OMBRIX_SKIP_WITHOUT_CHROMIUM();
  std::string error;
  auto browser = ChromiumBrowser::Launch({}, &error);
  ASSERT_TRUE(browser) << error;
  Replies replies;
  for (int digit = 1; digit <= 4; ++digit) {
    const std::string expression = "globalThis.n = (globalThis.n || 0) * 10 + " + std::to_string(digit);
    browser->Send("Runtime.evaluate", json{{"expression", expression}}.dump(), replies.For(digit));
  }
  const DevToolsReply reply = browser->Call("Runtime.evaluate", R"({"expression": "n", "returnByValue": true})", kAnswerBound);
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(json::parse(reply.result)["result"].value("value", 0), 1234);
  EXPECT_EQ(replies.WaitFor(4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(replies.failed(), 0);
  EXPECT_TRUE(browser->WaitForPage(0ms, &error)) << error;
}

TEST(ChromiumBrowser, EndedBeforeItsPageCameLeavesNothingAndAnswersItsCommands) {
  OMBRIX_SKIP_WITHOUT_CHROMIUM();
  std::string error;
  auto browser = ChromiumBrowser::Launch({}, &error);
  ASSERT_TRUE(browser) << error;
  const pid_t group = browser->process().processGroup();
  const std::filesystem::path profile = browser->process().profileFolder();
  Replies replies;
  browser->Send("Runtime.evaluate", R"({"expression": "1"})", replies.For(1));
  browser.reset();
  EXPECT_EQ(ProcessesOfGroup(group), std::vector<pid_t>{});
  EXPECT_FALSE(std::filesystem::exists(profile));
  // Sent before the page came: it went out with it, or failed with the browser.
  EXPECT_EQ(replies.WaitFor(1), std::vector<int>{1});
}

}  // namespace
}  // namespace ombrix::host::chromium
