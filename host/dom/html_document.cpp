/*
 * Parses a page's bytes into a node tree once, then answers questions about the page by searching
 * that tree on each call. No answer is cached, so later changes to the tree show up in the next
 * one. Returned node pointers belong to the tree. Missing parts come back as null or empty, and
 * without a usable base element the page's own URL serves as the base.
 */
#include "host/dom/html_document.h"

#include "host/dom/html_parser.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/text_encoding.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::dom {

HtmlDocument::HtmlDocument(std::u16string url, std::string_view bytes)
    : m_url(std::move(url)), m_root(ParseHtmlDocument(WideToUtf8(inet::DecodeBody(bytes)))) {}

Node* HtmlDocument::documentElement() const { return m_root->FirstChildElement("html"); }

Node* HtmlDocument::head() const {
  Node* html = documentElement();
  return html ? html->FirstChildElement("head") : nullptr;
}

Node* HtmlDocument::body() const {
  Node* html = documentElement();
  if (html == nullptr) return nullptr;
  if (Node* body = html->FirstChildElement("body")) return body;
  return html->FirstChildElement("frameset");
}

std::string HtmlDocument::title() const {
  const std::vector<Node*> titles = m_root->ElementsByTagName("title");
  if (titles.empty()) return {};
  // Whitespace runs collapse to one space and the ends are trimmed, as the title reads.
  std::string collapsed;
  for (const char c : titles.front()->TextContent()) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    if (space) {
      // A space is added only after other text, which drops leading whitespace and shortens runs:
      // space, a, tab, newline, b ends as a, space, b.
      if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
    } else {
      collapsed += c;
    }
  }
  if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  return collapsed;
}

void HtmlDocument::SetTitle(const std::string& title) {
  std::vector<Node*> titles = m_root->ElementsByTagName("title");
  Node* element = titles.empty() ? nullptr : titles.front();
  if (element == nullptr) {
    // The new title goes into head, or into html when there is no head; with neither, the call
    // does nothing.
    Node* parent = head() ? head() : documentElement();
    if (parent == nullptr) return;
    element = parent->AppendChild(Node::Element("title"));
  }
  element->RemoveAllChildren();
  element->AppendChild(Node::Text(title));
}

std::u16string HtmlDocument::BaseUrl() const {
  for (Node* base : m_root->ElementsByTagName("base")) {
    const std::string* href = base->FindAttribute("href");
    if (href == nullptr || href->empty()) continue;
    // The first base whose href is present and resolves wins; one that fails to resolve is passed
    // over.
    if (auto resolved = inet::CombineUrl(m_url, Utf8ToWide(*href), ICU_NO_ENCODE)) return *resolved;
  }
  return m_url;
}

std::u16string HtmlDocument::LinkTarget(const Node& link) const {
  if (const std::string* target = link.FindAttribute("target"); target && !target->empty()) return Utf8ToWide(*target);
  return BaseTarget();
}

std::u16string HtmlDocument::BaseTarget() const {
  for (Node* base : m_root->ElementsByTagName("base"))
    if (const std::string* target = base->FindAttribute("target"); target && !target->empty()) return Utf8ToWide(*target);
  return {};
}

std::vector<Node*> HtmlDocument::Scripts() const { return m_root->ElementsByTagName("script"); }

std::vector<Node*> HtmlDocument::FrameElements() const {
  std::vector<Node*> frames;
  // One walk keeps frame and iframe elements mixed in tree order; two lookups by tag would group
  // them.
  m_root->ForEachInTree([&](Node& node) {
    if (node.IsElement("frame") || node.IsElement("iframe")) frames.push_back(&node);
    return true;
  });
  return frames;
}

bool IsJavaScriptElement(const Node& script) {
  const std::string type = ToLowerAscii(script.AttributeOr("type"));
  // A type, when given, decides alone and language is not looked at. Without it, language is
  // matched by prefix, so JavaScript1.2 passes, and a script with neither counts as JavaScript.
  if (!type.empty()) return type == "text/javascript" || type == "text/jscript" || type == "text/ecmascript";
  const std::string language = ToLowerAscii(script.AttributeOr("language"));
  return language.empty() || language.starts_with("javascript") || language.starts_with("jscript");
}

}  // namespace ombrix::dom
