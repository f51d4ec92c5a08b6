/*
 * Feeds RTF sources to ReadRtf and compares the plain text and the runs of formatting it returns.
 * A run has a start and a format, and holds until the next run starts or the text ends. The base
 * format given by the caller applies where the source says nothing else, and \plain goes back to
 * it. The last test covers telling RTF from plain text and bringing line ends to one form.
 */
#include "platform/controls/rich_edit_rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ombrix::controls::rich::CharFormat;
using ombrix::controls::rich::IsRichText;
using ombrix::controls::rich::PlainText;
using ombrix::controls::rich::ReadRtf;
using ombrix::controls::rich::RichText;

namespace {

// One run as a test states it: its start and what it looks like.
struct Expected {
  // Counted in characters of the text that was read, not of the RTF source.
  std::size_t start;
  COLORREF color;  // kAuto for the automatic colour
  bool bold;
  bool italic;
  bool underline;
};

// RGB leaves the top byte zero, so no colour from a table can equal this value.
constexpr COLORREF kAuto = 0xFFFFFFFF;

struct Case {
  const char16_t* rtf;
  std::u16string text;
  std::vector<Expected> runs;
};

const Case kCases[] = {
    {u"{\\rtf1\\ansi hello}", u"hello", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1 a\\par b\\line c\\tab d}", u"a\rb\vc\td", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\\cf1 red\\cf2 green\\cf0 auto}",
     u"redgreenauto",
     {{0, RGB(255, 0, 0), false, false, false}, {3, RGB(0, 128, 0), false, false, false}, {8, kAuto, false, false, false}}},
    {u"{\\rtf1 \\b bold\\b0  \\i it\\i0 \\ul u\\ulnone x}",
     u"bold itux",
     {{0, kAuto, true, false, false}, {4, kAuto, false, false, false}, {5, kAuto, false, true, false},
      {7, kAuto, false, false, true}, {8, kAuto, false, false, false}}},
    {u"{\\rtf1 a{\\b b}c}", u"abc", {{0, kAuto, false, false, false}, {1, kAuto, true, false, false}, {2, kAuto, false, false, false}}},
    {u"{\\rtf1 \\u8364?x\\uc2\\u-3913ab y}", u"\u20acx\uf0b7 y", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1 \\'e9\\'80\\'41}", u"\u00e9\u20acA", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1 \\{\\}\\\\}", u"{}\\", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1{\\fonttbl{\\f0 Courier New;}}{\\*\\generator x;}\\f0\\fs20\\unknownword12 t}", u"t", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1 a}trailing", u"a", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1 open{\\b still", u"openstill", {{0, kAuto, false, false, false}, {4, kAuto, true, false, false}}},
    {u"{\\rtf1 a}}}", u"a", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1 line\r\nbreaks\nignored}", u"linebreaksignored", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1 \\b\\plain x}", u"x", {{0, kAuto, false, false, false}}},
    {u"{\\rtf1 \\'", u"", {{0, kAuto, false, false, false}}},
};

TEST(RtfReader, ReadsTextAndRuns) {
  for (const Case& c : kCases) {
    // The sources are plain ASCII, so narrowing them unit by unit loses nothing.
    SCOPED_TRACE(std::string(c.rtf, c.rtf + std::char_traits<char16_t>::length(c.rtf)));
    const RichText read = ReadRtf(c.rtf, CharFormat{});
    EXPECT_EQ(read.text, c.text);
    // A text without characters has no runs, whatever its row lists. The check is fatal because
    // the loop uses the same index for both lists.
    ASSERT_EQ(read.runs.size(), c.text.empty() ? 0 : c.runs.size());
    for (std::size_t i = 0; i < read.runs.size(); ++i) {
      const auto& run = read.runs[i];
      const Expected& want = c.runs[i];
      EXPECT_EQ(run.start, want.start) << i;
      EXPECT_EQ(run.format.autoColor, want.color == kAuto) << i;
      if (want.color != kAuto) {
        EXPECT_EQ(run.format.color, want.color) << i;
      }
      EXPECT_EQ(run.format.bold, want.bold) << i;
      EXPECT_EQ(run.format.italic, want.italic) << i;
      EXPECT_EQ(run.format.underline, want.underline) << i;
    }
  }
}

TEST(RtfReader, BackgroundFromHighlightAndPlainRestoresBase) {
  CharFormat base;
  // A bold base separates the two possible meanings of \plain: going back to the base keeps bold,
  // clearing the format would drop it.
  base.bold = true;
  const RichText read = ReadRtf(u"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\highlight1 a\\plain b}", base);
  ASSERT_EQ(read.runs.size(), 2u);
  EXPECT_FALSE(read.runs[0].format.autoBack);
  EXPECT_EQ(read.runs[0].format.back, RGB(1, 2, 3));
  EXPECT_TRUE(read.runs[1].format.autoBack);
  EXPECT_TRUE(read.runs[1].format.bold);
}

TEST(RtfReader, RecognisesRichTextAndConvertsPlainLineEnds) {
  EXPECT_TRUE(IsRichText(u"{\\rtf1}"));
  // The opening brace must be the very first character, so a leading blank makes it plain text.
  EXPECT_FALSE(IsRichText(u" {\\rtf1}"));
  EXPECT_FALSE(IsRichText(u"{\\rt"));
  // CR LF, LF and CR each become a single CR.
  EXPECT_EQ(PlainText(u"a\r\nb\nc\rd", {}).text, u"a\rb\rc\rd");
}

}  // namespace
