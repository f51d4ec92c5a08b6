/*
 * Formats small HTML pages and compares the RTF body with text written out by hand, one group of
 * cases each for markup, script blocks and style blocks. In the results markup is in colour 6,
 * attribute values and script keywords in 4, comments in 7, strings in 8, and plain text in 1. The
 * later tests check WithoutZoomWrapper alone, which gives back a shortened page or nothing, and
 * then through the formatter, which leaves the wrapper out before it colours the page.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "addon/format/source_highlighter_zoom_wrapper.h"
#include "tests/addon/format/source_highlighter_body.h"

namespace ombrix::test {
namespace {

class Page : public testing::TestWithParam<HighlightCase> {};

TEST_P(Page, GivesBody) {
  const HighlightCase& c = GetParam();
  // The format is fixed to Html here, so the empty format field in the cases below has no effect.
  EXPECT_EQ(Readable(HighlightedBody(SourceFormat::Html, c.text)), Readable(c.body));
}

// A quoted value returns to colour 6 right after its closing quote, and the tag's end writes
// colour 6 again, so 'x'> gives two codes in a row. An unquoted value ends at a blank, which is
// still written in the value's colour, or at the angle itself, which then needs one code only. The
// pair \r\n inside a tag becomes a single \par, and a tag inside a comment gets no colour of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Markup, Page,
    testing::Values(HighlightCase{"QuotedAttribute",
                                  {},
                                  u"<p class='x'>Hi</p>",
                                  uR"(\cf6 <p class=\cf4 'x'\cf6 \cf6 >\cf1 Hi\cf6 </p\cf6 >\cf1 )"},
                    HighlightCase{"DoubleQuotedAndUnquotedAttributes",
                                  {},
                                  u"<a href=\"u\" id=v x>",
                                  uR"(\cf6 <a href=\cf4 "u"\cf6  id=\cf4 v \cf6 x\cf6 >\cf1 )"},
                    HighlightCase{"TextBeforeFirstTagInDefaultColour", {}, u"Hi <b>", uR"(Hi \cf6 <b\cf6 >\cf1 )"},
                    HighlightCase{"LineBreakEndsTagName", {}, u"<a\r\nb=c>", uR"(\cf6 <a\par b=\cf4 c\cf6 >\cf1 )"},
                    HighlightCase{"Comment", {}, u"<!-- a <b> -->x", uR"(\cf7 <!-- a <b> -->\cf1 x)"},
                    HighlightCase{"EscapesAndPlainAngle", {}, uR"(a{b}\c>d)", uR"(a\{b\}\\c>d)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A closing script tag ends the block even inside a string or a comment and in any case, as in a
// browser. In the first case the string opens with \cf8 and is cut short by the tag, so the rest,
// ';, is page text and the second closing tag is plain markup. The language attribute picks the
// keywords: "VBScript" and vbs colour Dim, while 'javascript' leaves it plain. The last case shows
// that the choice ends with its block, since dim in the second script has no colour.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Page,
    testing::Values(
        HighlightCase{"ClosingTagInString",
                      {},
                      u"<script>var s = '</script>';</script>x",
                      uR"(\cf6 <script\cf6 >\cf1 \cf4 var\cf1  s\cf1  = \cf8 '\cf1 \cf6 </script\cf6 >\cf1 ';)"
                      uR"(\cf6 </script\cf6 >\cf1 x)"},
        HighlightCase{"ClosingTagInComment",
                      {},
                      u"<script>// </SCRIPT>\nx</script>",
                      uR"(\cf6 <script\cf6 >\cf1 \cf7 // \cf1 \cf6 </SCRIPT\cf6 >\cf1 \par x\cf6 </script\cf6 >\cf1 )"},
        HighlightCase{
            "ScriptAtEndWithoutClosingTag", {}, u"<script>if(a){", uR"(\cf6 <script\cf6 >\cf1 \cf4 if\cf1 (a\cf1 )\{)"},
        HighlightCase{"OpeningTagAtEnd", {}, u"<script>", uR"(\cf6 <script\cf6 >\cf1 )"},
        HighlightCase{"VbScriptByLanguage",
                      {},
                      u"<script language=\"VBScript\">Dim x</script>",
                      uR"(\cf6 <script language=\cf4 "VBScript"\cf6 \cf6 >\cf1 \cf4 Dim\cf1  x\cf1 \cf1 )"
                      uR"(\cf6 </script\cf6 >\cf1 )"},
        HighlightCase{"VbScriptUnquoted",
                      {},
                      u"<SCRIPT LANGUAGE=vbs>' c\n</SCRIPT>",
                      uR"(\cf6 <SCRIPT LANGUAGE=\cf4 vbs\cf6 >\cf1 \cf7 ' c\cf1 \par \cf1 \cf6 </SCRIPT\cf6 >\cf1 )"},
        HighlightCase{"OtherLanguageIsJavaScript",
                      {},
                      u"<script language='javascript'>Dim x</script>",
                      uR"(\cf6 <script language=\cf4 'javascript'\cf6 \cf6 >\cf1 Dim\cf1  x\cf1 \cf1 )"
                      uR"(\cf6 </script\cf6 >\cf1 )"},
        HighlightCase{"LanguageFlagEndsWithBlock",
                      {},
                      u"<script language=vbs>dim</script><script>dim",
                      uR"(\cf6 <script language=\cf4 vbs\cf6 >\cf1 \cf4 dim\cf1 \cf1 \cf6 </script\cf6 >\cf1 )"
                      uR"(\cf6 <script\cf6 >\cf1 dim)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Selectors and braces are in colour 9, property names in 4 and values in 5. Each semicolon that
// ends a declaration starts a new line with a tab, and the blanks and line breaks that followed it
// in the source are dropped, so b:c;d:e gives two lines. A semicolon in a string splits nothing,
// an escaped quote does not end the string, and a comment goes back to the colour in use before
// it. The tab stands in an ordinary literal because a raw one would keep \t as two characters.
INSTANTIATE_TEST_SUITE_P(
    Styles, Page,
    testing::Values(
        HighlightCase{"OneDeclarationPerLine",
                      {},
                      u"<style>a{b:c;d:e}</style>",
                      uR"(\cf6 <style\cf6 >\cf1 \cf9 a\{\cf4 b:\cf5 c;\cf4 \par )"
                      u"\t"
                      uR"(d:\cf5 e\cf9 \}\cf1 \cf6 </style\cf6 >\cf1 )"},
        HighlightCase{
            "CommentRestoresColour",
            {},
            u"<style>a{/*c*/b:c}</style>",
            uR"(\cf6 <style\cf6 >\cf1 \cf9 a\{\cf4 \cf7 /*c*/\cf4 b:\cf5 c\cf9 \}\cf1 \cf6 </style\cf6 >\cf1 )"},
        HighlightCase{"StringsPseudoClassAndBlanks",
                      {},
                      u"<style>a:hover{font:\"x;y\" 1px;\r\n  color:red;}</style>",
                      uR"(\cf6 <style\cf6 >\cf1 \cf9 a:hover\{\cf4 font:\cf5 \cf8 "x;y"\cf5  1px;\cf4 \par )"
                      u"\t"
                      uR"(color:\cf5 red;\cf4 \par )"
                      u"\t"
                      uR"(\cf9 \}\cf1 \cf6 </style\cf6 >\cf1 )"},
        HighlightCase{"EscapedQuoteInString",
                      {},
                      uR"(<style>a{b:'\'{'</STYLE>)",
                      uR"(\cf6 <style\cf6 >\cf1 \cf9 a\{\cf4 b:\cf5 \cf8 '\\'\{'\cf5 \cf1 \cf6 </STYLE\cf6 >\cf1 )"},
        HighlightCase{"StyleAtEnd", {}, u"<style>", uR"(\cf6 <style\cf6 >\cf1 \cf9 )"}),
    [](const auto& info) { return std::string(info.param.name); });

// The zoom element a sibling tool wraps pages in is left out of the source shown.
struct ZoomCase {
  // Becomes part of the test's name, so it must be unique among the cases and made of letters and
  // digits.
  const char* name;
  std::u16string_view page;
  std::optional<std::u16string_view> shown;  // nothing: the page is formatted as it is
};

class ZoomWrapper : public testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomWrapper, IsLeftOut) {
  const ZoomCase& c = GetParam();
  const std::optional<std::u16string> shown = source_highlighter::WithoutZoomWrapper(c.page);
  // Stops the test when just one side has a value, so the check below can read c.shown whenever
  // shown is set.
  ASSERT_EQ(shown.has_value(), c.shown.has_value());
  if (shown) {
    EXPECT_EQ(Readable(*shown), Readable(*c.shown));
  }
}

// Two pieces go: the tag around the first id, whatever its name, and the last closing div after
// it. In LastClosingDivRemoved the inner </div> stays and the later </DIV> goes, leaving
// "<div>a</div>bc". The closing tag is known as </div or </DIV but not as </Div, and when none
// follows the id only the opening tag goes. Without an angle before the id, or one after it to end
// the tag, the result is nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomWrapper,
    testing::Values(
        ZoomCase{"Removed", u"<html><div id=\"__brastel__pellix__zoom__\" style=\"zoom:2\"><p>x</p></div></html>",
                 u"<html><p>x</p></html>"},
        ZoomCase{"LastClosingDivRemoved", u"<div id=__brastel__pellix__zoom__><div>a</div>b</DIV>c", u"<div>a</div>bc"},
        ZoomCase{"ClosingDivWithoutEndRemovedToEnd", u"<div __brastel__pellix__zoom__>x</DIV", u"x"},
        ZoomCase{"ClosingDivAtStartKept", u"</div><b __brastel__pellix__zoom__>", u"</div>"},
        ZoomCase{"OtherCaseFormsKept", u"<div __brastel__pellix__zoom__>x</Div>", u"x</Div>"},
        ZoomCase{"NoOpeningAngle", u"text __brastel__pellix__zoom__ more</div>", std::nullopt},
        ZoomCase{"NoClosingAngle", u"<div id=__brastel__pellix__zoom__", std::nullopt},
        ZoomCase{"IdAtStart", u"__brastel__pellix__zoom__<div>x</div>", std::nullopt},
        ZoomCase{"IdCaseMatters", u"<div __BRASTEL__pellix__zoom__>x</div>", std::nullopt},
        // Near misses before the id: the search moves on by less than the id's length there.
        ZoomCase{"FoundAfterPartialIds", u"<a _____pellix__zoom__ __brastel__pellix__zoom_><b __brastel__pellix__zoom__>x",
                 u"<a _____pellix__zoom__ __brastel__pellix__zoom_>x"},
        ZoomCase{"FoundAfterWideCharacters", u"\u4E2D\u4E2D<i __brastel__pellix__zoom__>x", u"\u4E2D\u4E2Dx"},
        ZoomCase{"FirstOfTwoIds", u"<a __brastel__pellix__zoom__><b __brastel__pellix__zoom__>", u"<b __brastel__pellix__zoom__>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The id at every place of a lane group, after near misses of its first characters.
TEST(ZoomWrapper, IsFoundAtEveryOffset) {
  // Each step moves the id by one character and also lengthens the tail, so the search meets it at
  // changing places and with changing amounts of text behind it.
  for (std::size_t offset = 0; offset < 40; ++offset) {
    // The last character is the angle that opens the wrapper's tag, which is why the expected text
    // below drops it. At offset 0 the page is "__b__br<i __brastel__pellix__zoom__>x" and
    // "__b__brx" remains.
    const std::u16string before = std::u16string(offset, u'_') + u"__b__br<";
    const std::u16string page = before + u"i __brastel__pellix__zoom__>x" + std::u16string(offset, u'y');
    const std::optional<std::u16string> shown = source_highlighter::WithoutZoomWrapper(page);
    ASSERT_TRUE(shown.has_value()) << offset;
    EXPECT_EQ(*shown, before.substr(0, before.size() - 1) + u"x" + std::u16string(offset, u'y')) << offset;
  }
}

// The formatter removes the wrapper itself: neither the div's opening tag nor its closing tag
// leaves any colour code around the x.
TEST(ZoomWrapperInPage, IsNotFormatted) {
  EXPECT_EQ(Readable(HighlightedBody(SourceFormat::Html, u"<body><div id=__brastel__pellix__zoom__>x</div></body>")),
            Readable(uR"(\cf6 <body\cf6 >\cf1 x\cf6 </body\cf6 >\cf1 )"));
}

// No angle comes before the id, so nothing is removed and the lone closing div is coloured like
// other markup.
TEST(ZoomWrapperInPage, IdInPlainTextIsFormattedUnchanged) {
  EXPECT_EQ(Readable(HighlightedBody(SourceFormat::Html, u"text __brastel__pellix__zoom__ more</div>")),
            Readable(uR"(text __brastel__pellix__zoom__ more\cf6 </div\cf6 >\cf1 )"));
}

}  // namespace
}  // namespace ombrix::test
