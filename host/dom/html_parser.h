// HTML parsing with Gumbo's HTML5 algorithm: any input gives a tree (malformed markup is
// repaired the way browsers repair it), with html, head and body always present.
#pragma once

#include <memory>
#include <string_view>

#include "host/dom/dom_node.h"

namespace ombrix::dom {

// utf8 is the page's text; the result is a Document node.
std::unique_ptr<Node> ParseHtmlDocument(std::string_view utf8);
// The nodes that markup gives inside an element named contextTag (as innerHTML parses it).
std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, std::string_view contextTag);

}  // namespace ombrix::dom
