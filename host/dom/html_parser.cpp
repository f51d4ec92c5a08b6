/*
 * Turns markup into a Node tree by way of Gumbo. Both entry points cap the nesting depth of the
 * markup, parse the capped copy, and then copy Gumbo's tree into Nodes from an explicit work list.
 * Gumbo's tree lasts only for the call and is freed when its smart pointer goes out of scope.
 */
#include "host/dom/html_parser.h"

#include <gumbo.h>

#include <utility>

#include "host/dom/markup_depth_cap.h"

namespace ombrix::dom {
namespace {

struct GumboOutputDeleter {
  // Freeing with the default options matches the parse, since Parse leaves the allocator and
  // deallocator at their defaults.
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using GumboTree = std::unique_ptr<GumboOutput, GumboOutputDeleter>;

std::string ElementName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  // Gumbo has no normalized name for an unknown tag, so the name is cut from the source text: a
  // start tag written as My-Tag with attributes narrows to "My-Tag" and gives "my-tag". The piece
  // is a copy, so the tree stays as it was.
  GumboStringPiece original = element.original_tag;
  gumbo_tag_from_original_text(&original);
  return ToLowerAscii(std::string_view(original.data, original.length));
}

// Converts a node without its children, which ConvertChildren appends later.
std::unique_ptr<Node> ConvertShallow(const GumboNode& source) {
  switch (source.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      auto element = std::make_unique<Node>(NodeType::Element, ElementName(source.v.element));
      const GumboVector& attributes = source.v.element.attributes;
      for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        element->SetAttribute(attribute->name, attribute->value);
      }
      return element;
    }
    case GUMBO_NODE_COMMENT:
      return std::make_unique<Node>(NodeType::Comment, source.v.text.text);
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
      return Node::Text(source.v.text.text);
    // ConvertChildren passes only children here, and a document node is the top of Gumbo's tree,
    // so this case just completes the switch.
    case GUMBO_NODE_DOCUMENT:
      break;
  }
  return std::make_unique<Node>(NodeType::Document, std::string());
}

const GumboVector* ChildrenOf(const GumboNode& node) {
  switch (node.type) {
    case GUMBO_NODE_DOCUMENT:
      return &node.v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      return &node.v.element.children;
    // Text-like nodes use another member of the union v, so reading element children from them
    // would be invalid.
    default:
      return nullptr;
  }
}

// Copies the children of source below target, iteratively so that depth costs no stack.
void ConvertChildren(const GumboNode& source, Node& target) {
  // Subtrees are visited last in, first out, but each child list is appended in one go, so
  // siblings keep their order.
  std::vector<std::pair<const GumboNode*, Node*>> pending{{&source, &target}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    const GumboVector* children = ChildrenOf(*from);
    if (children == nullptr) continue;
    for (unsigned i = 0; i < children->length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children->data[i]);
      Node* converted = to->AppendChild(ConvertShallow(*child));
      pending.emplace_back(child, converted);
    }
  }
}

// The tree points into markup, which must outlive it.
GumboTree Parse(const std::string& markup, GumboTag context) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // the errors are not reported; collecting them costs time
  options.fragment_context = context;
  return GumboTree(gumbo_parse_with_options(&options, markup.data(), markup.size()));
}

}  // namespace

std::unique_ptr<Node> ParseHtmlDocument(std::string_view utf8) {
  const std::string markup = CapMarkupDepth(utf8);
  // GUMBO_TAG_LAST is Gumbo's value for no fragment context: a whole page is parsed. The markup
  // string is declared before the tree and so is destroyed after it.
  const GumboTree tree = Parse(markup, GUMBO_TAG_LAST);
  auto document = std::make_unique<Node>(NodeType::Document, std::string());
  if (!tree) return document;
  const GumboDocument& source = tree->document->v.document;
  // Gumbo keeps the doctype in fields of the document, not among its children, so it is added
  // first to precede the html element.
  if (source.has_doctype) document->AppendChild(std::make_unique<Node>(NodeType::Doctype, source.name));
  ConvertChildren(*tree->document, *document);
  return document;
}

std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, std::string_view contextTag) {
  const std::string name = ToLowerAscii(contextTag);
  GumboTag context = gumbo_tag_enum(name.c_str());
  // A context element unknown to Gumbo, such as a custom one, parses its content as a div would.
  if (context == GUMBO_TAG_UNKNOWN) context = GUMBO_TAG_DIV;
  const std::string markup = CapMarkupDepth(utf8);
  const GumboTree tree = Parse(markup, context);
  std::vector<std::unique_ptr<Node>> nodes;
  if (!tree) return nodes;
  // A fragment parses into an html element whose children are the fragment's nodes.
  Node holder(NodeType::Element, "html");
  // Starting from the root leaves Gumbo's html wrapper out of the result. The nodes are then taken
  // from the front of holder one by one, which keeps their order and hands their ownership to the
  // caller.
  ConvertChildren(*tree->root, holder);
  while (!holder.children().empty()) nodes.push_back(holder.RemoveChild(holder.children().front().get()));
  return nodes;
}

}  // namespace ombrix::dom
