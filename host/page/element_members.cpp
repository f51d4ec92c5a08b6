// Element and HTMLElement: attributes and the properties that reflect them, markup in and
// out, the element's own searches, and the form, select and table members.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "host/dom/css_selector.h"
#include "host/dom/document_object.h"
#include "host/dom/form_control_state.h"
#include "host/dom/html_document.h"
#include "host/dom/html_parser.h"
#include "host/dom/markup_serializer.h"
#include "host/dom/url_parts.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "host/render/element_layout.h"
#include "host/script/variant_bridge.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::host::page {
namespace {

using dom::Node;
using dom::NodeType;

// Makes a string literal usable as a template argument, by copying it into a public array that the
// compiler can compare. N counts the terminating null, so value is a proper C string: "id" gives N
// = 3.
template <std::size_t N>
struct Name {
  constexpr Name(const char (&text)[N]) { std::copy_n(text, N, value); }
  char value[N];
};

// As a C++ exception signals the wrong `this`, callers must run under Safe. Members that documents
// and fragments share use ThisNode instead, since this check would refuse them.
Bound ThisElement(duk_context* context) {
  const Bound self = ThisNode(context);
  if (!self.node.IsElement()) ThrowError(DUK_ERR_TYPE_ERROR, "Illegal invocation");
  return self;
}

// Reflected attributes: text, address (resolved against the document's base), presence.
template <Name Attribute>
duk_ret_t GetTextAttribute(duk_context* context) {
  // The template argument is the attribute's name, which may differ from the property's: className
  // reads "class" and htmlFor reads "for".
  return ReturnText(context, ThisElement(context).node.AttributeOr(Attribute.value));
}

template <Name Attribute>
duk_ret_t SetTextAttribute(duk_context* context) {
  // Null and undefined store an empty attribute; they do not remove it.
  ThisElement(context).node.SetAttribute(Attribute.value, NullableTextAt(context, 0));
  return 0;
}

// Relative to a base ending in "/a/b.html", "c.png" becomes an address ending in "/a/c.png".
// ICU_NO_ENCODE leaves unsafe characters unescaped. When the two cannot be combined, the address
// comes back as written.
std::string Resolved(PageObjects& page, const std::string& address) {
  const auto url = inet::CombineUrl(page.document().document().BaseUrl(), Utf8ToWide(address), ICU_NO_ENCODE);
  return url ? WideToUtf8(*url) : address;
}

template <Name Attribute>
duk_ret_t GetAddressAttribute(duk_context* context) {
  const Bound self = ThisElement(context);
  const std::string* value = self.node.FindAttribute(Attribute.value);
  // A missing attribute gives "" without being resolved, because resolving an empty text would
  // yield an address derived from the base. An attribute that is present but empty does go through
  // Resolved.
  return ReturnText(context, value ? Resolved(self.page, *value) : std::string());
}

// A link's address parts (protocol, host, ...), from its resolved href.
template <std::string dom::UrlParts::*Part>
duk_ret_t GetHrefPart(duk_context* context) {
  // Part is a pointer to a member of UrlParts, so one body serves all the address properties. The
  // href is resolved first, so a relative link still reports a protocol and host.
  const Bound self = ThisElement(context);
  const std::string* href = self.node.FindAttribute("href");
  return ReturnText(context, href ? dom::SplitUrl(Resolved(self.page, *href)).*Part : std::string());
}

// An attribute that is already there keeps its value: setting disabled to true on an element with
// disabled="disabled" changes nothing.
void SetPresence(Node& node, std::string_view attribute, bool present) {
  if (present) {
    if (!node.FindAttribute(attribute)) node.SetAttribute(attribute, "");
  } else {
    node.RemoveAttribute(attribute);
  }
}

// The value plays no part: disabled="false" still reads as true.
template <Name Attribute>
duk_ret_t GetPresence(duk_context* context) {
  duk_push_boolean(context, ThisElement(context).node.FindAttribute(Attribute.value) != nullptr);
  return 1;
}

template <Name Attribute>
duk_ret_t SetPresenceFromValue(duk_context* context) {
  // Follows the script's truthiness, so the text "false" turns the attribute on, while "", 0 and
  // null turn it off.
  SetPresence(ThisElement(context).node, Attribute.value, duk_to_boolean(context, 0));
  return 0;
}

duk_ret_t GetTagName(duk_context* context) {
  std::string name = ThisElement(context).node.tagName();
  // Changes just the ASCII letters, without regard to the locale; the bytes of non-ASCII
  // characters stay as they are.
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  return ReturnText(context, name);
}

duk_ret_t GetLocalName(duk_context* context) { return ReturnText(context, ThisElement(context).node.tagName()); }

duk_ret_t GetAttribute(duk_context* context) {
  const std::string* value = ThisElement(context).node.FindAttribute(TextAt(context, 0));
  // Null tells a missing attribute from an empty one, which gives "".
  if (value == nullptr) return duk_push_null(context), 1;
  return ReturnText(context, *value);
}

// Looser than the check on tag names: digits and signs may come first, so "1a" and "@x" pass,
// while "" and "a b" fail. Spaces, quotes, ">", "/" and "=" would break the attribute's markup.
void CheckAttributeName(const std::string& name) {
  const bool valid = !name.empty() && name.find_first_of(" \t\n\r\f\"'>/=") == std::string::npos;
  if (!valid) ThrowError(DUK_ERR_ERROR, "InvalidCharacterError: '" + name + "' is not a valid attribute name.");
}

duk_ret_t SetAttribute(duk_context* context) {
  Node& node = ThisElement(context).node;
  const std::string name = TextAt(context, 0);
  // The name is checked before the value is converted, so a bad name fails without running the
  // value's toString.
  CheckAttributeName(name);
  node.SetAttribute(name, TextAt(context, 1));
  return 0;
}

duk_ret_t RemoveAttribute(duk_context* context) {
  ThisElement(context).node.RemoveAttribute(TextAt(context, 0));
  return 0;
}

duk_ret_t HasAttribute(duk_context* context) {
  duk_push_boolean(context, ThisElement(context).node.FindAttribute(TextAt(context, 0)) != nullptr);
  return 1;
}

duk_ret_t HasAttributes(duk_context* context) {
  duk_push_boolean(context, !ThisElement(context).node.attributes().empty());
  return 1;
}

// A snapshot of the attributes, as objects with the members of Attr that scripts read.
duk_ret_t GetAttributes(duk_context* context) {
  const Node& node = ThisElement(context).node;
  duk_push_array(context);
  duk_uarridx_t index = 0;
  for (const dom::Attribute& attribute : node.attributes()) {
    duk_push_object(context);
    for (const char* key : {"name", "nodeName", "localName"}) {
      PushText(context, attribute.name);
      duk_put_prop_string(context, -2, key);
    }
    for (const char* key : {"value", "nodeValue", "textContent"}) {
      PushText(context, attribute.value);
      duk_put_prop_string(context, -2, key);
    }
    duk_push_true(context);
    duk_put_prop_literal(context, -2, "specified");
    duk_push_int(context, 2);
    duk_put_prop_literal(context, -2, "nodeType");
    // The object is needed twice. The copy goes into the numbered slot and is popped by that put;
    // the original stays to be stored under the attribute's name.
    duk_dup_top(context);
    duk_put_prop_index(context, -3, index++);
    PushText(context, attribute.name);
    // duk_put_prop wants the key below the value, but the name was pushed last. After the swap the
    // stack is array, name, object, and the put consumes the upper two.
    duk_swap_top(context, -2);
    duk_put_prop(context, -3);  // attributes["name"] too
  }
  return 1;
}

// Direct children in tree order, without text, comments and other non-elements. The list is a
// snapshot, so callers may change the tree while they go through it.
std::vector<Node*> ChildElements(const Node& node) {
  std::vector<Node*> elements;
  for (const auto& child : node.children()) {
    if (child->IsElement()) elements.push_back(child.get());
  }
  return elements;
}

duk_ret_t GetChildren(duk_context* context) {
  // ThisNode rather than ThisElement, because this getter and the three after it are also
  // installed on documents and fragments.
  const Bound self = ThisNode(context);
  PushLiveList(context, self.page, &self.node, ListKind::Children, {});
  return 1;
}

duk_ret_t GetChildElementCount(duk_context* context) {
  duk_push_uint(context, static_cast<duk_uint_t>(ChildElements(ThisNode(context).node).size()));
  return 1;
}

duk_ret_t GetFirstElementChild(duk_context* context) {
  const Bound self = ThisNode(context);
  const auto elements = ChildElements(self.node);
  return ReturnNode(context, self.page, elements.empty() ? nullptr : elements.front());
}

duk_ret_t GetLastElementChild(duk_context* context) {
  const Bound self = ThisNode(context);
  const auto elements = ChildElements(self.node);
  return ReturnNode(context, self.page, elements.empty() ? nullptr : elements.back());
}

// Steps over text and comments in the given direction; null when no element is left on that side.
Node* ElementSibling(const Node& node, bool next) {
  Node* at = next ? node.NextSibling() : node.PreviousSibling();
  while (at && !at->IsElement()) at = next ? at->NextSibling() : at->PreviousSibling();
  return at;
}

duk_ret_t GetPreviousElementSibling(duk_context* context) {
  const Bound self = ThisNode(context);
  return ReturnNode(context, self.page, ElementSibling(self.node, false));
}

duk_ret_t GetNextElementSibling(duk_context* context) {
  const Bound self = ThisNode(context);
  return ReturnNode(context, self.page, ElementSibling(self.node, true));
}

duk_ret_t GetInnerHtml(duk_context* context) { return ReturnText(context, dom::InnerHtml(ThisNode(context).node)); }

void ReplaceChildren(PageObjects& page, Node& node, const std::string& markup) {
  // The old children are detached through the document rather than simply dropped, since scripts
  // may still hold objects for them.
  page.document().DetachChildren(node);
  // HTML reads the same text differently by its surroundings: a table row is kept in a tbody but
  // not in a div. So the parser gets the tag the markup will stand in; documents and fragments
  // have none and use "body".
  for (auto& child : dom::ParseHtmlFragment(markup, node.IsElement() ? node.tagName() : "body")) {
    node.AppendChild(std::move(child));
  }
}

duk_ret_t SetInnerHtml(duk_context* context) {
  const Bound self = ThisNode(context);
  ReplaceChildren(self.page, self.node, NullableTextAt(context, 0));
  return 0;
}

duk_ret_t GetOuterHtml(duk_context* context) { return ReturnText(context, dom::OuterHtml(ThisElement(context).node)); }

// The nodes of markup parsed where they will stand, placed before `before` in parent.
void InsertMarkup(Node& parent, Node* before, const std::string& markup) {
  // Every parsed node goes before the same reference node, which keeps their order: a and b
  // inserted before x give a, b, x. A null reference appends them.
  for (auto& child : dom::ParseHtmlFragment(markup, parent.IsElement() ? parent.tagName() : "body")) {
    parent.InsertBefore(std::move(child), before);
  }
}

duk_ret_t SetOuterHtml(duk_context* context) {
  const Bound self = ThisElement(context);
  Node* parent = self.node.parent();
  // An element outside any parent has no place for the replacement, so the assignment does
  // nothing.
  if (parent == nullptr) return 0;
  if (parent->type() == NodeType::Document) {
    ThrowError(DUK_ERR_ERROR, "NoModificationAllowedError: This element's parent is of type '#document'.");
  }
  // The new nodes go in while the element still stands, because it marks the place; removing it
  // first would lose the position.
  InsertMarkup(*parent, &self.node, NullableTextAt(context, 0));
  // RemoveChild gives up ownership of the element, and the document takes it over so that a
  // script's reference to it stays usable.
  self.page.document().AdoptDetached(parent->RemoveChild(&self.node));
  return 0;
}

// The position word is matched without regard to case. The two outer positions parse and insert in
// the parent, the two inner ones in the element itself.
duk_ret_t InsertAdjacentHtml(duk_context* context) {
  const Bound self = ThisElement(context);
  const std::string where = dom::ToLowerAscii(TextAt(context, 0));
  const std::string markup = TextAt(context, 1);
  // Read after both arguments are converted, since a conversion can run the script's own toString,
  // which may move the element.
  Node* parent = self.node.parent();
  if (where == "beforebegin" || where == "afterend") {
    if (parent == nullptr || parent->type() == NodeType::Document) {
      ThrowError(DUK_ERR_ERROR, "NoModificationAllowedError: The element has no parent.");
    }
    // For "afterend" the reference is the next sibling of any node type. A last child has none,
    // and the null reference then appends to the parent.
    InsertMarkup(*parent, where == "beforebegin" ? &self.node : self.node.NextSibling(), markup);
  } else if (where == "afterbegin" || where == "beforeend") {
    const auto& children = self.node.children();
    // "afterbegin" on an element without children has no first child to insert before, so it falls
    // together with "beforeend" and appends.
    InsertMarkup(self.node, where == "afterbegin" && !children.empty() ? children.front().get() : nullptr,
                 markup);
  } else {
    ThrowError(DUK_ERR_SYNTAX_ERROR, "SyntaxError: The value provided ('" + where + "') is not one of 'beforeBegin', "
                                     "'afterBegin', 'beforeEnd', or 'afterEnd'.");
  }
  return 0;
}

duk_ret_t GetElementsByTagName(duk_context* context) {
  const Bound self = ThisNode(context);
  // The tag is lowercased before the search, so "DIV" and "div" ask for the same list. Class names
  // below are passed on as written.
  PushLiveList(context, self.page, &self.node, ListKind::TagName, dom::ToLowerAscii(TextAt(context, 0)));
  return 1;
}

duk_ret_t GetElementsByClassName(duk_context* context) {
  const Bound self = ThisNode(context);
  PushLiveList(context, self.page, &self.node, ListKind::ClassName, TextAt(context, 0));
  return 1;
}

// The returned reference points into the cache and lasts until the cache is cleared by a later
// call on the same thread. Callers must use it at once and not keep it.
const dom::Selector& SelectorArgument(duk_context* context, const char* member) {
  // Scripts ask for the same selectors over and over; each is parsed once per thread.
  thread_local std::unordered_map<std::string, std::optional<dom::Selector>> parsed;
  const std::string text = TextAt(context, 0);
  auto it = parsed.find(text);
  if (it == parsed.end()) {
    // Keeps pages that build endless different selectors from growing the cache without bound:
    // once it holds more than 4096 entries, the next new one empties it first.
    if (parsed.size() > 4096) parsed.clear();
    // A text that fails to parse is stored too, as an empty optional, so an invalid selector is
    // not parsed again but still throws at each use.
    it = parsed.emplace(text, dom::Selector::Parse(text)).first;
  }
  if (!it->second) {
    ThrowError(DUK_ERR_SYNTAX_ERROR,
               std::string("Failed to execute '") + member + "': '" + text + "' is not a valid selector.");
  }
  return *it->second;
}

duk_ret_t QuerySelector(duk_context* context) {
  const Bound self = ThisNode(context);
  const auto found = SelectorArgument(context, "querySelector").Select(self.node, true);
  return ReturnNode(context, self.page, found.empty() ? nullptr : found.front());
}

duk_ret_t QuerySelectorAll(duk_context* context) {
  const Bound self = ThisNode(context);
  PushStaticList(context, self.page, SelectorArgument(context, "querySelectorAll").Select(self.node));
  return 1;
}

duk_ret_t Matches(duk_context* context) {
  const Bound self = ThisElement(context);
  duk_push_boolean(context, SelectorArgument(context, "matches").Matches(self.node));
  return 1;
}

duk_ret_t Closest(duk_context* context) {
  const Bound self = ThisElement(context);
  const dom::Selector& selector = SelectorArgument(context, "closest");
  // The search starts with the element itself. The IsElement test skips a document or fragment at
  // the top, and the walk ends with null when nothing matched.
  Node* at = &self.node;
  while (at && !(at->IsElement() && selector.Matches(*at))) at = at->parent();
  return ReturnNode(context, self.page, at);
}

// Boxes are measured from the top of the page, rectangles from the top of the view. A box at 500
// with height 20 in a page scrolled by 480 gives top 20 and bottom 40. Without arguments the
// rectangle is all zeros.
duk_ret_t PushRectangle(duk_context* context, const render::ElementBox& box = {}, int scrollTop = 0) {
  const int top = box.top - scrollTop;
  const std::pair<const char*, int> values[] = {{"top", top},          {"left", box.left},   {"right", box.left + box.width},
                                                {"bottom", top + box.height}, {"width", box.width}, {"height", box.height},
                                                {"x", box.left},       {"y", top}};
  duk_push_object(context);
  for (const auto& [key, value] : values) {
    duk_push_int(context, value);
    duk_put_prop_string(context, -2, key);
  }
  return 1;
}

// The layout of the page the element is in, as the window's document view lays it out.
render::ElementLayout* LayoutOfPage(const Bound& self) { return render::LayoutOf(self.page.document().document()); }

// Empty in two cases that callers treat alike: the page has no layout, or the layout has no box
// for this element.
std::optional<render::ElementBox> BoxOfElement(const Bound& self) {
  render::ElementLayout* layout = LayoutOfPage(self);
  return layout ? layout->BoxOf(self.node) : std::nullopt;
}

// Compares identity with the root of the page's own document, so the root element of a document
// made by a script does not count.
bool IsPageRoot(const Bound& self) { return &self.node == self.page.document().document().documentElement(); }

duk_ret_t GetBoundingClientRect(duk_context* context) {
  const Bound self = ThisElement(context);
  // Fetches the layout itself instead of using BoxOfElement, because the scroll position is needed
  // along with the box.
  render::ElementLayout* layout = LayoutOfPage(self);
  const auto box = layout ? layout->BoxOf(self.node) : std::nullopt;
  return box ? PushRectangle(context, *box, layout->scrollTop()) : PushRectangle(context);
}

int OffsetWidth(const render::ElementBox& box) { return box.width; }
int OffsetHeight(const render::ElementBox& box) { return box.height; }
int OffsetLeft(const render::ElementBox& box) { return box.left; }
int OffsetTop(const render::ElementBox& box) { return box.top; }
// The box includes its borders, which the client size leaves out: width 100 with borders of 2 on
// both sides gives 96.
int ClientWidth(const render::ElementBox& box) { return box.width - box.borderLeft - box.borderRight; }
int ClientHeight(const render::ElementBox& box) { return box.height - box.borderTop - box.borderBottom; }

// A measure of the element's box; 0 without one, as for elements that are not rendered.
template <int (*Measure)(const render::ElementBox&)>
duk_ret_t GetBoxMeasure(duk_context* context) {
  const auto box = BoxOfElement(ThisElement(context));
  duk_push_int(context, box ? Measure(*box) : 0);
  return 1;
}

// The root element's client area is the view's.
template <int (*Measure)(const render::ElementBox&), int (render::ElementLayout::*View)() const>
duk_ret_t GetClientMeasure(duk_context* context) {
  const Bound self = ThisElement(context);
  render::ElementLayout* layout = LayoutOfPage(self);
  // The root's own box is that of the whole page's content, so pages that ask it for the window
  // size must get the view's measure instead.
  if (layout && IsPageRoot(self)) {
    duk_push_int(context, (layout->*View)());
    return 1;
  }
  const auto box = layout ? layout->BoxOf(self.node) : std::nullopt;
  duk_push_int(context, box ? Measure(*box) : 0);
  return 1;
}

// The page scrolls in the view: the root element and the body report its position.
duk_ret_t GetScrollTop(duk_context* context) {
  const Bound self = ThisElement(context);
  render::ElementLayout* layout = LayoutOfPage(self);
  const bool pageScroller = IsPageRoot(self) || self.node.IsElement("body");
  // Elements other than the root and the body report 0, and so do those two while the page has no
  // layout.
  duk_push_int(context, layout && pageScroller ? layout->scrollTop() : 0);
  return 1;
}

// Without a layout every box is empty; a rendered element still has one (libraries tell
// visible from hidden elements by that).
duk_ret_t GetClientRects(duk_context* context) {
  const Bound self = ThisElement(context);
  duk_push_array(context);
  if (IsRendered(self.node)) {
    // A rectangle of zeros: what counts for the caller is that the list has one entry instead of
    // none.
    PushRectangle(context);
    duk_put_prop_index(context, -2, 0);
  }
  return 1;
}

duk_ret_t GetZero(duk_context* context) {
  ThisNode(context);
  duk_push_int(context, 0);
  return 1;
}

// A setter that does nothing, in place of no setter, lets strict code assign too; there an
// assignment to a property without a setter throws a TypeError.
duk_ret_t IgnoreValue(duk_context* context) {
  ThisNode(context);
  return 0;
}

// Every element but the body names the body, which fits offsetLeft and offsetTop: they are the
// box's page position, not one relative to a nearer ancestor.
duk_ret_t GetOffsetParent(duk_context* context) {
  const Bound self = ThisElement(context);
  return ReturnNode(context, self.page, self.node.IsElement("body") ? nullptr : self.page.document().document().body());
}

// A frame's window and document: the frame's own global object (the same object every time).
duk_ret_t GetContentWindow(duk_context* context) {
  const Bound self = ThisElement(context);
  // The hook may be unset, and it may have no window for this element; both give null to the
  // script.
  IDispatch* frame = self.page.hooks().frameWindow ? self.page.hooks().frameWindow(self.node) : nullptr;
  if (frame == nullptr) return duk_push_null(context), 1;
  VARIANT value;
  VariantInit(&value);
  // The variant just carries the pointer to pushVariant. No reference is added here, so there is
  // no VariantClear either.
  value.vt = VT_DISPATCH;
  value.pdispVal = frame;
  script::pushVariant(script::stateOf(context), context, value);
  return 1;
}

duk_ret_t GetContentDocument(duk_context* context) {
  // Called as a plain function, it leaves the window or null on the stack top. Null is not an
  // object, so it stays there as the answer; otherwise the window's document is pushed above it
  // and returned.
  GetContentWindow(context);
  if (duk_is_object(context, -1)) duk_get_prop_literal(context, -1, "document");
  return 1;
}

// classList: the class attribute's words, as a list that changes the attribute.
constexpr const char* kClassListKey = DUK_HIDDEN_SYMBOL("classList");
constexpr const char* kOwnerKey = DUK_HIDDEN_SYMBOL("classListOwner");  // the element's object

// Splits at HTML white space and keeps the first of equal words, in order: " b a  b" gives b, a.
// No word in the result is empty.
std::vector<std::string> ClassWords(const Node& element) {
  std::vector<std::string> words;
  const std::string value = element.AttributeOr("class");
  for (std::size_t at = 0; (at = value.find_first_not_of(" \t\n\r\f", at)) != std::string::npos;) {
    const std::size_t end = value.find_first_of(" \t\n\r\f", at);
    // For the last word end is npos. The count npos - at is then larger than what remains, so
    // substr stops at the end, and the next search from npos finds nothing and ends the loop.
    std::string word = value.substr(at, end - at);
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
    at = end;
  }
  return words;
}

// Writes the words with single spaces between them, so any change through classList also tidies
// the spacing. An empty list leaves an empty class attribute rather than removing it.
void SetClassWords(Node& element, const std::vector<std::string>& words) {
  std::string value;
  for (const std::string& word : words) value += (value.empty() ? "" : " ") + word;
  element.SetAttribute("class", value);
}

// `this` is the list object, which has no node of its own; the hidden owner property leads to the
// element's object and from there to its node. Anything without that property is refused.
Node& ListElement(duk_context* context) {
  const duk_idx_t top = duk_get_top(context);
  duk_push_this(context);
  Node* element = nullptr;
  if (duk_is_object(context, -1) && duk_get_prop_string(context, -1, kOwnerKey)) element = NodeAt(context, -1);
  // Restores the stack before anything else. Callers that take any number of arguments count them
  // by the stack top, and a leftover value would pass for one more class name.
  duk_set_top(context, top);
  if (element == nullptr) ThrowError(DUK_ERR_TYPE_ERROR, "Illegal invocation");
  return *element;
}

// The two failures have different error types: an empty token is a syntax error, one containing
// white space an invalid character.
std::string Token(duk_context* context, duk_idx_t index, const char* member) {
  std::string token = TextAt(context, index);
  if (token.empty()) ThrowError(DUK_ERR_SYNTAX_ERROR, std::string("SyntaxError: Failed to execute '") + member + "' on 'DOMTokenList': The token provided must not be empty.");
  if (token.find_first_of(" \t\n\r\f") != std::string::npos) {
    ThrowError(DUK_ERR_ERROR, std::string("InvalidCharacterError: Failed to execute '") + member + "' on 'DOMTokenList': The token provided ('" + token + "') contains HTML space characters, which are not valid in tokens.");
  }
  return token;
}

// Works on a copy and writes the attribute once at the end, so when a later token is invalid the
// earlier ones leave no trace. On the class "a b", add("c", "b") gives "a b c", and remove("a",
// "x") gives "b".
template <bool Add>
duk_ret_t ChangeClasses(duk_context* context) {
  Node& element = ListElement(context);
  std::vector<std::string> words = ClassWords(element);
  for (duk_idx_t i = 0, count = duk_get_top(context); i < count; ++i) {
    const std::string token = Token(context, i, Add ? "add" : "remove");
    const auto it = std::find(words.begin(), words.end(), token);
    if (Add && it == words.end()) words.push_back(token);
    if (!Add && it != words.end()) words.erase(it);
  }
  SetClassWords(element, words);
  return 0;
}

duk_ret_t ContainsClass(duk_context* context) {
  const auto words = ClassWords(ListElement(context));
  // The argument is not checked as a token: "" or "a b" simply matches no word and gives false.
  duk_push_boolean(context, std::find(words.begin(), words.end(), TextAt(context, 0)) != words.end());
  return 1;
}

duk_ret_t ToggleClass(duk_context* context) {
  Node& element = ListElement(context);
  std::vector<std::string> words = ClassWords(element);
  const std::string token = Token(context, 0, "toggle");
  const auto it = std::find(words.begin(), words.end(), token);
  // present is the state wanted after the call. Without a second argument it is the opposite of
  // the current one; with one, true can only add and false can only remove.
  const bool present = duk_is_undefined(context, 1) ? it == words.end() : duk_to_boolean(context, 1);
  // Since present selects one of these two lines, the iterator is not used again after the vector
  // has changed.
  if (present && it == words.end()) words.push_back(token);
  if (!present && it != words.end()) words.erase(it);
  SetClassWords(element, words);
  duk_push_boolean(context, present);
  return 1;
}

duk_ret_t ClassItem(duk_context* context) {
  const auto words = ClassWords(ListElement(context));
  const double index = duk_to_number(context, 0);
  // Written as a negation so that NaN fails as well: item("x") gives null. A fraction is cut off,
  // so 1.7 reads the word at 1.
  if (!(index >= 0 && index < static_cast<double>(words.size()))) return duk_push_null(context), 1;
  return ReturnText(context, words[static_cast<std::size_t>(index)]);
}

duk_ret_t ClassCount(duk_context* context) {
  duk_push_uint(context, static_cast<duk_uint_t>(ClassWords(ListElement(context)).size()));
  return 1;
}

duk_ret_t ClassValue(duk_context* context) { return ReturnText(context, ListElement(context).AttributeOr("class")); }

constexpr Method kClassListMethods[] = {
    {"add", Safe<ChangeClasses<true>>, DUK_VARARGS},
    {"remove", Safe<ChangeClasses<false>>, DUK_VARARGS},
    {"contains", Safe<ContainsClass>, 1},
    {"toggle", Safe<ToggleClass>, 2},
    {"item", Safe<ClassItem>, 1},
    {"toString", Safe<ClassValue>, 0},
};

constexpr Accessor kClassListAccessors[] = {
    {"length", Safe<ClassCount>, nullptr},
    {"value", Safe<ClassValue>, nullptr},
};

// The list is made on first use and kept on the element's object, so el.classList is the same
// object each time. It holds no words, and its members read the attribute anew, so it cannot go
// stale.
duk_ret_t GetClassList(duk_context* context) {
  ThisElement(context);
  duk_push_this(context);
  if (duk_get_prop_string(context, -1, kClassListKey)) return 1;
  // A failed lookup still pushes undefined, which must go so that `this` is back on top for the
  // indexes below.
  duk_pop(context);
  duk_push_object(context);
  DefineMethods(context, -1, kClassListMethods);
  DefineAccessors(context, -1, kClassListAccessors);
  // The two objects refer to each other: the list finds its element through kOwnerKey, the element
  // its list through kClassListKey. The stack is `this`, list, and the second copy of the list is
  // there for the put to consume.
  duk_dup(context, -2);
  duk_put_prop_string(context, -2, kOwnerKey);
  duk_dup_top(context);
  duk_put_prop_string(context, -3, kClassListKey);
  return 1;
}

// Gives the whole text content; whether parts of it are hidden is not considered.
duk_ret_t GetInnerText(duk_context* context) { return ReturnText(context, ThisElement(context).node.TextContent()); }

duk_ret_t SetText(duk_context* context) {
  const Bound self = ThisElement(context);
  ReplaceChildrenWithText(self.page, self.node, NullableTextAt(context, 0));
  return 0;
}

// Starts at the parent, so a node is not its own ancestor; null when there is none with that tag.
Node* Ancestor(const Node& node, std::string_view tag) {
  Node* at = node.parent();
  while (at && !at->IsElement(tag)) at = at->parent();
  return at;
}

// The root is left out even if its own tag is asked for.
std::vector<Node*> Descendants(Node& root, std::initializer_list<std::string_view> tags) {
  std::vector<Node*> found;
  root.ForEachInTree([&](Node& node) {
    if (&node != &root && node.IsElement() && std::find(tags.begin(), tags.end(), node.tagName()) != tags.end()) {
      found.push_back(&node);
    }
    return true;
  });
  return found;
}

// Form controls: their value, checkedness and selectedness are their own once changed
// (form_control_state.h); the default members read and write the attributes.
std::string OptionValue(const Node& option) {
  // A value attribute wins even when it is empty; only an option without one is represented by its
  // text.
  const std::string* value = option.FindAttribute("value");
  return value ? *value : option.TextContent();
}

// Searches all descendants, so options inside an optgroup are counted, and an index runs across
// the groups.
std::vector<Node*> Options(Node& select) { return Descendants(select, {"option"}); }

// Without a selected option a single select shows its first, unless a script chose none.
long SelectedIndex(Node& select) {
  const auto options = Options(select);
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (dom::IsChecked(*options[i])) return static_cast<long>(i);
  }
  // SelectOption with null sets every option unchecked, which marks them as set, and so an emptied
  // select can be told from an untouched one. Three untouched options give 0; after selectedIndex
  // = -1 they give -1. A multiple select has no fallback.
  const bool noneChosen = std::any_of(options.begin(), options.end(), [](Node* option) { return dom::CheckedWasSet(*option); });
  return options.empty() || noneChosen || select.FindAttribute("multiple") ? -1 : 0;
}

// Sets every option, the unchosen ones too, so that no earlier choice survives; null chooses none.
void SelectOption(Node& select, Node* chosen) {
  for (Node* option : Options(select)) dom::SetChecked(*option, option == chosen);
}

duk_ret_t GetValue(duk_context* context) {
  Node& node = ThisElement(context).node;
  if (node.IsElement("textarea")) return ReturnText(context, TextFieldValue(node));
  if (node.IsElement("option")) return ReturnText(context, OptionValue(node));
  if (node.IsElement("select")) {
    const auto options = Options(node);
    const long index = SelectedIndex(node);
    // A select's value is that of its selected option, or "" when none is selected.
    return ReturnText(context, index < 0 ? std::string() : OptionValue(*options[static_cast<std::size_t>(index)]));
  }
  return ReturnText(context, dom::ControlValue(node));
}

duk_ret_t SetValue(duk_context* context) {
  const Bound self = ThisElement(context);
  std::string value = NullableTextAt(context, 0);
  if (self.node.IsElement("select")) {
    const auto options = Options(self.node);
    // The first option with an equal value wins. When there is none, all are unselected, and the
    // value then reads as "".
    const auto chosen = std::find_if(options.begin(), options.end(), [&](Node* option) { return OptionValue(*option) == value; });
    SelectOption(self.node, chosen == options.end() ? nullptr : *chosen);
  } else {
    SetTextFieldValue(self.page, self.node, std::move(value));
  }
  return 0;
}

duk_ret_t GetChecked(duk_context* context) {
  duk_push_boolean(context, dom::IsChecked(ThisElement(context).node));
  return 1;
}

// Checking a radio button unchecks the others of its group (same name, same form).
void UncheckGroup(PageObjects& page, Node& radio) {
  // A radio button without a name, or with an empty one, belongs to no group and leaves the others
  // alone.
  const std::string* name = radio.FindAttribute("name");
  if (name == nullptr || name->empty()) return;
  Node* form = Ancestor(radio, "form");
  Node& scope = form ? *form : page.document().document().root();
  for (Node* other : Descendants(scope, {"input"})) {
    if (other != &radio && other->AttributeOr("name") == *name && dom::EqualsIgnoringCase(other->AttributeOr("type"), "radio")) {
      dom::SetChecked(*other, false);
    }
  }
}

duk_ret_t SetChecked(duk_context* context) {
  const Bound self = ThisElement(context);
  const bool checked = duk_to_boolean(context, 0);
  dom::SetChecked(self.node, checked);
  // Runs just when checking: unchecking a radio button may leave its group with none checked.
  if (checked && dom::EqualsIgnoringCase(self.node.AttributeOr("type"), "radio")) UncheckGroup(self.page, self.node);
  return 0;
}

duk_ret_t GetSelected(duk_context* context) {
  Node& node = ThisElement(context).node;
  // Elements other than options merely reflect a selected attribute.
  if (!node.IsElement("option")) return GetPresence<"selected">(context);
  Node* select = Ancestor(node, "select");
  const long index = select ? SelectedIndex(*select) : -1;
  // An option also counts as selected when it is the one its select falls back on, so the first
  // option of an untouched single select reads true although it was not checked.
  duk_push_boolean(context, dom::IsChecked(node) || (index >= 0 && Options(*select)[static_cast<std::size_t>(index)] == &node));
  return 1;
}

duk_ret_t SetSelected(duk_context* context) {
  Node& node = ThisElement(context).node;
  const bool selected = duk_to_boolean(context, 0);
  Node* select = Ancestor(node, "select");
  // A single select holds one choice, so choosing an option has to clear the rest. In a multiple
  // select, or outside any select, the option changes alone.
  if (selected && select && !select->FindAttribute("multiple")) {
    SelectOption(*select, &node);
  } else {
    dom::SetChecked(node, selected);
    // A single select left with no option chosen falls back on its first.
    const auto options = select && !select->FindAttribute("multiple") ? Options(*select) : std::vector<Node*>();
    // The list is empty for a multiple select or an option without one, which skips this step.
    // Unselecting through an option therefore falls back on the first, while setting selectedIndex
    // to -1 leaves none.
    if (!options.empty() && std::none_of(options.begin(), options.end(), [](Node* o) { return dom::IsChecked(*o); }))
      dom::SetChecked(*options.front(), true);
  }
  return 0;
}

duk_ret_t GetSelectedIndex(duk_context* context) {
  Node& node = ThisElement(context).node;
  duk_push_int(context, node.IsElement("select") ? static_cast<duk_int_t>(SelectedIndex(node)) : -1);
  return 1;
}

duk_ret_t SetSelectedIndex(duk_context* context) {
  Node& node = ThisElement(context).node;
  const auto options = Options(node);
  const duk_int_t index = duk_to_int(context, 0);
  // An index outside the list is no error: with three options, both -1 and 3 choose none.
  SelectOption(node, index >= 0 && static_cast<std::size_t>(index) < options.size() ? options[static_cast<std::size_t>(index)] : nullptr);
  return 0;
}

duk_ret_t GetOptions(duk_context* context) {
  const Bound self = ThisElement(context);
  PushLiveList(context, self.page, &self.node, ListKind::TagName, "option");
  return 1;
}

duk_ret_t GetType(duk_context* context) {
  const Node& node = ThisElement(context).node;
  const std::string* type = node.FindAttribute("type");
  // An input whose type is missing or empty is a text field; a button without the attribute
  // submits. Both types are lowercased, so scripts can compare them directly.
  if (node.IsElement("input")) return ReturnText(context, type && !type->empty() ? dom::ToLowerAscii(*type) : "text");
  if (node.IsElement("button")) return ReturnText(context, type ? dom::ToLowerAscii(*type) : "submit");
  if (node.IsElement("select")) return ReturnText(context, node.FindAttribute("multiple") ? "select-multiple" : "select-one");
  if (node.IsElement("textarea")) return ReturnText(context, "textarea");
  return ReturnText(context, type ? *type : std::string());
}

duk_ret_t GetDefaultValue(duk_context* context) {
  const Node& node = ThisElement(context).node;
  return ReturnText(context, node.IsElement("textarea") ? node.TextContent() : node.AttributeOr("value"));
}

// A textarea's default is its text.
duk_ret_t SetDefaultValue(duk_context* context) {
  const Bound self = ThisElement(context);
  std::string value = NullableTextAt(context, 0);
  if (self.node.IsElement("textarea")) {
    ReplaceChildrenWithText(self.page, self.node, std::move(value));
  } else {
    self.node.SetAttribute("value", std::move(value));
  }
  return 0;
}

duk_ret_t GetForm(duk_context* context) {
  const Bound self = ThisElement(context);
  return ReturnNode(context, self.page, Ancestor(self.node, "form"));
}

duk_ret_t GetElements(duk_context* context) {
  const Bound self = ThisElement(context);
  // A snapshot of the form's descendants by tag, nested ones included.
  PushStaticList(context, self.page,
                 Descendants(self.node, {"button", "fieldset", "input", "object", "output", "select", "textarea"}));
  return 1;
}

duk_ret_t GetText(duk_context* context) { return ReturnText(context, ThisElement(context).node.TextContent()); }

duk_ret_t GetTabIndex(duk_context* context) {
  const Node& node = ThisElement(context).node;
  const std::string* value = node.FindAttribute("tabindex");
  static constexpr std::string_view kFocusable[] = {"a", "button", "input", "select", "textarea", "area"};
  const bool focusable = std::find(std::begin(kFocusable), std::end(kFocusable), node.tagName()) != std::end(kFocusable);
  // atoi makes a value that is not a number 0. Without the attribute, tags that take focus by
  // themselves give 0 and the others -1.
  duk_push_int(context, value ? std::atoi(value->c_str()) : (focusable ? 0 : -1));
  return 1;
}

duk_ret_t SetTabIndex(duk_context* context) {
  ThisElement(context).node.SetAttribute("tabindex", std::to_string(duk_to_int(context, 0)));
  return 0;
}

// Tables: rows of the table's own sections, cells of a row.
std::vector<Node*> Rows(Node& table) {
  // Takes the table's direct rows and those one level down in its sections, in document order.
  // Going no deeper keeps the rows of a table nested in a cell out.
  std::vector<Node*> rows;
  for (Node* section : ChildElements(table)) {
    if (section->IsElement("tr")) rows.push_back(section);
    if (section->IsElement("thead") || section->IsElement("tbody") || section->IsElement("tfoot")) {
      for (Node* row : ChildElements(*section)) {
        if (row->IsElement("tr")) rows.push_back(row);
      }
    }
  }
  return rows;
}

duk_ret_t GetRows(duk_context* context) {
  const Bound self = ThisElement(context);
  // For anything but a table, such as a tbody, the child elements are taken as its rows.
  PushStaticList(context, self.page, self.node.IsElement("table") ? Rows(self.node) : ChildElements(self.node));
  return 1;
}

duk_ret_t GetCells(duk_context* context) {
  const Bound self = ThisElement(context);
  std::vector<Node*> cells = ChildElements(self.node);
  std::erase_if(cells, [](Node* cell) { return !cell->IsElement("td") && !cell->IsElement("th"); });
  PushStaticList(context, self.page, cells);
  return 1;
}

duk_ret_t GetTBodies(duk_context* context) {
  const Bound self = ThisElement(context);
  std::vector<Node*> bodies = ChildElements(self.node);
  std::erase_if(bodies, [](Node* section) { return !section->IsElement("tbody"); });
  PushStaticList(context, self.page, bodies);
  return 1;
}

// Inserts a new element named tag among siblings (at index, -1 or the count: at the end).
duk_ret_t InsertNewChild(duk_context* context, PageObjects& page, Node& parent, const std::vector<Node*>& siblings,
                         const char* tag) {
  // A missing index means the end, like -1.
  const duk_int_t index = duk_is_undefined(context, 0) ? -1 : duk_to_int(context, 0);
  // The count itself is allowed as well: with two siblings -1, 0, 1 and 2 are valid, and 3 throws.
  if (index < -1 || index > static_cast<duk_int_t>(siblings.size())) {
    ThrowError(DUK_ERR_RANGE_ERROR, "IndexSizeError: The index provided (" + std::to_string(index) + ") is outside the allowed range.");
  }
  Node* before = index == -1 || index == static_cast<duk_int_t>(siblings.size()) ? nullptr : siblings[static_cast<std::size_t>(index)];
  // The rows of a table can lie in different sections, so a new row goes into the parent of the
  // one it precedes. The parent argument matters just for appending.
  Node* container = before ? before->parent() : &parent;
  return ReturnNode(context, page, container->InsertBefore(Node::Element(tag), before));
}

// Chooses where an appended row goes. A table without rows uses its first tbody or gets a new one;
// otherwise it is the last row's section. With one row in a thead and one in a tbody, index 0
// inserts into the thead and -1 appends to the tbody.
duk_ret_t InsertRow(duk_context* context) {
  const Bound self = ThisElement(context);
  const std::vector<Node*> rows = self.node.IsElement("table") ? Rows(self.node) : ChildElements(self.node);
  Node* parent = &self.node;
  if (self.node.IsElement("table") && rows.empty()) {
    const auto bodies = ChildElements(self.node);
    const auto body = std::find_if(bodies.begin(), bodies.end(), [](Node* s) { return s->IsElement("tbody"); });
    parent = body != bodies.end() ? *body : self.node.AppendChild(Node::Element("tbody"));
  } else if (!rows.empty()) {
    parent = rows.back()->parent();
  }
  return InsertNewChild(context, self.page, *parent, rows, "tr");
}

duk_ret_t InsertCell(duk_context* context) {
  const Bound self = ThisElement(context);
  // The index counts td and th alike, so other children of the row do not shift it.
  std::vector<Node*> cells = ChildElements(self.node);
  std::erase_if(cells, [](Node* cell) { return !cell->IsElement("td") && !cell->IsElement("th"); });
  return InsertNewChild(context, self.page, self.node, cells, "td");
}

duk_ret_t DeleteRow(duk_context* context) {
  const Bound self = ThisElement(context);
  const std::vector<Node*> rows = Rows(self.node);
  duk_int_t index = duk_to_int(context, 0);
  // -1 stands for the last row: with three rows it becomes 2.
  if (index == -1) index = static_cast<duk_int_t>(rows.size()) - 1;
  if (index < 0 || index >= static_cast<duk_int_t>(rows.size())) {
    // In a table without rows -1 has nothing to delete and passes quietly, while any other index
    // is an error.
    if (rows.empty() && duk_to_int(context, 0) == -1) return 0;
    ThrowError(DUK_ERR_RANGE_ERROR, "IndexSizeError: The index provided is outside the allowed range.");
  }
  Node* row = rows[static_cast<std::size_t>(index)];
  // As the row leaves the tree, the document takes it over, so a script that still refers to it
  // keeps a usable node.
  self.page.document().AdoptDetached(row->parent()->RemoveChild(row));
  return 0;
}

// click(): a checkbox or radio button changes first, and changes back when a listener cancels;
// then, uncancelled, the element's default action.
duk_ret_t Click(duk_context* context) {
  const Bound self = ThisElement(context);
  // DispatchClick takes the event from the stack top, so nothing may be pushed between the two
  // calls.
  PushEvent(context, self.page, "click", true, true);
  if (DispatchClick(context, self.page, self.node)) ActivateElement(self.page, self.node, ActionBy::Script);
  return 0;
}

template <Name Type>
duk_ret_t FocusEvent(duk_context* context) {
  const Bound self = ThisElement(context);
  // Set before the event goes out, so listeners already see the new document.activeElement. After
  // a blur there is none, and the document reports its body.
  self.page.SetActiveElement(std::string_view(Type.value) == "focus" ? &self.node : nullptr);
  duk_push_this(context);
  // An index counted from the bottom stays right once the event is pushed above the target, which
  // a negative one would not.
  const duk_idx_t target = duk_get_top_index(context);
  PushEvent(context, self.page, Type.value, false, false);
  DispatchEvent(context, self.page, target);
  return 0;
}

// The order matters: InstallElementMembers takes the four entries from position 5, children to
// lastElementChild, for documents and fragments. An entry added before them shifts that range.
constexpr Accessor kElementAccessors[] = {
    {"tagName", Safe<GetTagName>, nullptr},
    {"localName", Safe<GetLocalName>, nullptr},
    {"id", Safe<GetTextAttribute<"id">>, Safe<SetTextAttribute<"id">>},
    {"className", Safe<GetTextAttribute<"class">>, Safe<SetTextAttribute<"class">>},
    {"attributes", Safe<GetAttributes>, nullptr},
    {"children", Safe<GetChildren>, nullptr},
    {"childElementCount", Safe<GetChildElementCount>, nullptr},
    {"firstElementChild", Safe<GetFirstElementChild>, nullptr},
    {"lastElementChild", Safe<GetLastElementChild>, nullptr},
    {"previousElementSibling", Safe<GetPreviousElementSibling>, nullptr},
    {"nextElementSibling", Safe<GetNextElementSibling>, nullptr},
    {"innerHTML", Safe<GetInnerHtml>, Safe<SetInnerHtml>},
    {"outerHTML", Safe<GetOuterHtml>, Safe<SetOuterHtml>},
    {"clientWidth", Safe<GetClientMeasure<ClientWidth, &render::ElementLayout::viewWidth>>, nullptr},
    {"clientHeight", Safe<GetClientMeasure<ClientHeight, &render::ElementLayout::viewHeight>>, nullptr},
    {"clientTop", Safe<GetZero>, nullptr},
    {"clientLeft", Safe<GetZero>, nullptr},
    {"scrollWidth", Safe<GetZero>, nullptr},
    {"scrollHeight", Safe<GetZero>, nullptr},
    {"scrollTop", Safe<GetScrollTop>, Safe<IgnoreValue>},
    {"scrollLeft", Safe<GetZero>, Safe<IgnoreValue>},
    {"classList", Safe<GetClassList>, nullptr},
};

// Positions 5 to 8, the four searches, are picked by number for documents and fragments, so new
// entries belong after them.
constexpr Method kElementMethods[] = {
    {"getAttribute", Safe<GetAttribute>, 1},
    {"setAttribute", Safe<SetAttribute>, 2},
    {"removeAttribute", Safe<RemoveAttribute>, 1},
    {"hasAttribute", Safe<HasAttribute>, 1},
    {"hasAttributes", Safe<HasAttributes>, 0},
    {"getElementsByTagName", Safe<GetElementsByTagName>, 1},
    {"getElementsByClassName", Safe<GetElementsByClassName>, 1},
    {"querySelector", Safe<QuerySelector>, 1},
    {"querySelectorAll", Safe<QuerySelectorAll>, 1},
    {"matches", Safe<Matches>, 1},
    {"webkitMatchesSelector", Safe<Matches>, 1},
    {"closest", Safe<Closest>, 1},
    {"insertAdjacentHTML", Safe<InsertAdjacentHtml>, 2},
    {"getBoundingClientRect", Safe<GetBoundingClientRect>, 0},
    {"getClientRects", Safe<GetClientRects>, 0},
};

// One table for all HTML elements, whatever their tag. A property that does not apply mostly reads
// as an empty value. defaultChecked and defaultSelected reflect the attributes, while checked and
// selected work on the control's current state.
constexpr Accessor kHtmlElementAccessors[] = {
    {"title", Safe<GetTextAttribute<"title">>, Safe<SetTextAttribute<"title">>},
    {"lang", Safe<GetTextAttribute<"lang">>, Safe<SetTextAttribute<"lang">>},
    {"dir", Safe<GetTextAttribute<"dir">>, Safe<SetTextAttribute<"dir">>},
    {"name", Safe<GetTextAttribute<"name">>, Safe<SetTextAttribute<"name">>},
    {"rel", Safe<GetTextAttribute<"rel">>, Safe<SetTextAttribute<"rel">>},
    {"alt", Safe<GetTextAttribute<"alt">>, Safe<SetTextAttribute<"alt">>},
    {"target", Safe<GetTextAttribute<"target">>, Safe<SetTextAttribute<"target">>},
    {"method", Safe<GetTextAttribute<"method">>, Safe<SetTextAttribute<"method">>},
    {"htmlFor", Safe<GetTextAttribute<"for">>, Safe<SetTextAttribute<"for">>},
    {"placeholder", Safe<GetTextAttribute<"placeholder">>, Safe<SetTextAttribute<"placeholder">>},
    {"href", Safe<GetAddressAttribute<"href">>, Safe<SetTextAttribute<"href">>},
    {"src", Safe<GetAddressAttribute<"src">>, Safe<SetTextAttribute<"src">>},
    {"action", Safe<GetAddressAttribute<"action">>, Safe<SetTextAttribute<"action">>},
    {"protocol", Safe<GetHrefPart<&dom::UrlParts::protocol>>, nullptr},
    {"host", Safe<GetHrefPart<&dom::UrlParts::host>>, nullptr},
    {"hostname", Safe<GetHrefPart<&dom::UrlParts::hostname>>, nullptr},
    {"port", Safe<GetHrefPart<&dom::UrlParts::port>>, nullptr},
    {"pathname", Safe<GetHrefPart<&dom::UrlParts::pathname>>, nullptr},
    {"search", Safe<GetHrefPart<&dom::UrlParts::search>>, nullptr},
    {"hash", Safe<GetHrefPart<&dom::UrlParts::hash>>, nullptr},
    {"origin", Safe<GetHrefPart<&dom::UrlParts::origin>>, nullptr},
    {"disabled", Safe<GetPresence<"disabled">>, Safe<SetPresenceFromValue<"disabled">>},
    {"readOnly", Safe<GetPresence<"readonly">>, Safe<SetPresenceFromValue<"readonly">>},
    {"multiple", Safe<GetPresence<"multiple">>, Safe<SetPresenceFromValue<"multiple">>},
    {"hidden", Safe<GetPresence<"hidden">>, Safe<SetPresenceFromValue<"hidden">>},
    {"defer", Safe<GetPresence<"defer">>, Safe<SetPresenceFromValue<"defer">>},
    {"async", Safe<GetPresence<"async">>, Safe<SetPresenceFromValue<"async">>},
    {"defaultChecked", Safe<GetPresence<"checked">>, Safe<SetPresenceFromValue<"checked">>},
    {"defaultSelected", Safe<GetPresence<"selected">>, Safe<SetPresenceFromValue<"selected">>},
    {"checked", Safe<GetChecked>, Safe<SetChecked>},
    {"selected", Safe<GetSelected>, Safe<SetSelected>},
    {"value", Safe<GetValue>, Safe<SetValue>},
    {"defaultValue", Safe<GetDefaultValue>, Safe<SetDefaultValue>},
    {"type", Safe<GetType>, Safe<SetTextAttribute<"type">>},
    {"selectedIndex", Safe<GetSelectedIndex>, Safe<SetSelectedIndex>},
    {"options", Safe<GetOptions>, nullptr},
    {"form", Safe<GetForm>, nullptr},
    {"elements", Safe<GetElements>, nullptr},
    {"text", Safe<GetText>, Safe<SetText>},
    {"innerText", Safe<GetInnerText>, Safe<SetText>},
    {"tabIndex", Safe<GetTabIndex>, Safe<SetTabIndex>},
    {"rows", Safe<GetRows>, nullptr},
    {"cells", Safe<GetCells>, nullptr},
    {"tBodies", Safe<GetTBodies>, nullptr},
    {"offsetWidth", Safe<GetBoxMeasure<OffsetWidth>>, nullptr},
    {"offsetHeight", Safe<GetBoxMeasure<OffsetHeight>>, nullptr},
    {"offsetTop", Safe<GetBoxMeasure<OffsetTop>>, nullptr},
    {"offsetLeft", Safe<GetBoxMeasure<OffsetLeft>>, nullptr},
    {"offsetParent", Safe<GetOffsetParent>, nullptr},
    {"contentWindow", Safe<GetContentWindow>, nullptr},
    {"contentDocument", Safe<GetContentDocument>, nullptr},
};

constexpr Method kHtmlElementMethods[] = {
    {"click", Safe<Click>, 0},
    {"focus", Safe<FocusEvent<"focus">>, 0},
    {"blur", Safe<FocusEvent<"blur">>, 0},
    {"insertRow", Safe<InsertRow>, 1},
    {"deleteRow", Safe<DeleteRow>, 1},
    {"insertCell", Safe<InsertCell>, 1},
};

}  // namespace

std::string TextFieldValue(const Node& field) { return dom::ControlValue(field); }

void SetTextFieldValue(PageObjects&, Node& field, std::string value) { dom::SetControlValue(field, std::move(value)); }

// Expects the event on the stack top and leaves it there. Returns whether the click went on
// uncancelled, which tells the caller to run the default action.
bool DispatchClick(duk_context* context, PageObjects& page, Node& element) {
  const duk_idx_t event = duk_get_top_index(context);
  const std::string type = dom::ToLowerAscii(element.AttributeOr("type"));
  const bool toggles = element.IsElement("input") && (type == "checkbox" || type == "radio");
  // Remembered before the change, both to undo it and to tell afterwards whether anything changed.
  const bool wasChecked = dom::IsChecked(element);
  if (toggles) {
    // A click turns a checkbox over but can only check a radio button. It happens before the
    // dispatch, so that listeners read the new state.
    dom::SetChecked(element, type == "radio" || !wasChecked);
    if (type == "radio") UncheckGroup(page, element);
  }
  page.PushNode(context, &element);
  duk_dup(context, event);
  const bool proceeded = DispatchEvent(context, page, -2);
  duk_pop_2(context);
  if (toggles && !proceeded) dom::SetChecked(element, wasChecked);
  // Compares with the state as it is now, after the listeners ran. Clicking a radio button that
  // was already checked changes nothing, so no change event follows.
  if (toggles && proceeded && wasChecked != dom::IsChecked(element)) {
    page.PushNode(context, &element);
    PushEvent(context, page, "change", true, false);
    duk_push_true(context);  // the browser's own, as the toggle is
    duk_put_prop_literal(context, -2, "isTrusted");
    DispatchEvent(context, page, -2);
    duk_pop_2(context);
  }
  return proceeded;
}

void InstallElementMembers(duk_context* context, PageObjects& page) {
  AddMembers(context, page, PrototypeKind::Element, kElementAccessors, kElementMethods);
  AddMembers(context, page, PrototypeKind::HtmlElement, kHtmlElementAccessors, kHtmlElementMethods);
  // Documents and fragments search their nodes as elements do.
  const auto searches = std::span(kElementMethods).subspan(5, 4);
  // The ranges pick four methods and four accessors by position. Their bodies use ThisNode, so
  // they accept a document or a fragment as `this`; members built on ThisElement would refuse one.
  for (const PrototypeKind kind : {PrototypeKind::Document, PrototypeKind::Fragment}) {
    PushPrototype(context, page, kind);
    DefineMethods(context, -1, searches);
    DefineAccessors(context, -1, std::span(kElementAccessors).subspan(5, 4));
    duk_pop(context);
  }
}

}  // namespace ombrix::host::page
