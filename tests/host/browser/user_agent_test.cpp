// The navigator texts of each browser generation the host runs as.
#include <gtest/gtest.h>

#include "host/browser/user_agent.h"
#include "platform/base/text_conversion.h"

namespace {

// Checks the navigator texts UserAgentOf gives for major versions 6 to 11 against the full
// strings, and that its two texts agree with each other.
TEST(UserAgent, AgreesWithTheBrowserVersion) {
  const struct {
    WORD major;
    const char* userAgent;
  } cases[] = {
      {6, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 6.1)"},
      {7, "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1)"},
      {8, "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)"},
      {9, "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"},
      {10, "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/6.0)"},
      {11, "Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko"},
  };
  for (const auto& c : cases) {
    const auto agent = ombrix::host::UserAgentOf({c.major, 0});
    EXPECT_EQ(ombrix::WideToUtf8(agent.userAgent), c.userAgent) << c.major;
    // appVersion has to be the user agent without its leading "Mozilla/", so a change to one text
    // must be made in the other.
    EXPECT_EQ(u"Mozilla/" + agent.appVersion, agent.userAgent) << c.major;
  }
}

}  // namespace
