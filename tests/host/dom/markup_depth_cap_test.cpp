/*
 * Checks the limit on element nesting, first on the markup text and then on the trees parsed from
 * it. CapMarkupDepth rewrites markup so that elements past the cap are closed at once, and must
 * leave alone whatever the parser would keep shallow anyway. ParseHtmlDocument is then fed long
 * nested input, and DepthBelow measures the resulting tree under its body. Together the tests
 * require that depth is bounded while elements and text survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/dom/html_parser.h"
#include "host/dom/markup_depth_cap.h"

namespace {

using namespace ombrix::dom;

std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// The deepest element below node, counted from node's children at 1, without recursion.
std::size_t DepthBelow(const Node& node) {
  std::size_t deepest = 0;
  // An explicit stack of nodes still to visit, each with its depth. The tree may be far deeper
  // than intended when a test fails, and recursion could then crash instead of reporting it.
  std::vector<std::pair<const Node*, std::size_t>> pending{{&node, 0}};
  while (!pending.empty()) {
    const auto [current, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    // Text nodes are children too and count as a level: for <div>x</div> below node, the div is at
    // 1 and the text at 2.
    for (const auto& child : current->children()) pending.emplace_back(child.get(), depth + 1);
  }
  return deepest;
}

// Expects a parsed document, where html and body exist even if the markup left them out. On a
// hand-built tree without them it would dereference null.
const Node& Body(const Node& document) {
  return *document.FirstChildElement("html")->FirstChildElement("body");
}

// To pass, the cap has to follow the parser's own rules: a start tag may close an open element,
// void elements hold nothing, and tags inside comments, scripts, text areas or quoted attributes
// are not tags. Counting start tags against end tags would misjudge these rows, as in 100 unclosed
// paragraphs that are in fact siblings.
TEST(MarkupDepthCap, MarkupThatTheParserKeepsShallowPassesUnchanged) {
  // Each repeats a pattern that only looks deep: the tree builder closes what it opens,
  // so the cap (8 here) must not touch it.
  const std::string cases[] = {
      Repeat("<p>paragraph without its end tag", 100),
      "<ul>" + Repeat("<li>item<li><b>bold item</b>", 100) + "</ul>",
      "<dl>" + Repeat("<dt>term<dd>definition", 100) + "</dl>",
      "<table>" + Repeat("<tr><td>1<td>2<th>3", 100) + "</table>",
      "<table>" + Repeat("<tbody><tr><td>x", 100) + "</table>",
      "<select>" + Repeat("<optgroup label=g><option>a<option>b", 100) + "</select>",
      Repeat("<h1>one<h2>two", 100),
      Repeat("<div><span><i>x</i></span></div>", 100),
      Repeat("<a href=1>one<a href=2>two", 100),
      Repeat("<button>a<button>b", 100),
      Repeat("<div>" + Repeat("<img src=x><br><input><hr><meta charset=utf-8>", 3) + "</div>", 100),
      Repeat("<svg><g/><path d='M0 0'/></svg>", 100),
      Repeat("<b><p>x</b></p>", 100),
      Repeat("<p>a<div>b</div>", 100),
      "<div>" + Repeat("<!-- <div><div> --><!--> <b>x</b><!---><i>y</i>", 100) + "</div>",
      "<div>" + Repeat("<script>if (a<b) document.write('<div><div>')</script>", 100) + "</div>",
      "<div>" + Repeat("<textarea><div><div></TEXTAREA>", 100) + "</div>",
      "<div>" + Repeat("<style>p > div { }</style><title><div></title>", 100) + "</div>",
      "<div>" + Repeat("<span title='<div> >' data-x=\"<div>\" class=a>x</span>", 100) + "</div>",
      "<div>" + Repeat("<? <div> ><!doctype <div> >", 100) + "</div>",
      "<div>" + Repeat("</ <div>></x y='>'>", 100) + "</div>",
      Repeat("<table><table><table>", 100),
      "<body>" + Repeat("<html><head><body>", 100),
      "<plaintext>" + Repeat("<div>", 100),
  };
  for (const std::string& markup : cases) {
    SCOPED_TRACE(markup.substr(0, 60));
    const std::string capped = CapMarkupDepth(markup, 8);
    // Compared with == inside EXPECT_TRUE so that a failure prints at most 400 characters and not
    // both long strings.
    EXPECT_TRUE(capped == markup) << capped.substr(0, 400);
  }
}

// In the first row two divs are open when the third starts. It is closed on the spot, its own end
// tag is dropped, and the x lands in the second div: <div><div><div></div>x</div></div>. An empty
// element may thus stand one level below the cap, which is why a third level that was empty
// already passes unchanged.
TEST(MarkupDepthCap, ElementsPastTheCapBecomeSiblingsOfTheDeepest) {
  struct Case {
    std::string markup;
    std::string capped;  // at a cap of 2
  };
  const Case cases[] = {
      {"<div><div><div>x</div></div></div>", "<div><div><div></div>x</div></div>"},
      {"<div><p><b><i>x</i>y</b>z</p></div>", "<div><p><b></b><i></i>xyz</p></div>"},
      {"<a><b><c><d></d></c></b></a>", "<a><b><c></c><d></d></b></a>"},
      {"<svg><g><g><g/></g></g></svg>", "<svg><g><g></g><g/></g></svg>"},
      // An end tag left open ("</span>" past a div) cannot bring the depth back.
      {"<span><div></span><span><div></span>", "<span><div></span><span></span><div></div>"},
      {"<div><div><div></div><div></div></div></div>", "<div><div><div></div><div></div></div></div>"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.markup);
    EXPECT_EQ(CapMarkupDepth(test.markup, 2), test.capped);
  }
}

TEST(MarkupDepthCap, HostileNestingParsesIntoABoundedTreeWithEveryElement) {
  struct Case {
    const char* name;
    std::string markup;
    const char* tag;
    std::size_t count;
  };
  // Each row repeats its pattern this often and must still yield that many elements of the named
  // tag, so flattening may move elements but not lose them.
  const int n = 5000;
  const Case cases[] = {
      {"nested divs", Repeat("<div>", n) + "deep" + Repeat("</div>", n), "div", n},
      {"unclosed divs", Repeat("<div>", n), "div", n},
      {"self-closing divs", Repeat("<div/>", n), "div", n},
      {"divs in spans", Repeat("<span><div></span>", n), "div", n},
      {"bold around divs", Repeat("<b><div></b>", n), "div", n},
      {"nested tables", Repeat("<table><tr><td>", n), "table", n},
      {"html in svg", Repeat("<svg><foreignObject><div/>", n), "div", n},
      {"buttons in paragraphs", Repeat("<p><button><em>", n), "button", n},
      {"formatting reopened", Repeat("<p><b><i>x</p>", n), "p", n},
      {"formatting in cells", Repeat("<table><tr><td><b>x<td><i>y", n), "i", n},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto document = ParseHtmlDocument(test.markup);
    EXPECT_EQ(document->ElementsByTagName(test.tag).size(), test.count);
    // Implied elements such as tbody, and text nodes, add levels that have no tag in the markup,
    // so the bound lies eight above the cap.
    EXPECT_LE(DepthBelow(Body(*document)), kMaxMarkupDepth + 8);
  }
}

TEST(MarkupDepthCap, TheTextOfTheDeepestElementsStaysInDocumentOrder) {
  const int n = 1000;
  std::string markup;
  // Each div is followed by one digit and left open, so the page's text reads 0 to 9 over and
  // over. Text moved out of a flattened div must still follow the digit before it.
  for (int i = 0; i < n; ++i) markup += "<div>" + std::to_string(i % 10);
  const auto document = ParseHtmlDocument(markup);
  std::string digits;
  for (int i = 0; i < n; ++i) digits += std::to_string(i % 10);
  EXPECT_EQ(Body(*document).TextContent(), digits);
  // At a cap of 2, <div>0<div>1<div>2 would put the third div and the 2 side by side in the second
  // div, at depth 3. The check needs n to be no smaller than the cap.
  EXPECT_EQ(DepthBelow(Body(*document)), kMaxMarkupDepth + 1) << "the deepest div's text";
}

}  // namespace
