#include "host/dom/markup_serializer.h"

#include <variant>

namespace ombrix::dom {
namespace {

bool IsOneOf(const Node& element, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (element.tagName() == name) return true;
  }
  return false;
}

bool IsVoid(const Node& element) {
  return IsOneOf(element, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                           "source", "track", "wbr", "basefont", "bgsound", "frame", "keygen"});
}

bool IsRawText(const Node& element) {
  return IsOneOf(element, {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext", "noscript"});
}

void AppendEscaped(std::string& out, const std::string& text, bool attribute) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case '<':
        out += attribute ? "<" : "&lt;";
        break;
      case '>':
        out += attribute ? ">" : "&gt;";
        break;
      default:
        out += c;
    }
  }
}

void AppendStartTag(std::string& out, const Node& element) {
  out += '<';
  out += element.tagName();
  for (const Attribute& attribute : element.attributes()) {
    out += ' ';
    out += attribute.name;
    out += "=\"";
    AppendEscaped(out, attribute.value, true);
    out += '"';
  }
  out += '>';
}

// One step of the walk: a node to open, or an element whose end tag is due.
struct EndTag {
  const Node* element;
};
using Step = std::variant<const Node*, EndTag>;

void AppendChildrenReversed(std::vector<Step>& pending, const Node& node) {
  for (auto it = node.children().rbegin(); it != node.children().rend(); ++it) pending.emplace_back(it->get());
}

void Serialise(std::string& out, const Node& start, bool includeStart) {
  std::vector<Step> pending;
  if (includeStart) {
    pending.emplace_back(&start);
  } else {
    AppendChildrenReversed(pending, start);
  }
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    if (const auto* end = std::get_if<EndTag>(&step)) {
      out += "</" + end->element->tagName() + ">";
      continue;
    }
    const Node& node = *std::get<const Node*>(step);
    switch (node.type()) {
      case NodeType::Document:
      case NodeType::Fragment:
        AppendChildrenReversed(pending, node);
        break;
      case NodeType::Doctype:
        out += "<!DOCTYPE " + node.tagName() + ">";
        break;
      case NodeType::Comment:
        out += "<!--" + node.text() + "-->";
        break;
      case NodeType::Text:
        if (node.parent() && node.parent()->IsElement() && IsRawText(*node.parent())) {
          out += node.text();
        } else {
          AppendEscaped(out, node.text(), false);
        }
        break;
      case NodeType::Element:
        AppendStartTag(out, node);
        if (IsVoid(node)) break;
        pending.emplace_back(EndTag{&node});
        AppendChildrenReversed(pending, node);
        break;
    }
  }
}

}  // namespace

std::string OuterHtml(const Node& node) {
  std::string out;
  Serialise(out, node, true);
  return out;
}

std::string InnerHtml(const Node& node) {
  std::string out;
  Serialise(out, node, false);
  return out;
}

}  // namespace ombrix::dom
