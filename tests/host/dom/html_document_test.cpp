/*
 * Checks the path from markup to tree and back: HtmlDocument parses a page into nodes, its
 * accessors find the head, body, title, frames, scripts and base address, and OuterHtml and
 * InnerHtml write the tree out again. Many cases compare that output with a literal string, which
 * shows the tree's shape at once. The last tests parse fragments and edit nodes directly, without
 * a document. Node pointers taken from a document are borrowed, and the document has to outlive
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/dom/html_document.h"
#include "host/dom/html_parser.h"
#include "host/dom/markup_serializer.h"

namespace {

using namespace ombrix::dom;

TEST(HtmlDocument, ParsesTheTreeWithTheImpliedElements) {
  // The markup has no html, head or body tag, so the parser must supply all three. The title's
  // outer spaces go and its inner run of blanks and line break becomes one space.
  HtmlDocument document(u"http://h/p.html", "<title> My \n  page </title><p id=a class=x>one<b>two</b></p>");
  ASSERT_NE(document.documentElement(), nullptr);
  ASSERT_NE(document.head(), nullptr);
  ASSERT_NE(document.body(), nullptr);
  EXPECT_EQ(document.title(), "My page");
  Node* p = document.root().ElementById("a");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tagName(), "p");
  // Attribute names are matched without regard to case.
  EXPECT_EQ(p->AttributeOr("CLASS"), "x");
  EXPECT_EQ(p->TextContent(), "onetwo");
  EXPECT_EQ(p->parent(), document.body());
}

TEST(HtmlDocument, MalformedMarkupIsRepairedAsBrowsersDo) {
  HtmlDocument document(u"http://h/", "<table><tr><td>1<td>2</table><p>a<p>b</div></span><b><i>x</b>y</i>");
  EXPECT_EQ(document.root().ElementsByTagName("td").size(), 2u);
  EXPECT_EQ(document.root().ElementsByTagName("p").size(), 2u);
  EXPECT_EQ(document.root().ElementsByTagName("tbody").size(), 1u);
  // A tbody is added around the row, a second p closes the first, and the stray end tags for div
  // and span vanish. In <b><i>x</b>y</i> the i is still open when b ends, so it is closed inside b
  // and opened again around y.
  EXPECT_EQ(InnerHtml(*document.body()),
            "<table><tbody><tr><td>1</td><td>2</td></tr></tbody></table><p>a</p><p>b<b><i>x</i></b><i>y</i></p>");
}

// A walk that called itself once per level could exhaust the stack on input like this, so parsing,
// searching, serialising and destroying the tree all have to cope with it.
TEST(HtmlDocument, DeepNestingCostsNoStack) {
  std::string markup;
  for (int i = 0; i < 200000; ++i) markup += "<span>";
  HtmlDocument document(u"http://h/", markup);
  EXPECT_EQ(document.root().ElementsByTagName("span").size(), 200000u);
  // Each span serialises to <span></span>, 6 plus 7 or 13 characters. The html, head and body tags
  // come on top, hence the strict comparison.
  EXPECT_GT(OuterHtml(*document.documentElement()).size(), 200000u * 13);
}

// Script content is raw text to an HTML parser, so escaping its < and && would change the program
// when the markup is read again. Quotes need escaping in attribute values, which are written
// between double quotes.
TEST(HtmlDocument, OuterHtmlEscapesTextAndAttributesButNotScripts) {
  HtmlDocument document(u"http://h/",
                        "<div title='a \"q\" &amp; b'>1 &lt; 2 &amp; 3<br><script>if (a < b && c) x();</script></div>");
  Node* div = document.body()->FirstChildElement("div");
  ASSERT_NE(div, nullptr);
  EXPECT_EQ(OuterHtml(*div),
            "<div title=\"a &quot;q&quot; &amp; b\">1 &lt; 2 &amp; 3<br><script>if (a < b && c) x();</script></div>");
}

TEST(HtmlDocument, DocumentMarkupKeepsTheDoctypeAndComments) {
  HtmlDocument document(u"http://h/", "<!DOCTYPE html><!-- note --><html><body>x</body></html>");
  EXPECT_EQ(OuterHtml(document.root()), "<!DOCTYPE html><!-- note --><html><head></head><body>x</body></html>");
}

TEST(HtmlDocument, InvalidUtf8IsReadAsWindows1252) {
  HtmlDocument document(u"http://h/", "<p>caf\xE9</p>");
  // The lone byte E9 is not valid UTF-8. Read as Windows-1252 it is é, which the tree holds as the
  // UTF-8 bytes C3 A9.
  EXPECT_EQ(document.body()->TextContent(), "caf\xC3\xA9");
}

TEST(HtmlDocument, BaseUrlComesFromTheFirstBaseWithAnHref) {
  // The first base has a target but no href and must be passed over. The second is resolved
  // against the page address; without any base, the page address itself is the answer.
  HtmlDocument withBase(u"http://h/dir/page.html", "<head><base target=x><base href='../lib/'></head>");
  EXPECT_EQ(withBase.BaseUrl(), u"http://h/lib/");
  HtmlDocument without(u"http://h/dir/page.html", "<p>x</p>");
  EXPECT_EQ(without.BaseUrl(), u"http://h/dir/page.html");
}

TEST(HtmlDocument, FramesAndInlineFramesInDocumentOrder) {
  HtmlDocument frameset(u"http://h/", "<frameset cols='50%,50%'><frame src=a.html><frame src=b.html></frameset>");
  ASSERT_NE(frameset.body(), nullptr);
  // In a frameset page the frameset stands where the body would be, and body() returns it.
  EXPECT_EQ(frameset.body()->tagName(), "frameset");
  ASSERT_EQ(frameset.FrameElements().size(), 2u);
  EXPECT_EQ(frameset.FrameElements()[1]->AttributeOr("src"), "b.html");
  HtmlDocument inline_(u"http://h/", "<div><iframe src=x.html></iframe></div><iframe src=y.html></iframe>");
  ASSERT_EQ(inline_.FrameElements().size(), 2u);
  EXPECT_EQ(inline_.FrameElements()[0]->AttributeOr("src"), "x.html");
}

TEST(HtmlDocument, TitleCanBeSetWhereThereWasNone) {
  HtmlDocument document(u"http://h/", "<p>x</p>");
  document.SetTitle("New");
  EXPECT_EQ(document.title(), "New");
  // The second call must reuse the title element that the first one made, which the count of one
  // confirms.
  document.SetTitle("Again");
  EXPECT_EQ(document.root().ElementsByTagName("title").size(), 1u);
  EXPECT_EQ(document.title(), "Again");
}

// The attributes of one script tag, and whether such a script counts as JavaScript.
struct LanguageCase {
  const char* attributes;
  bool javascript;
};

class ScriptLanguage : public ::testing::TestWithParam<LanguageCase> {};

// A type decides on its own when present: text/vbscript with language=javascript is not
// JavaScript. The language is consulted when there is no type, and a tag with neither is
// JavaScript.
TEST_P(ScriptLanguage, FollowsTypeThenLanguage) {
  HtmlDocument document(u"http://h/", std::string("<script ") + GetParam().attributes + "></script>");
  ASSERT_EQ(document.Scripts().size(), 1u);
  EXPECT_EQ(IsJavaScriptElement(*document.Scripts()[0]), GetParam().javascript) << GetParam().attributes;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptLanguage,
                         ::testing::Values(LanguageCase{"", true}, LanguageCase{"type='text/javascript'", true},
                                           LanguageCase{"type='TEXT/JScript'", true},
                                           LanguageCase{"type='text/ecmascript'", true},
                                           LanguageCase{"type='text/vbscript' src=x.vbs", false},
                                           LanguageCase{"type='text/vbscript' language=javascript", false},
                                           LanguageCase{"language='JavaScript1.2'", true},
                                           LanguageCase{"language='jscript'", true},
                                           LanguageCase{"language='vbscript'", false}));

TEST(HtmlFragment, ParsesInTheContextOfItsElement) {
  // A fragment is parsed as though it stood inside the named element, so a cell is accepted in a
  // tr.
  auto nodes = ParseHtmlFragment("<td>a</td>", "tr");
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(OuterHtml(*nodes[0]), "<td>a</td>");
  nodes = ParseHtmlFragment("<td>a</td>", "div");  // a cell outside a table is dropped, its text kept
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->text(), "a");
  nodes = ParseHtmlFragment("one<b>two</b>", "div");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->text(), "one");
  EXPECT_EQ(OuterHtml(*nodes[1]), "<b>two</b>");
}

TEST(DomNode, EditingKeepsParentsConsistent) {
  auto root = Node::Element("div");
  Node* a = root->AppendChild(Node::Element("a"));
  // Inserts before a, so b becomes the first child. The tag given as "B" is stored in lower case.
  Node* b = root->InsertBefore(Node::Element("B"), a);
  EXPECT_EQ(root->children().front().get(), b);
  EXPECT_EQ(b->tagName(), "b");
  EXPECT_TRUE(root->Contains(a));
  // RemoveChild hands ownership to the caller. The raw pointer a stays usable below because
  // removed keeps the node alive; discarding the result would destroy it.
  std::unique_ptr<Node> removed = root->RemoveChild(a);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->parent(), nullptr);
  EXPECT_FALSE(root->Contains(a));
  // Removing a node that is no longer a child answers null and changes nothing.
  EXPECT_EQ(root->RemoveChild(a), nullptr);
  b->SetAttribute("ID", "x");
  EXPECT_EQ(root->ElementById("x"), b);
  b->RemoveAttribute("id");
  EXPECT_EQ(root->ElementById("x"), nullptr);
}

}  // namespace
