/*
 * Checks which stretches of a UTF-16 text are taken for addresses, first over whole texts from a
 * table and then over part of one text, where the answers are clipped to that part.
 */
#include "platform/controls/rich_edit_urls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ombrix::controls::FindUrls;
using ombrix::controls::FindUrlsIn;
using ombrix::controls::TextRange;

namespace {

struct UrlCase {
  std::u16string text;
  std::vector<TextRange> urls;
};

TEST(RichEditUrls, FindsAddressesAtWordStartsWithoutClosingPunctuation) {
  const std::vector<UrlCase> cases = {
      {u"", {}},
      {u"http://x.org", {{0, 12}}},
      {u"see https://x.org/a?b=1.", {{4, 23}}},
      {u"(www.x.org), then", {{1, 10}}},
      {u"HTTP://X.ORG and ftp://f", {{0, 12}, {17, 24}}},
      {u"mailto:a@b.c\tfile:c:/x", {{0, 12}, {13, 22}}},
      {u"<http://x.org>\"", {{1, 13}}},
      {u"nohttp://x.org", {}},
      {u"http:// alone", {}},
      {u"www.", {}},
      {u"http://a.b\u00A0c", {{0, 10}}},
      {u"http://a\uFFFCb", {{0, 8}}},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(FindUrls(c.text), c.urls) << std::string(c.text.begin(), c.text.end());
}

TEST(RichEditUrls, AStretchSeesTheWholeAddressAroundIt) {
  const std::u16string text = u"one http://x.org/long two";
  // A stretch that starts inside the address still knows it for one (a wrapped line).
  EXPECT_EQ(FindUrlsIn(text, 10, 25), (std::vector<TextRange>{{10, 21}}));
  EXPECT_EQ(FindUrlsIn(text, 0, 8), (std::vector<TextRange>{{4, 8}}));
  EXPECT_EQ(FindUrlsIn(text, 21, 25), std::vector<TextRange>{});
  // The text has 25 units, so an end of 100 is cut back to the text.
  EXPECT_EQ(FindUrlsIn(text, 0, 100), (std::vector<TextRange>{{4, 21}}));
}

}  // namespace
