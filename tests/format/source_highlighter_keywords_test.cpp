/*
 * Checks the keyword tables and the matcher that the highlighter uses to recognise names in
 * JavaScript and VBScript text. One parameterized suite takes each table and verifies its size and
 * order, another runs MatchKeyword on short texts against a chosen table, and a plain test covers
 * the delimiters that may end a name. The suites depend on each other in meaning: matching is only
 * reliable while the order holds.
 */
#include "format/source_highlighter_keywords.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/format/source_highlighter_body.h"

namespace source_highlighter {
namespace {

// The expected size is written out by hand, so adding or removing a keyword means changing the
// number here too.
struct TableCase {
  const char* name;
  const KeywordTable* table;
  std::size_t size;
};

class Table : public testing::TestWithParam<TableCase> {};

// The lookup stops at the first entry above the text, which is only right for a sorted table.
TEST_P(Table, IsSortedUnderItsComparison) {
  const KeywordTable& table = *GetParam().table;
  // Entries are compared after the table's own Fold, because the order has to hold for the
  // characters as the lookup compares them, not as they are spelled.
  const auto folded = [&](std::u16string_view entry) {
    std::u16string result;
    for (WCHAR c : entry) result += table.Fold(c);
    return result;
  };
  ASSERT_EQ(table.Entries().size(), GetParam().size);
  // The comparison is strict, so two entries that differ only in what Fold removes fail as
  // duplicates.
  for (std::size_t i = 1; i < table.Entries().size(); ++i) {
    EXPECT_LT(folded(table.Entries()[i - 1]), folded(table.Entries()[i])) << ombrix::test::Readable(table.Entries()[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Table,
                         testing::Values(TableCase{"JsKeywords", &JsKeywords, 28},
                                         TableCase{"JsFunctions", &JsFunctions, 8},
                                         TableCase{"JsObjects", &JsObjects, 11},
                                         TableCase{"VbsKeywords", &VbsKeywords, 48},
                                         TableCase{"VbsFunctions", &VbsFunctions, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MatchCase {
  std::u16string_view text;
  const KeywordTable* table;
  bool matches;
};

class Match : public testing::TestWithParam<MatchCase> {};

// The text is copied into a string because MatchKeyword takes a terminated pointer, which a view
// does not promise. "parse" matches at the end of the text, "parsed" does not, since a letter
// follows the name.
TEST_P(Match, FindsWholeNamesOnly) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MatchKeyword(std::u16string(c.text).c_str(), *c.table), c.matches) << ombrix::test::Readable(c.text);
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

// Zero is asked separately because it ends the text and is not in the list; the loop therefore
// starts at 1.
TEST(Delimiters, AreTheThirtyCharactersAndTheEnd) {
  const std::u16string_view listed = u" \t\r\n:;.,'\"\\=<>+-*/!|&?~(){}[]^";
  ASSERT_EQ(listed.size(), 30u);
  EXPECT_TRUE(IsRtfDelimiter(0));
  for (WCHAR c = 1; c < 0x100; ++c) {
    EXPECT_EQ(IsRtfDelimiter(c), listed.find(c) != listed.npos) << unsigned(c);
  }
  // The low byte of U+4E2D is 0x2D, the hyphen, so a test that cut characters to a byte would
  // wrongly accept it.
  EXPECT_FALSE(IsRtfDelimiter(u'\u4E2D'));
  EXPECT_FALSE(IsRtfDelimiter(u'\uFF1A'));
}

}  // namespace
}  // namespace source_highlighter
