#include "addon/format/source_highlighter_keywords.h"
#include "addon/format/source_highlighter_name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/addon/format/source_highlighter_body.h"

namespace source_highlighter {
namespace {

struct TableCase {
  const char* name;
  const KeywordTable* table;
  std::size_t size;
};

const TableCase kTables[] = {{"JsKeywords", &JsKeywords, 28},
                             {"JsFunctions", &JsFunctions, 8},
                             {"JsObjects", &JsObjects, 11},
                             {"VbsKeywords", &VbsKeywords, 48},
                             {"VbsFunctions", &VbsFunctions, 100}};

class Table : public testing::TestWithParam<TableCase> {};

// The lookup stops at the first entry above the text, which is only right for a sorted table.
TEST_P(Table, IsSortedUnderItsComparison) {
  const KeywordTable& table = *GetParam().table;
  const auto folded = [&](std::u16string_view entry) {
    std::u16string result;
    for (WCHAR c : entry) result += table.Fold(c);
    return result;
  };
  ASSERT_EQ(table.Entries().size(), GetParam().size);
  for (std::size_t i = 1; i < table.Entries().size(); ++i) {
    EXPECT_LT(folded(table.Entries()[i - 1]), folded(table.Entries()[i])) << ombrix::test::Readable(table.Entries()[i]);
  }
}


// The lookup as the sorted table defines it: walk the entries in order, compare the text with
// each over the entry's length, stop at the first entry above the text; an equal entry matches
// when a delimiter follows it.
bool WalkTable(const std::u16string& text, const KeywordTable& table) {
  for (std::u16string_view entry : table.Entries()) {
    std::size_t i = 0;
    while (i < entry.size() && table.Fold(text[i]) == table.Fold(entry[i])) ++i;
    if (i == entry.size()) {
      if (IsRtfDelimiter(text[i])) return true;
    } else if (table.Fold(text[i]) < table.Fold(entry[i])) {
      return false;
    }
  }
  return false;
}

std::size_t WordLength(const std::u16string& text) {
  std::size_t length = 0;
  while (!IsRtfDelimiter(text[length])) ++length;
  return length;
}

// Texts around every entry of every table: the entry itself and in other case, cut short,
// lengthened, followed by each kind of end.
std::vector<std::u16string> WordsAroundEveryEntry() {
  std::vector<std::u16string> words;
  for (const TableCase& table : kTables) {
    for (std::u16string_view entry : table.table->Entries()) {
      const std::u16string word(entry);
      std::u16string lower = word, upper = word;
      for (WCHAR& c : lower) c = FoldCase(c);
      for (WCHAR& c : upper) c = c >= u'a' && c <= u'z' ? WCHAR(c - (u'a' - u'A')) : c;
      for (const std::u16string& form : {word, lower, upper, word.substr(0, word.size() - 1), word.substr(1)}) {
        for (std::u16string_view after : {u"", u"s", u"_", u"1", u"$", u"\u00E9", u"(", u" ", u".", u"\n"}) {
          words.push_back(form + std::u16string(after));
        }
      }
    }
  }
  return words;
}

// The lookup must answer as the walk does.
TEST_P(Table, LookupAgreesWithTheWalk) {
  const KeywordTable& table = *GetParam().table;
  for (const std::u16string& text : WordsAroundEveryEntry()) {
    EXPECT_EQ(MatchKeyword(text.c_str(), WordLength(text), table), WalkTable(text, table))
        << ombrix::test::Readable(text);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Table, testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

struct LanguageCase {
  const char* name;
  const NameIndex* names;
  std::vector<const KeywordTable*> tables;
};

class Language : public testing::TestWithParam<LanguageCase> {};

// A language's index answers as its tables do: from its slots for every word they hold (up to
// its longest, with its reading length behind the word), and from the tables for longer words
// and for words at the end of a text.
TEST_P(Language, IndexAgreesWithItsTables) {
  const LanguageCase& language = GetParam();
  std::size_t names = 0;
  for (const std::u16string& text : WordsAroundEveryEntry()) {
    const std::size_t length = WordLength(text);
    bool inTables = false;
    for (const KeywordTable* table : language.tables) inTables = inTables || MatchKeyword(text.c_str(), length, *table);
    const std::u16string readable = text + std::u16string(NameIndex::kLongest, u' ');
    if (length != 0 && length <= NameIndex::kLongest) {
      EXPECT_EQ(language.names->Contains(readable.c_str(), length), inTables) << ombrix::test::Readable(text);
    }
    EXPECT_EQ(language.names->IsName(readable.c_str(), length, readable.c_str() + readable.size()), inTables)
        << ombrix::test::Readable(text);
    EXPECT_EQ(language.names->IsName(text.c_str(), length, text.c_str() + text.size()), inTables)
        << "at the end: " << ombrix::test::Readable(text);
    names += inTables;
  }
  EXPECT_GT(names, 0u);
}

INSTANTIATE_TEST_SUITE_P(Both, Language,
                         testing::Values(LanguageCase{"JavaScript", &JsNames, {&JsKeywords, &JsFunctions, &JsObjects}},
                                         LanguageCase{"VBScript", &VbsNames, {&VbsKeywords, &VbsFunctions}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MatchCase {
  std::u16string_view text;
  const KeywordTable* table;
  bool matches;
};

class Match : public testing::TestWithParam<MatchCase> {};

TEST_P(Match, FindsWholeNamesOnly) {
  const MatchCase& c = GetParam();
  const std::u16string text(c.text);
  EXPECT_EQ(MatchKeyword(text.c_str(), WordLength(text), *c.table), c.matches) << ombrix::test::Readable(c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Match,
    testing::Values(MatchCase{u"parseInt(", &JsFunctions, true}, MatchCase{u"parse", &JsFunctions, true},
                    MatchCase{u"parseFloat ", &JsFunctions, true}, MatchCase{u"parsed", &JsFunctions, false},
                    MatchCase{u"pars", &JsFunctions, false}, MatchCase{u"isNaN;", &JsFunctions, true},
                    MatchCase{u"isnan", &JsFunctions, false}, MatchCase{u"window.", &JsObjects, true},
                    MatchCase{u"Window", &JsObjects, false}, MatchCase{u"Array[", &JsObjects, true},
                    MatchCase{u"with{", &JsKeywords, true}, MatchCase{u"With", &JsKeywords, false},
                    MatchCase{u"dim", &VbsKeywords, true}, MatchCase{u"DIM", &VbsKeywords, true},
                    MatchCase{u"ExecuteGlobal ", &VbsKeywords, true}, MatchCase{u"Executed", &VbsKeywords, false},
                    MatchCase{u"xor", &VbsKeywords, true}, MatchCase{u"Dates", &VbsFunctions, false},
                    MatchCase{u"date)", &VbsFunctions, true}, MatchCase{u"DATESERIAL", &VbsFunctions, true},
                    MatchCase{u"scriptengineminorversion", &VbsFunctions, true},
                    MatchCase{u"Date_x", &VbsFunctions, false}, MatchCase{u"\u00E9", &JsKeywords, false},
                    MatchCase{u"", &VbsFunctions, false}));

TEST(Delimiters, AreTheThirtyCharactersAndTheEnd) {
  const std::u16string_view listed = u" \t\r\n:;.,'\"\\=<>+-*/!|&?~(){}[]^";
  ASSERT_EQ(listed.size(), 30u);
  EXPECT_TRUE(IsRtfDelimiter(0));
  for (WCHAR c = 1; c < 0x100; ++c) {
    EXPECT_EQ(IsRtfDelimiter(c), listed.find(c) != listed.npos) << unsigned(c);
  }
  EXPECT_FALSE(IsRtfDelimiter(u'\u4E2D'));
  EXPECT_FALSE(IsRtfDelimiter(u'\uFF1A'));
}

}  // namespace
}  // namespace source_highlighter
