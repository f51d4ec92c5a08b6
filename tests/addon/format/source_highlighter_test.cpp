/*
 * Checks the finished RTF document of FormatSourceRtf: a fixed header with the colour table, then
 * the body, then a fixed trailer. Cases for each format cover the escaping of single characters,
 * and the later tests cover long input, finding the end of the text, and the size of the result.
 * Where only the body matters, HighlightedBody is compared instead of the document.
 */
#include "addon/format/source_highlighter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/addon/format/source_highlighter_body.h"

namespace ombrix::test {
namespace {

// Written out here rather than taken from the code, so that a changed character shows.
constexpr std::u16string_view kEmptyDocument =
    uR"({\rtf1\ansi{\colortbl;\red0\green0\blue0;\red255\green0\blue0;\red0\green255\blue0;)"
    uR"(\red0\green0\blue255;\red0\green153\blue0;\red0\green153\blue153;\red153\green153\blue153;)"
    uR"(\red175\green0\blue175;\red196\green72\blue116;\red109\green109\blue109;}\par})";

class EmptyText : public testing::TestWithParam<SourceFormat> {};

TEST_P(EmptyText, GivesHeaderAndTrailerOnly) {
  // The earlier content must be replaced, not added to, so the output string starts out filled.
  std::u16string document = u"previous content";
  EXPECT_TRUE(FormatSourceRtf(u"", GetParam(), document));
  // The semicolon right after \colortbl is entry 0, so \cf1 selects black and \cf4 the blue of the
  // fourth triple.
  EXPECT_EQ(document, kEmptyDocument);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, EmptyText,
                         testing::Values(SourceFormat::Plain, SourceFormat::Html, SourceFormat::JavaScript));

class CharacterRule : public testing::TestWithParam<HighlightCase> {};

TEST_P(CharacterRule, GivesBody) {
  // Unlike the suites for one language, this one takes the format from each case, since the
  // character rules are shared.
  const HighlightCase& c = GetParam();
  EXPECT_EQ(Readable(HighlightedBody(c.format, c.text)), Readable(c.body));
}

// Code units up to 255 pass unchanged, others become \u with their unsigned decimal value.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, CharacterRule,
    testing::Values(
        HighlightCase{"PlainLineBreaks", SourceFormat::Plain, u"a\r\nb\nc\r", uR"(a\par b\par c)"},
        HighlightCase{"PlainEscapes", SourceFormat::Plain, uR"({x}\)", uR"(\{x\}\\)"},
        HighlightCase{"PlainLatin1AndControls", SourceFormat::Plain, u"\t\x01\u00E9\u00FF", u"\t\x01\u00E9\u00FF"},
        HighlightCase{"PlainAbove255", SourceFormat::Plain, u"\u0100\u4E2D", uR"(\u256?\u20013?)"},
        HighlightCase{"PlainHighHalfUnsigned", SourceFormat::Plain, u"\u8000\uFFFF", uR"(\u32768?\u65535?)"},
        HighlightCase{"PlainSurrogatePair", SourceFormat::Plain, u"\U0001F600", uR"(\u55357?\u56832?)"},
        HighlightCase{"ScriptWord", SourceFormat::JavaScript, u"\u4E2D\u00E9 x",
                      uR"(\u20013?)"
                      u"\u00E9"
                      uR"(\cf1  x)"},
        HighlightCase{"ScriptString", SourceFormat::JavaScript, u"'\u4E2D'", uR"(\cf8 '\u20013?'\cf1 )"},
        HighlightCase{"PageText", SourceFormat::Html, u"\u4E2D\u00E9<b>",
                      uR"(\u20013?)"
                      u"\u00E9"
                      uR"(\cf6 <b\cf6 >\cf1 )"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatSourceRtf, LongTextKeepsEveryCharacter) {
  std::u16string text;
  std::u16string body;
  // Each round adds 4 code units of text and 16 of body, so 200,000 units grow to 800,000 and a
  // character lost or doubled anywhere makes the comparison fail.
  for (int i = 0; i < 50000; ++i) {
    text += u"a{\n\u4E2D";
    body += uR"(a\{\par \u20013?)";
  }
  EXPECT_EQ(HighlightedBody(SourceFormat::Plain, text), body);
}

// The text ends at its NUL wherever that falls in a cache line, from every start in one.
TEST(FormatSourceRtf, MeasuresTheTextFromAnyPlace) {
  std::u16string buffer(400, u'x');
  // Forty starts of two bytes each span 80 bytes, more than a 64-byte cache line. The highest
  // index written is 39 + 200 = 239, well inside the 400 characters.
  for (std::size_t start = 0; start < 40; ++start) {
    for (std::size_t length : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 200}) {
      // A new copy each time, because a NUL left by an earlier round would end the text too soon.
      std::u16string text = buffer;
      text[start + length] = u'\0';
      std::u16string document;
      FormatSourceRtf(text.c_str() + start, SourceFormat::Plain, document);
      // In plain format each x is written as one x, so the document's size shows the length that
      // was measured.
      EXPECT_EQ(document.size(), kSourceRtfHeader.size() + length + kSourceRtfTrailer.size())
          << "start " << start << ", length " << length;
    }
  }
}

TEST(FormatSourceRtf, StaysWithinCapacity) {
  // Text that expands the most per character still fits the capacity rule.
  const std::u16string text(4000, u'\uFFFF');
  std::u16string document;
  FormatSourceRtf(text.c_str(), SourceFormat::JavaScript, document);
  EXPECT_LE(document.size(), kSourceRtfHeader.size() + 10 * text.size() + 14);
  EXPECT_EQ(document.size(), kSourceRtfHeader.size() + 8 * text.size() + kSourceRtfTrailer.size());
}

}  // namespace
}  // namespace ombrix::test
