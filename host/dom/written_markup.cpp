/*
 * Turns the text a script wrote into nodes and puts them into the tree, then collects the script
 * elements among them for the caller to run. Text written from the head is split in two at the
 * first node that cannot stand there; other text goes in whole after its script. Place chooses the
 * ranges, InsertAfter moves each range into the tree, and both ranges add to one list, which
 * therefore stays in document order.
 */
#include "host/dom/written_markup.h"

#include <algorithm>
#include <array>
#include <memory>

#include "host/dom/html_parser.h"

namespace ombrix::dom {
namespace {

bool BelongsInHead(const Node& node) {
  static constexpr std::array kHeadElements = {"script", "style", "link", "meta", "title", "base", "noscript"};
  switch (node.type()) {
    case NodeType::Comment:
      return true;
    case NodeType::Text:
      // A single character that is not white space makes the text body content.
      return node.text().find_first_not_of(" \t\n\r\f") == std::string::npos;
    case NodeType::Element:
      return std::any_of(kHeadElements.begin(), kHeadElements.end(),
                         [&](const char* name) { return node.IsElement(name); });
    default:
      return false;
  }
}

// The node must have a parent. Null means that it is the last child.
const Node* NextSibling(const Node& node) {
  const auto& siblings = node.parent()->children();
  const auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& child) { return child.get() == &node; });
  return it == siblings.end() || it + 1 == siblings.end() ? nullptr : (it + 1)->get();
}

}  // namespace

Node* WrittenMarkup::InsertAfter(Node& parent, const Node* after, std::vector<std::unique_ptr<Node>>& nodes,
                                 std::size_t first, std::size_t end, std::vector<Node*>& placed) {
  // Found once, before the loop: inserting node after node before the same sibling keeps their
  // order. Null stands for the end of the parent's children.
  const Node* before = after ? NextSibling(*after)
                             : (parent.children().empty() ? nullptr : parent.children().front().get());
  Node* last = nullptr;
  for (std::size_t i = first; i < end; ++i) {
    // The tree takes over the node and leaves an empty pointer in nodes, so the ranges of two
    // calls must not overlap.
    last = parent.InsertBefore(std::move(nodes[i]), before);
    placed.push_back(last);
  }
  return last;
}

std::vector<Node*> WrittenMarkup::Place(Node& script, std::string_view utf8) {
  Node* parent = script.parent();
  if (parent == nullptr || utf8.empty()) return {};
  const bool fromHead = parent == m_document.head();
  auto nodes = ParseHtmlFragment(utf8, fromHead ? "body" : parent->tagName());
  std::size_t headPart = 0;
  // Counts the leading run only: in a script, a space, a p and another script, the first two stay
  // in the head and the second script follows the p into the body.
  if (fromHead) {
    while (headPart < nodes.size() && BelongsInHead(*nodes[headPart])) ++headPart;
  }
  std::vector<Node*> placed;
  Node* body = m_document.body();
  // Outside the head, or with no body to move to, all nodes go after the script.
  if (!fromHead || body == nullptr) headPart = nodes.size();
  InsertAfter(*parent, &script, nodes, 0, headPart, placed);
  if (headPart < nodes.size()) {
    const Node* after = m_lastInBody && m_lastInBody->parent() == body ? m_lastInBody : nullptr;
    m_lastInBody = InsertAfter(*body, after, nodes, headPart, nodes.size(), placed);
  }
  std::vector<Node*> scripts;
  for (Node* node : placed) {
    // The node itself is added before its descendants, which is document order.
    if (node->IsElement("script")) scripts.push_back(node);
    for (Node* found : node->ElementsByTagName("script")) scripts.push_back(found);
  }
  return scripts;
}

}  // namespace ombrix::dom
