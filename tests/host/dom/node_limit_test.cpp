/*
 * Checks the count of live nodes on a thread and the limit that applies while a script is making
 * them. SetNodeLimit sets the number, and a ScriptMakesNodes object puts the limit in force for
 * its scope; nodes made without one are counted but not refused.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host/dom/html_parser.h"
#include "host/dom/node_limit.h"

namespace {

using namespace ombrix::dom;

// Each case runs on a thread of its own, whose trees start empty.
template <class Body>
void OnFreshThread(Body body) {
  // Joins before returning, so lambdas passed in may refer to the caller's variables.
  std::thread(body).join();
}

TEST(NodeLimit, AScriptMakesNodesUpToTheLimitAndNoneBeyond) {
  OnFreshThread([] {
    SetNodeLimit(10);
    const auto page = ParseHtmlDocument("<p>one</p><p>two</p>");  // the parser is not held to it
    const std::size_t parsed = LiveNodes();
    EXPECT_EQ(parsed, 8u) << "document, html, head, body, two paragraphs and their texts";
    const ScriptMakesNodes script;
    std::vector<std::unique_ptr<Node>> made;
    while (made.size() < 2) made.push_back(Node::Element("div"));
    EXPECT_EQ(LiveNodes(), 10u);
    // The page's 8 nodes and the 2 divs fill the limit of 10, so the next one must throw.
    try {
      made.push_back(Node::Element("div"));
      ADD_FAILURE() << "a node past the limit was made";
    } catch (const NodeLimitReached& reached) {
      EXPECT_EQ(reached.limit, 10u);
      EXPECT_EQ(reached.Message(), "too many document nodes: the page may hold 10");
    }
    EXPECT_EQ(LiveNodes(), 10u) << "the refused node counts not";
    made.pop_back();
    EXPECT_NO_THROW(made.push_back(Node::Text("again"))) << "a freed node makes room";
  });
}

TEST(NodeLimit, AFragmentPastTheLimitIsNotMadeAtAll) {
  OnFreshThread([] {
    SetNodeLimit(100);
    const ScriptMakesNodes script;
    std::string markup;
    for (int i = 0; i < 60; ++i) markup += "<b>x</b>";
    // Each <b>x</b> makes an element and a text, so 60 of them need 120 nodes, over the limit of
    // 100. The throw must leave none behind. Half the markup is 30 whole copies and 60 nodes,
    // which fit.
    EXPECT_THROW(ParseHtmlFragment(markup, "div"), NodeLimitReached);
    EXPECT_EQ(LiveNodes(), 0u);
    EXPECT_EQ(ParseHtmlFragment(markup.substr(0, markup.size() / 2), "div").size(), 30u);
  });
}

TEST(NodeLimit, OutsideAScriptAndWithoutALimitNodesAreMade) {
  OnFreshThread([] {
    SetNodeLimit(1);
    EXPECT_EQ(ParseHtmlDocument("<p>a</p><p>b</p>")->children().size(), 1u);
    // A limit of 0 means no limit, even while a script is making nodes.
    SetNodeLimit(0);
    const ScriptMakesNodes script;
    EXPECT_NO_THROW(ParseHtmlDocument("<p>a</p><p>b</p>"));
  });
}

}  // namespace
