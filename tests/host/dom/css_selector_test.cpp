/*
 * Runs selectors against one fixed page and checks which elements they pick out, which selector
 * texts are refused, and whether a single element matches. The table test goes through Found,
 * which parses the text, selects from the document root and joins the ids into one string, so a
 * row is a selector and its expected id list. The second test asks Matches about one node instead
 * of searching the tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/dom/css_selector.h"
#include "host/dom/html_document.h"

namespace {

using namespace ombrix::dom;

constexpr char kPage[] =
    "<div id=a class='x y'><p id=b class=x lang=en-US>one</p><p id=c data-k='v w'>two</p><span id=d></span>"
    "<ul id=e><li id=f></li><li id=g class='first-class'></li><li id=h></li><li id=i></li></ul></div>"
    "<form id=j><input id=k type=checkbox checked><input id=l disabled><select id=m><option id=n selected>"
    "<option id=o></select><a id=p href='x.html'>a</a><a id=q>b</a></form><div id='r:s'></div>";

// The ids of what the selector finds in the page, in document order.
std::string Found(const HtmlDocument& document, const char* text) {
  const auto selector = Selector::Parse(text);
  if (!selector) return "invalid";
  // An element without an id adds nothing to the string while it is empty, so a match on the html
  // element alone reads as "", the same as no match.
  std::string ids;
  for (const Node* node : selector->Select(const_cast<HtmlDocument&>(document).root())) {
    if (!ids.empty()) ids += ',';
    ids += node->AttributeOr("id");
  }
  return ids;
}

TEST(CssSelector, FindsWhatBrowsersFind) {
  const HtmlDocument document(u"http://h/", kPage);
  const struct {
    const char* selector;
    const char* ids;
  } cases[] = {
      {"p", "b,c"},
      {"#c", "c"},
      {".x", "a,b"},
      {".x.y", "a"},
      {"div > p", "b,c"},
      {"div p + p", "c"},
      {"#b ~ span", "d"},
      {"ul li:first-child", "f"},
      {"li:last-child", "i"},
      {"li:nth-child(2n+1)", "f,h"},
      {"li:nth-child(even)", "g,i"},
      {"li:nth-last-child(1)", "i"},
      {"li:nth-of-type(3)", "h"},
      {"li:not(.first-class):not(:first-child)", "h,i"},
      {"[data-k]", "c"},
      {"[data-k~=w]", "c"},
      {"[lang|=en]", "b"},
      {"[href^=x]", "p"},
      {"[href$='.html']", "p"},
      {"[href*=\".h\"]", "p"},
      {"[class=X i]", "b"},
      {"input:checked, option:checked", "k,n"},
      {"input:disabled", "l"},
      {"input:enabled", "k"},
      {"a:link", "p"},
      {"span:empty", "d"},
      {":root", ""},
      {"html:root", ""},
      {"#r\\:s", "r:s"},
      {"*|p", "invalid"},
      {"p:has(b)", "invalid"},
      {"li:eq(0)", "invalid"},
      {"p::before", "invalid"},
      {"div >", "invalid"},
      {"[x=", "invalid"},
      {"", "invalid"},
  };
  // For li:nth-child(2n+1), the items f, g, h, i hold positions 1 to 4, and the odd ones give
  // "f,h". The selector text is printed on failure because the row itself does not show.
  for (const auto& c : cases) EXPECT_EQ(Found(document, c.selector), c.ids) << c.selector;
}

TEST(CssSelector, MatchesAnElementAnywhereInItsTree) {
  HtmlDocument document(u"http://h/", kPage);
  Node* item = document.root().ElementById("g");
  ASSERT_NE(item, nullptr);
  for (const char* yes : {"li", "#a li", "div#a > ul > li.first-class", "li + li", "*"}) {
    EXPECT_TRUE(Selector::Parse(yes)->Matches(*item)) << yes;
  }
  // Item g is the second li: f comes before it, so g is not a first child, and "li ~ #f" fails on
  // the id.
  for (const char* no : {"p li", "li:first-child", "ul > .x", "li ~ #f"}) {
    EXPECT_FALSE(Selector::Parse(no)->Matches(*item)) << no;
  }
}

}  // namespace
