#include <gtest/gtest.h>

#include "platform/inet/text_encoding.h"

namespace {

using namespace ombrix::inet;

TEST(TextEncoding, Utf8RoundTripsIncludingSurrogatePairs) {
  const std::u16string text = u"a\u00e9\u20ac\U0001F600z";
  EXPECT_EQ(ToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(TextEncoding, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(FromUtf8("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");          // truncated
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextEncoding, BodiesFallBackToWindows1252) {
  EXPECT_EQ(DecodeBody("\xEF\xBB\xBFok"), u"ok");
  EXPECT_EQ(DecodeBody("caf\xE9 \x80"), u"caf\u00e9 \u20ac");
  EXPECT_EQ(DecodeBody("caf\xC3\xA9"), u"caf\u00e9");
}

}  // namespace
