/*
 * Checks that body bytes become UTF-16: a UTF-8 mark is dropped, and invalid UTF-8 is read as
 * Windows-1252.
 */
#include <gtest/gtest.h>

#include "platform/inet/text_encoding.h"

namespace {

using ombrix::inet::DecodeBody;

TEST(BodyText, Utf8WhenValidElseWindows1252) {
  EXPECT_EQ(DecodeBody("\xEF\xBB\xBFok"), u"ok");
  EXPECT_EQ(DecodeBody("caf\xC3\xA9 \xE2\x82\xAC"), u"caf\u00e9 \u20ac");
  // The lone E9 makes the whole text invalid UTF-8, so 80 is read as the euro sign.
  EXPECT_EQ(DecodeBody("caf\xE9 \x80"), u"caf\u00e9 \u20ac");
  EXPECT_EQ(DecodeBody(""), u"");
}

}  // namespace
