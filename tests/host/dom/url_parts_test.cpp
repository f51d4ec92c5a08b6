/*
 * Runs SplitUrl over a table of addresses and compares all eight parts at once, joined by bars
 * into one string, so a failed case shows the whole split beside the expected one.
 */
#include <gtest/gtest.h>

#include "host/dom/url_parts.h"

namespace {

using ombrix::dom::SplitUrl;

TEST(UrlParts, AsLocationAndLinksGiveThem) {
  const struct {
    const char* url;
    // A lone ? or # gives an empty part, as in /p?#, and 443 under https appears in neither host
    // nor port.
    const char* joined;  // protocol|host|hostname|port|pathname|search|hash|origin
  } cases[] = {
      {"http://Example.com/a/b.html?x=1#top", "http:|example.com|example.com||/a/b.html|?x=1|#top|http://example.com"},
      {"http://h:8080/", "http:|h:8080|h|8080|/|||http://h:8080"},
      {"https://h:443/p", "https:|h|h||/p|||https://h"},
      {"http://user:pw@h/p?#", "http:|h|h||/p|||http://h"},
      {"http://[::1]:81/x", "http:|[::1]:81|[::1]|81|/x|||http://[::1]:81"},
      {"http://h", "http:|h|h||/|||http://h"},
      {"file:///tmp/a.html", "file:||||/tmp/a.html|||file://"},
      {"about:blank", "about:||||blank|||null"},
  };
  for (const auto& c : cases) {
    const auto p = SplitUrl(c.url);
    EXPECT_EQ(p.protocol + "|" + p.host + "|" + p.hostname + "|" + p.port + "|" + p.pathname + "|" + p.search + "|" + p.hash +
                  "|" + p.origin,
              c.joined)
        << c.url;
  }
}

}  // namespace
