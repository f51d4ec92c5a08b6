/*
 * Writes a Node subtree as markup in one walk over an explicit stack, so deep trees cost no call
 * stack. Each step taken from the stack either opens a node or writes an end tag that is due. The
 * entry points share this walk and differ in whether the start node itself is written and whether
 * form controls show their current state in place of their attributes.
 */
#include "host/dom/markup_serializer.h"

#include <variant>

#include "host/dom/form_control_state.h"

namespace ombrix::dom {
namespace {

// The comparison is exact, so the lower-case lists rely on lower-case tag names, which the HTML
// parser gives.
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

// Parsers do not decode character references in a script or style, so escaping there would change
// the content. The textarea and title elements are absent because references are decoded in them.
bool IsRawText(const Node& element) {
  return IsOneOf(element, {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext", "noscript"});
}

// Each character is looked at once, so an ampersand written as part of a replacement is not
// escaped again. The double quote matters only inside an attribute value, which AppendAttribute
// puts in double quotes; angle brackets are replaced only in text.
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

void AppendAttribute(std::string& out, std::string_view name, const std::string& value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value, true);
  out += '"';
}

// The attributes that stand for a control's state, as it holds it now.
void AppendShownState(std::string& out, const Node& control, const ControlState& state) {
  // A textarea has its value written as content instead, see ShowsOwnValue.
  if (state.value && control.IsElement("input")) AppendAttribute(out, "value", ControlValue(control));
  if (state.checked && IsChecked(control)) AppendAttribute(out, control.IsElement("option") ? "selected" : "checked", "");
}

// Picks the attributes to leave out because the state replaces them. A box that is checked by
// default but now unchecked loses its attribute here, and AppendShownState adds none, so it is
// drawn unchecked.
bool IsShownState(const Attribute& attribute, const ControlState& state) {
  return (state.value && attribute.name == "value") ||
         (state.checked && (attribute.name == "checked" || attribute.name == "selected"));
}

void AppendStartTag(std::string& out, const Node& element, bool shown) {
  // A null state, either because shown is false or because the element holds none, means that the
  // attributes are written just as the tree has them.
  const ControlState* state = shown ? element.controlState() : nullptr;
  out += '<';
  out += element.tagName();
  for (const Attribute& attribute : element.attributes()) {
    if (state == nullptr || !IsShownState(attribute, *state)) AppendAttribute(out, attribute.name, attribute.value);
  }
  // The state follows the other attributes: an input with value "a" and then type "text" that now
  // holds "b" gives type="text" value="b".
  if (state) AppendShownState(out, element, *state);
  out += '>';
}

// A textarea that holds a value of its own shows it in place of its text.
bool ShowsOwnValue(const Node& element, bool shown) {
  const ControlState* state = shown ? element.controlState() : nullptr;
  return state && state->value && element.IsElement("textarea");
}

// One step of the walk: a node to open, or an element whose end tag is due.
struct EndTag {
  // Not owned: the tree must stay unchanged while the walk runs.
  const Node* element;
};
using Step = std::variant<const Node*, EndTag>;

// The stack gives back the latest entry first, so children a, b, c are pushed as c, b, a and come
// out in document order.
void AppendChildrenReversed(std::vector<Step>& pending, const Node& node) {
  for (auto it = node.children().rbegin(); it != node.children().rend(); ++it) pending.emplace_back(it->get());
}

void Serialise(std::string& out, const Node& start, bool includeStart, bool shown = false) {
  std::vector<Step> pending;
  if (includeStart) {
    pending.emplace_back(&start);
  } else {
    AppendChildrenReversed(pending, start);
  }
  while (!pending.empty()) {
    // Taken by value, since pop_back destroys the entry and later pushes may move the storage.
    const Step step = pending.back();
    pending.pop_back();
    if (const auto* end = std::get_if<EndTag>(&step)) {
      out += "</" + end->element->tagName() + ">";
      continue;
    }
    const Node& node = *std::get<const Node*>(step);
    switch (node.type()) {
      case NodeType::Document:
      // These have no markup of their own, only that of their children.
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
        // The parent is asked rather than the walk, so the inner markup of a script stays
        // unescaped although the script element itself is not visited.
        if (node.parent() && node.parent()->IsElement() && IsRawText(*node.parent())) {
          out += node.text();
        } else {
          AppendEscaped(out, node.text(), false);
        }
        break;
      case NodeType::Element:
        AppendStartTag(out, node, shown);
        // Leaves the switch before an end tag or children are pushed.
        if (IsVoid(node)) break;
        // Pushed below the children, so it is written after all of them and their own end tags.
        pending.emplace_back(EndTag{&node});
        if (ShowsOwnValue(node, shown)) {
          // The children are not pushed, so the default text does not appear beside the current
          // value.
          AppendEscaped(out, ControlValue(node), false);
        } else {
          AppendChildrenReversed(pending, node);
        }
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

std::string ShownOuterHtml(const Node& node) {
  std::string out;
  Serialise(out, node, true, true);
  return out;
}

}  // namespace ombrix::dom
