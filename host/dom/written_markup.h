// Markup that scripts write into their document while the page loads (document.write): each
// script's text is parsed as a fragment once the script has run and placed right after the
// script element, where the parser would have met it. Written from the head, what may stand
// in a head (scripts, styles, links, meta, title and base elements, white space, comments)
// stays after the script, and everything from the first other node on goes to the body,
// before the body's own content and after what earlier head scripts wrote there: when the
// head's scripts run, the body has not begun yet.
#pragma once

#include <string_view>
#include <vector>

#include "host/dom/html_document.h"

namespace ombrix::dom {

class WrittenMarkup {
 public:
  explicit WrittenMarkup(HtmlDocument& document) : m_document(document) {}

  // Places utf8, written by script (an element of the document), and answers the script
  // elements among the placed nodes, in document order.
  std::vector<Node*> Place(Node& script, std::string_view utf8);

 private:
  // Inserts nodes after `after` below parent (after null: first), answers the last placed.
  static Node* InsertAfter(Node& parent, const Node* after, std::vector<std::unique_ptr<Node>>& nodes,
                           std::size_t first, std::size_t end, std::vector<Node*>& placed);

  HtmlDocument& m_document;
  Node* m_lastInBody = nullptr;  // the last node that markup written from the head put in the body
};

}  // namespace ombrix::dom
