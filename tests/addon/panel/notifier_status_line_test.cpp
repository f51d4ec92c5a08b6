/*
 * Checks the one-line summary of error and log counts in its two forms, plain text and rich text,
 * together with the character range of its link. Every case goes through MakeNotifierStatusLine,
 * which needs no window.
 */
#include "addon/panel/notifier_status_line.h"

#include <gtest/gtest.h>

namespace {

TEST(NotifierStatusLine, TextsColoursAndLinkRangeForTheCounts) {
  const struct {
    int errors, logs;
    const char16_t* text;
    const char* errorPart;  // colour and text of the error count in the rich text
    const char* logPart;
  } cases[] = {
      {0, 0, u"Ombrix v0.4.1: No error / No log (click for details)", "\\cf4 No error}", "\\cf4\\ul No log}"},
      {1, 1, u"Ombrix v0.4.1: 1 error / 1 log (click for details)", "\\cf5 1 error}", "\\cf4\\ul 1 log}"},
      {12, 0, u"Ombrix v0.4.1: 12 errors / No log (click for details)", "\\cf5 12 errors}", "\\cf4\\ul No log}"},
      {0, 7, u"Ombrix v0.4.1: No error / 7 logs (click for details)", "\\cf4 No error}", "\\cf4\\ul 7 logs}"},
  };
  // In the colour table 4 is blue and 5 is red, so the error count turns red once it is above
  // zero, while the log count stays blue and underlined like a link.
  for (const auto& c : cases) {
    const NotifierStatusLine line = MakeNotifierStatusLine(c.errors, c.logs, u"0.4.1");
    EXPECT_EQ(line.text, c.text);
    EXPECT_NE(line.rtf.find(c.errorPart), std::string::npos) << line.rtf;
    EXPECT_NE(line.rtf.find(c.logPart), std::string::npos) << line.rtf;
    // The range runs from the blank after the colon to the end of the log count.
    const std::u16string text = line.text;
    // Both ends are inclusive. For version 0.4.1 with no errors or logs the colon is at 13, so the
    // range starts at 14 and ends at 31, the last letter of "No log".
    EXPECT_EQ(text[line.linkFirst - 1], u':');
    EXPECT_EQ(text[line.linkFirst], u' ');
    EXPECT_EQ(text.substr(line.linkLast + 1, 2), u" (");
  }
}

TEST(NotifierStatusLine, RichTextStartsWithTheNotifierHeader) {
  const NotifierStatusLine line = MakeNotifierStatusLine(2, 3, u"1.2");
  // Searching backwards from position 0 can match at the very start or not at all, which makes
  // this a prefix test.
  EXPECT_EQ(line.rtf.rfind("{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red153\\green153\\blue153;"
                           "\\red0\\green255\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}\\cf2 Ombrix v1.2: ",
                           0),
            0u);
  const std::string trailer = "} \\cf1 (click for details)\\par}";
  EXPECT_EQ(line.rtf.substr(line.rtf.size() - trailer.size()), trailer);
}

}  // namespace
