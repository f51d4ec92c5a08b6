// Script code long enough to be written in whole runs, against a model of the code rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "addon/format/source_highlighter_char_classes.h"
#include "addon/format/source_highlighter_formatters.h"
#include "addon/format/source_highlighter_keywords.h"
#include "tests/addon/format/source_highlighter_body.h"

namespace source_highlighter {
namespace {

using ombrix::test::Readable;
using ombrix::test::ScriptBody;

// Characters the classes must tell apart: every one below 384 and the edges of what packing
// into bytes saturates.
std::u16string ClassProbe() {
  std::u16string text;
  for (WCHAR c = 0; c < 384; ++c) text += c;
  for (WCHAR c : {u'\u7FFF', u'\u8000', u'\u80FF', u'\uFF00', u'\uFFFF', u'\u0100', u'\u01FF'}) text += c;
  return text + std::u16string(kClassWidth, u'a');
}

constexpr bool IsVowel(WCHAR c) { return std::u16string_view(u"aeiouAEIOU").find(c) != std::u16string_view::npos; }
constexpr bool IsDigitOrHash(WCHAR c) { return (c >= u'0' && c <= u'9') || c == u'#'; }
constexpr bool IsControlOrDelete(WCHAR c) { return c < 0x20 || c == 0x7F; }

TEST(AsciiClasses, MasksHoldExactlyTheAsciiMembersOfEachSet) {
  static constexpr AsciiClasses kClasses(IsVowel, IsDigitOrHash, IsControlOrDelete);
  const std::u16string text = ClassProbe();
  for (std::size_t at = 0; at + kClassWidth <= text.size(); ++at) {
    ClassMasks expected{0, 0, 0};
    for (std::size_t i = 0; i < kClassWidth; ++i) {
      const WCHAR c = text[at + i];
      const bool ascii = c != 0 && c < 128;
      expected.first |= unsigned(ascii && IsVowel(c)) << i;
      expected.second |= unsigned(ascii && IsDigitOrHash(c)) << i;
      expected.third |= unsigned(ascii && IsControlOrDelete(c)) << i;
    }
    for (const ClassMasks& got : {kClasses.Classify(text.c_str() + at), kClasses.ClassifyEach(text.c_str() + at)}) {
      EXPECT_EQ(got.first, expected.first) << "at " << at;
      EXPECT_EQ(got.second, expected.second) << "at " << at;
      EXPECT_EQ(got.third, expected.third) << "at " << at;
    }
  }
}

// Code of words and delimiters only, as the rules make it: a name in colour 4, colour 1 after
// every word that something follows, line ends and reserved characters by their rules, every
// other delimiter as it is.
std::u16string ModelBody(std::u16string_view text, const std::vector<const KeywordTable*>& names) {
  std::u16string body;
  for (std::size_t i = 0; i < text.size();) {
    if (IsRtfDelimiter(text[i])) {
      const WCHAR c = text[i++];
      if (c == u'\n') {
        body += u"\\par ";
      } else if (c == u'\\' || c == u'{' || c == u'}') {
        body += {u'\\', c};
      } else if (c != u'\r') {
        body += c;
      }
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsRtfDelimiter(text[end])) ++end;
    const std::u16string word(text.substr(i, end - i));
    bool name = false;
    for (const KeywordTable* table : names) name = name || MatchKeyword(word.c_str(), word.size(), *table);
    if (name) body += u"\\cf4 ";
    for (WCHAR c : word) {
      if (c <= 0xFF) {
        body += c;
        continue;
      }
      body += u"\\u";
      for (char digit : std::to_string(unsigned(c))) body += WCHAR(digit);
      body += u'?';
    }
    if (end < text.size()) body += u"\\cf1 ";
    i = end;
  }
  return body;
}

// Words of every kind the runs tell apart: names in their cases, other words, words outside
// ASCII, words around the run width; and the delimiters code state keeps its state at.
std::u16string RandomCode(std::mt19937& random, const std::vector<const KeywordTable*>& names) {
  // Longer than a block of runs, with a line end inside.
  static const std::u16string kLongBlanks = std::u16string(70, u' ') + u"\n" + std::u16string(70, u'\t');
  static const std::u16string_view kWords[] = {u"x",     u"elem",  u"_private", u"$el",    u"0x1F",  u"a1#b",
                                               u"caf\u00E9", u"\u4E2Dx", u"x\u4E2D", u"abcdefghijklmno", u"abcdefghijklmnop",
                                               u"abcdefghijklmnopq", u"@x",      u"\u00E9"};
  static const std::u16string_view kDelimiters[] = {u" ", u"\t", u"\n", u"\r\n", u"(", u")", u".", u";", u",", u"=",
                                                    u"+", u"-",  u"!",  u"|",    u"&", u"?", u"~", u"[", u"]", u"^",
                                                    u":", u">",  u"{",  u"}",    u"\\", u"\n\t\t", u"  ",
                                                    std::u16string_view(kLongBlanks)};
  std::u16string text;
  const std::size_t tokens = 10 + random() % 120;
  for (std::size_t t = 0; t < tokens; ++t) {
    if (random() % 3 != 0) {
      const KeywordTable& table = *names[random() % names.size()];
      std::u16string word(random() % 2 ? table.Entries()[random() % table.Entries().size()]
                                       : kWords[random() % std::size(kWords)]);
      if (random() % 4 == 0) {
        for (WCHAR& c : word) c = c >= u'a' && c <= u'z' ? WCHAR(c - (u'a' - u'A')) : c;
      }
      text += word;
    }
    text += kDelimiters[random() % std::size(kDelimiters)];
  }
  if (random() % 2) text += u"tail";
  return text;
}

struct LanguageCase {
  const char* name;
  void (*format)(const WCHAR*&, const WCHAR*, RtfOutput&, bool);
  std::vector<const KeywordTable*> names;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class CodeRuns : public testing::TestWithParam<LanguageCase> {};

TEST_P(CodeRuns, AgreeWithTheCodeRules) {
  std::mt19937 random(20261218);
  for (int i = 0; i < 3000; ++i) {
    const std::u16string text = RandomCode(random, GetParam().names);
    ASSERT_EQ(Readable(ScriptBody(GetParam().format, text)), Readable(ModelBody(text, GetParam().names)))
        << Readable(text);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, CodeRuns,
                         testing::Values(LanguageCase{"JavaScript", FormatJavaScript, {&JsKeywords, &JsFunctions, &JsObjects}},
                                         LanguageCase{"VBScript", FormatVbScript, {&VbsKeywords, &VbsFunctions}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace source_highlighter
