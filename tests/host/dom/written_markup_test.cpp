/*
 * Checks where WrittenMarkup puts markup that a script wrote while its page was being parsed. A
 * case parses its page, makes its writes in order through one WrittenMarkup, then serializes head
 * and body and compares them with the expected markup. The ids of the placed scripts are gathered
 * over all writes of the case into one list, so their order is checked too.
 */
#include "host/dom/written_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dom/markup_serializer.h"

namespace {

using namespace ombrix::dom;

struct Write {
  const char* script;  // id of the writing script
  const char* markup;
};

struct PlacementCase {
  const char* name;
  const char* page;
  std::vector<Write> writes;
  const char* head;  // inner markup of the head afterwards
  const char* body;  // inner markup of the body afterwards
  std::vector<std::string> scripts;  // ids of the script elements that each write placed
};

TEST(WrittenMarkup, PlacesWhatAScriptWroteWhereTheParserWouldHaveMetIt) {
  // The head case shows the split: the script w and the space after it stay in the head, but the
  // first p starts the body, and the style after it follows it there, ahead of the page's own
  // content.
  const std::vector<PlacementCase> cases = {
      {"right after the script in the body",
       "<body><p>a</p><script id=s></script><p>b</p></body>",
       {{"s", "<i>x</i>text"}},
       "",
       "<p>a</p><script id=\"s\"></script><i>x</i>text<p>b</p>",
       {}},
      {"inside the script's own parent",
       "<body><div><script id=s></script><span>after</span></div></body>",
       {{"s", "<b>1</b>"}},
       "",
       "<div><script id=\"s\"></script><b>1</b><span>after</span></div>",
       {}},
      {"an unclosed element is closed at the end of the script's text",
       "<body><script id=s></script><p>b</p></body>",
       {{"s", "<div>open"}},
       "",
       "<script id=\"s\"></script><div>open</div><p>b</p>",
       {}},
      {"two scripts each after themselves",
       "<body><script id=s></script><script id=t></script></body>",
       {{"s", "1"}, {"t", "2"}},
       "",
       "<script id=\"s\"></script>1<script id=\"t\"></script>2",
       {}},
      {"written scripts are answered in document order, nested ones too",
       "<body><script id=s></script><p>end</p></body>",
       {{"s", "<script id=w1>a</script><div><script id=w2>b</script></div>"}},
       "",
       "<script id=\"s\"></script><script id=\"w1\">a</script><div><script id=\"w2\">b</script></div><p>end</p>",
       {"w1", "w2"}},
      {"from the head, head content stays and the rest starts the body",
       "<head><script id=s></script><title>t</title></head><body><p>own</p></body>",
       {{"s", "<script id=w>x</script> <p>written</p><style></style>"}},
       "<script id=\"s\"></script><script id=\"w\">x</script> <title>t</title>",
       "<p>written</p><style></style><p>own</p>",
       {"w"}},
      {"later head scripts write into the body after the earlier ones",
       "<head><script id=s></script><script id=t></script></head><body><p>own</p></body>",
       {{"s", "<p>1</p>"}, {"t", "<p>2</p>"}},
       "<script id=\"s\"></script><script id=\"t\"></script>",
       "<p>1</p><p>2</p><p>own</p>",
       {}},
      {"nothing written changes nothing",
       "<body><script id=s></script></body>",
       {{"s", ""}},
       "",
       "<script id=\"s\"></script>",
       {}},
  };
  for (const PlacementCase& c : cases) {
    HtmlDocument document(u"http://h/p.html", c.page);
    WrittenMarkup written(document);
    std::vector<std::string> placedScripts;
    for (const Write& write : c.writes) {
      // Looked up again for each write, in the tree as the write before left it. A missing id ends
      // the whole test, not just this case.
      Node* script = document.root().ElementById(write.script);
      ASSERT_NE(script, nullptr) << c.name;
      for (const Node* placed : written.Place(*script, write.markup)) placedScripts.push_back(placed->AttributeOr("id"));
    }
    // The serializer puts attribute values in quotes, so id=s in a page reads id="s" in the
    // expected markup.
    EXPECT_EQ(InnerHtml(*document.head()), c.head) << c.name;
    EXPECT_EQ(InnerHtml(*document.body()), c.body) << c.name;
    EXPECT_EQ(placedScripts, c.scripts) << c.name;
  }
}

TEST(WrittenMarkup, AScriptOutsideTheTreePlacesNothing) {
  HtmlDocument document(u"http://h/p.html", "<body><p>a</p></body>");
  // Created but never put into the tree, so there is no position after it to write to. The markup
  // holds a script, so the empty result means it was not placed.
  auto loose = Node::Element("script");
  WrittenMarkup written(document);
  EXPECT_TRUE(written.Place(*loose, "<script></script>").empty());
  EXPECT_EQ(InnerHtml(*document.body()), "<p>a</p>");
}

}  // namespace
