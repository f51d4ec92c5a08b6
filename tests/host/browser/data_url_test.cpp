// What data: addresses carry: base64 payloads decoded, other payloads with their escapes undone.
#include <gtest/gtest.h>

#include "host/browser/data_url.h"

namespace ombrix::test {
namespace {

TEST(DataUrlTest, GivesThePayloadItsEncodingCarries) {
  struct Case {
    const char* url;
    std::optional<std::string> body;
  };
  const Case cases[] = {
      {"data:,plain%20text", "plain text"},
      {"data:text/plain;charset=utf-8,a%2cb%", "a,b%"},
      {"data:image/gif;base64,R0lGODlh", "GIF89a"},
      {"DATA:image/gif;BASE64,R0lGODlh", "GIF89a"},
      {"data:image/gif;base64,R0lGOD%6Ch", "GIF89a"},
      {"data:;base64,R0lG!!", std::nullopt},
      {"data:no comma", std::nullopt},
      {"http://host/data:,x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(host::DataUrlBody(c.url), c.body) << c.url;
}

}  // namespace
}  // namespace ombrix::test
