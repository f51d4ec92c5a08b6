/*
 * Checks how script source is coloured word by word, with keywords in colour 4, comments in 7 and
 * strings in 8. JavaScript cases go through the whole formatter by their SourceFormat, while
 * VBScript cases hand the FormatVbScript function to ScriptBody. Both suites compare bodies
 * written out by hand, and many cases come in pairs that differ in one respect, such as a word
 * that is a table entry and one that only begins with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "addon/format/source_highlighter_formatters.h"
#include "tests/addon/format/source_highlighter_body.h"

namespace ombrix::test {
namespace {

class JavaScript : public testing::TestWithParam<HighlightCase> {};

TEST_P(JavaScript, GivesBody) {
  const HighlightCase& c = GetParam();
  EXPECT_EQ(Readable(HighlightedBody(SourceFormat::JavaScript, c.text)), Readable(c.body));
}

// A table entry must match the whole word in its exact case: parse and parseInt are both coloured,
// but parsed, xif and If are not. In a string a backslash takes the next character with it, so
// 'it\'s' closes at its third quote, and the output doubles the backslash because RTF uses it for
// its own codes. Strings may run over line breaks, and one left open keeps its colour to the end
// of the text. A closing script tag has no meaning outside a page and stays plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, JavaScript,
    testing::Values(
        // A word ended by a delimiter writes "\cf1 " even where the colour is already 1.
        HighlightCase{"KeywordAndLineComment", {}, u"if (a) // x\n", uR"(\cf4 if\cf1  (a\cf1 ) \cf7 // x\cf1 \par )"},
        HighlightCase{"LongerEntryAfterPrefix", {}, u"parseInt(s)", uR"(\cf4 parseInt\cf1 (s\cf1 ))"},
        HighlightCase{"ShortEntry", {}, u"parse(s)", uR"(\cf4 parse\cf1 (s\cf1 ))"},
        HighlightCase{"WordBeginningWithEntry", {}, u"parsed(s)", uR"(parsed\cf1 (s\cf1 ))"},
        HighlightCase{"KeywordsKeepTheirCase", {}, u"If (x)", uR"(If\cf1  (x\cf1 ))"},
        HighlightCase{"NameInsideWord", {}, u"xif(", uR"(xif\cf1 ()"},
        HighlightCase{"NameAfterDot", {}, u"x.document", uR"(x\cf1 .\cf4 document)"},
        HighlightCase{"ObjectUpperCase", {}, u"Math.max", uR"(\cf4 Math\cf1 .max)"},
        HighlightCase{"NumbersAreWords", {}, u"x=10;", uR"(x\cf1 =10\cf1 ;)"},
        HighlightCase{"KeywordBeforeBrace", {}, u"else{", uR"(\cf4 else\cf1 \{)"},
        HighlightCase{"DollarInWord", {}, u"$this", uR"($this)"},
        HighlightCase{"BlockComment", {}, u"a/*b*/c", uR"(a\cf1 \cf7 /*b*/\cf1 c)"},
        HighlightCase{"BlockCommentOverLines", {}, u"/* a\r\n// b */x", uR"(\cf7 /* a\par // b */\cf1 x)"},
        HighlightCase{"CommentKeepsQuotesAndEscapesBraces", {}, u"// it's {x}", uR"(\cf7 // it's \{x\})"},
        HighlightCase{"Division", {}, u"a/b", uR"(a\cf1 /b)"},
        HighlightCase{"EscapedQuote", {}, uR"('it\'s')", uR"(\cf8 'it\\'s'\cf1 )"},
        HighlightCase{"EscapedBackslash", {}, uR"("a\\b")", uR"(\cf8 "a\\\\b"\cf1 )"},
        HighlightCase{"OtherEscape", {}, uR"("\n")", uR"(\cf8 "\\n"\cf1 )"},
        HighlightCase{"OtherQuoteInString", {}, uR"('a"b' "a'b")", uR"(\cf8 'a"b'\cf1  \cf8 "a'b"\cf1 )"},
        HighlightCase{"StringOverLines", {}, u"'a\nb'", uR"(\cf8 'a\par b'\cf1 )"},
        HighlightCase{"UnclosedString", {}, u"'abc", uR"(\cf8 'abc)"},
        HighlightCase{"BackslashOutsideString", {}, uR"(a\b)", uR"(a\cf1 \\b)"},
        HighlightCase{"ClosingTagUnnested", {}, u"a</script>b", uR"(a\cf1 </script\cf1 >b)"}),
    [](const auto& info) { return std::string(info.param.name); });

class VbScript : public testing::TestWithParam<HighlightCase> {};

TEST_P(VbScript, GivesBody) {
  const HighlightCase& c = GetParam();
  // The formatter function is passed in directly instead of being chosen by a SourceFormat.
  EXPECT_EQ(Readable(ScriptBody(source_highlighter::FormatVbScript, c.text)), Readable(c.body));
}

// Keywords match in any case and are written as the source spells them. A backslash is an ordinary
// character, so "a\" is a complete string and the x after it is plain. A doubled quote is not
// treated as an escape: "a""b" comes out as two strings side by side, which together still cover
// the same text. Only an apostrophe outside a string starts a comment, and it ends at the line
// break, with \cf1 written before the \par.
INSTANTIATE_TEST_SUITE_P(
    Cases, VbScript,
    testing::Values(HighlightCase{"Keyword", {}, u"Dim x", uR"(\cf4 Dim\cf1  x)"},
                    HighlightCase{"KeywordUpperCase", {}, u"DIM x", uR"(\cf4 DIM\cf1  x)"},
                    HighlightCase{"KeywordLowerCase", {}, u"dim x", uR"(\cf4 dim\cf1  x)"},
                    HighlightCase{"LongerEntryAfterPrefix", {}, u"ExecuteGlobal s", uR"(\cf4 ExecuteGlobal\cf1  s)"},
                    HighlightCase{"ShortEntry", {}, u"Execute s", uR"(\cf4 Execute\cf1  s)"},
                    HighlightCase{"WordBeginningWithEntry", {}, u"Dates", uR"(Dates)"},
                    HighlightCase{"TableOddities", {}, u"Conversions Maths", uR"(\cf4 Conversions\cf1  \cf4 Maths)"},
                    HighlightCase{"KeywordAtEnd", {}, u"If x Then", uR"(\cf4 If\cf1  x\cf1  \cf4 Then)"},
                    HighlightCase{"IntegerDivision", {}, uR"(x = a \ b)", uR"(x\cf1  = a\cf1  \\ b)"},
                    HighlightCase{"SlashAndStarArePlain", {}, u"a/b*c", uR"(a\cf1 /b\cf1 *c)"},
                    HighlightCase{"Braces", {}, u"{x}", uR"(\{x\cf1 \})"},
                    HighlightCase{"Comment", {}, u"x ' it's \"q\"\r\ny", uR"(x\cf1  \cf7 ' it's "q"\cf1 \par y)"},
                    HighlightCase{"DoubledQuote", {}, uR"("a""b")", uR"(\cf8 "a"\cf1 \cf8 "b"\cf1 )"},
                    HighlightCase{"BackslashBeforeQuote", {}, uR"("a\" x)", uR"(\cf8 "a\\" x)"},
                    HighlightCase{"ApostropheInString", {}, uR"("it's")", uR"(\cf8 "it's"\cf1 )"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrix::test
