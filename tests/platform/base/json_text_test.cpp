/*
 * Checks JSON escaping in two ways: against the exact expected text, and by having nlohmann::json
 * parse the quoted result back to the input. JsonText returns the escaped body without quotes,
 * while JsonString takes UTF-16 and adds them.
 */
#include "platform/base/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

struct EscapeCase {
  const char* name;
  std::string text;
  std::string escaped;
};

// The controls row gives its length of 3 explicitly, because a plain literal would end at the NUL
// it contains.
const EscapeCase kEscapeCases[] = {
    {"plain", "abc 123", "abc 123"},
    {"quote", "say \"hi\"", "say \\\"hi\\\""},
    {"backslash", "C:\\dir", "C:\\\\dir"},
    {"line ends and tab", "a\nb\rc\td", "a\\nb\\rc\\td"},
    {"other controls", std::string("\x01\x1f\0", 3), "\\u0001\\u001f\\u0000"},
    {"delete and UTF-8 pass", "\x7f\xc3\xa9\xe2\x82\xac", "\x7f\xc3\xa9\xe2\x82\xac"},
};

TEST(JsonText, EscapesWhatAJsonStringCannotHold) {
  for (const auto& c : kEscapeCases) {
    SCOPED_TRACE(c.name);
    const std::string escaped = ombrix::JsonText(c.text);
    EXPECT_EQ(escaped, c.escaped);
    EXPECT_EQ(nlohmann::json::parse("\"" + escaped + "\"").get<std::string>(), c.text);
  }
}

TEST(JsonText, EveryByteBelowTheHighHalfRoundTripsThroughAParser) {
  std::string all;
  // Stops at 0x7F, since a lone byte from 0x80 up is not valid UTF-8 and the parser would reject
  // it.
  for (int b = 0; b < 0x80; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(nlohmann::json::parse("\"" + ombrix::JsonText(all) + "\"").get<std::string>(), all);
}

TEST(JsonString, QuotesTheUtf8OfTheText) {
  EXPECT_EQ(ombrix::JsonString(u""), "\"\"");
  EXPECT_EQ(ombrix::JsonString(u"\u00e9 \"x\"\n"), "\"\xc3\xa9 \\\"x\\\"\\n\"");
}

}  // namespace
