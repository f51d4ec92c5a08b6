// Style: element.style over the element's style attribute (so that copies, serialisation and
// cssText agree), and the computed style: the layout's values where the page is laid out
// (its style sheets applied), else the declarations with what the element's kind displays as.
// Both are proxies: any property name of CSS reads as its value or "".
#include <algorithm>
#include <array>
#include <optional>

#include "host/page/binding_support.h"
#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/page/page_bindings.h"
#include "host/render/element_layout.h"

namespace ombrix::host::page {
namespace {

using dom::Node;

// kStyleKey and kComputedKey sit on a node's script object and hold its two proxies once made;
// kIsComputedKey sits on a proxy's target; the handler and the prototype sit on the global object,
// shared by all styles.
constexpr const char* kStyleKey = DUK_HIDDEN_SYMBOL("style");
constexpr const char* kComputedKey = DUK_HIDDEN_SYMBOL("computedStyle");
constexpr const char* kIsComputedKey = DUK_HIDDEN_SYMBOL("computed");
constexpr const char* kHandlerKey = DUK_HIDDEN_SYMBOL("styleHandler");
constexpr const char* kPrototypeKey = DUK_HIDDEN_SYMBOL("styleProto");

// Must stay in byte order, since IsProperty searches it by halves; a name out of place could make
// it and others unfindable. Vendor prefixes are left out because IsProperty strips them.
constexpr std::string_view kProperties[] = {
    "align-content", "align-items", "align-self", "animation", "animation-delay", "animation-duration",
    "animation-name", "background", "background-attachment", "background-clip", "background-color",
    "background-image", "background-origin", "background-position", "background-repeat", "background-size",
    "border", "border-bottom", "border-bottom-color", "border-bottom-left-radius", "border-bottom-right-radius",
    "border-bottom-style", "border-bottom-width", "border-collapse", "border-color", "border-left",
    "border-left-color", "border-left-style", "border-left-width", "border-radius", "border-right",
    "border-right-color", "border-right-style", "border-right-width", "border-spacing", "border-style",
    "border-top", "border-top-color", "border-top-left-radius", "border-top-right-radius", "border-top-style",
    "border-top-width", "border-width", "bottom", "box-shadow", "box-sizing", "clear", "clip", "color", "columns",
    "content", "cursor", "direction", "display", "filter", "flex", "flex-basis", "flex-direction", "flex-flow",
    "flex-grow", "flex-shrink", "flex-wrap", "float", "font", "font-family", "font-size", "font-style",
    "font-variant", "font-weight", "grid", "height", "justify-content", "left", "letter-spacing", "line-height",
    "list-style", "list-style-image", "list-style-position", "list-style-type", "margin", "margin-bottom",
    "margin-left", "margin-right", "margin-top", "max-height", "max-width", "min-height", "min-width", "opacity",
    "order", "outline", "outline-color", "outline-style", "outline-width", "overflow", "overflow-x", "overflow-y",
    "padding", "padding-bottom", "padding-left", "padding-right", "padding-top", "pointer-events", "position",
    "resize", "right", "table-layout", "text-align", "text-decoration", "text-indent", "text-overflow",
    "text-shadow", "text-transform", "top", "transform", "transform-origin", "transition", "transition-delay",
    "transition-duration", "transition-property", "transition-timing-function", "unicode-bidi", "user-select",
    "vertical-align", "visibility", "white-space", "width", "word-break", "word-spacing", "word-wrap",
    "z-index", "zoom",
};

struct Declaration {
  std::string name;
  std::string value;
};

std::string Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\n\r\f");
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(" \t\n\r\f") - start + 1));
}

// Numbers as browsers give them back (".5" reads "0.5").
std::string Normalized(std::string value) {
  // Covers a leading point alone: ".5em" becomes "0.5em", while "-.5em" and a later ".5" in a list
  // stay as written.
  const bool bareFraction = value.size() > 1 && value[0] == '.' && value[1] >= '0' && value[1] <= '9';
  return bareFraction ? "0" + value : value;
}

// Splits a style attribute's text into declarations, in order, passing over semicolons within
// quotes or parentheses. "color: red; background: url(a;b)" gives two, the second with the value
// "url(a;b)".
std::vector<Declaration> Parse(std::string_view text) {
  std::vector<Declaration> declarations;
  std::size_t start = 0;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // One step past the end reads as a semicolon, so the last declaration is taken without needing
    // one of its own.
    const char c = i < text.size() ? text[i] : ';';
    if (quote) {
      // Only the same quote mark ends the string, so an apostrophe within double quotes is text. A
      // string left open runs to the end, and its declaration is dropped with the rest.
      quote = c == quote ? 0 : quote;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (c != ';' || depth > 0) continue;
    const std::string_view part = text.substr(start, i - start);
    start = i + 1;
    // The first colon divides the name from the value, so later ones, as in "url(data:x)", stay in
    // the value. Parts without a colon are skipped.
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) continue;
    Declaration declaration{dom::ToLowerAscii(Trimmed(part.substr(0, colon))), Normalized(Trimmed(part.substr(colon + 1)))};
    if (declaration.name.empty() || declaration.value.empty()) continue;
    // The last of duplicates wins and takes its later place: "color: red; width: 1px; color: blue"
    // leaves width, then color with blue. Names are therefore unique in the result, which the
    // lookups by name rely on.
    std::erase_if(declarations, [&](const Declaration& d) { return d.name == declaration.name; });
    declarations.push_back(std::move(declaration));
  }
  return declarations;
}

std::string Serialize(const std::vector<Declaration>& declarations) {
  std::string text;
  for (const Declaration& declaration : declarations) {
    if (!text.empty()) text += ' ';
    text += declaration.name + ": " + declaration.value + ';';
  }
  return text;
}

// backgroundColor -> background-color, WebkitTransform -> -webkit-transform, cssFloat -> float.
std::string HyphenName(std::string_view name) {
  if (name == "cssFloat" || name == "styleFloat") return "float";
  if (name.find('-') != std::string_view::npos) return dom::ToLowerAscii(name);
  std::string hyphen;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') {
      hyphen += '-';
      hyphen += char(c - 'A' + 'a');
    } else {
      hyphen += c;
    }
  }
  // Script spells this prefix with a small first letter, so the loop adds no hyphen before it:
  // msTransform is "ms-transform" here and "-ms-transform" after.
  if (hyphen.starts_with("ms-")) hyphen = '-' + hyphen;
  return hyphen;
}

bool IsProperty(const std::string& hyphen) {
  // Drops a vendor prefix before the search: in "-webkit-transform" the second hyphen is at 7, so
  // "transform" from 8 on is looked up. With no second hyphen, npos + 1 wraps to 0 and the whole
  // name is kept.
  const std::string_view plain = hyphen.starts_with('-') ? std::string_view(hyphen).substr(hyphen.find('-', 1) + 1) : hyphen;
  return std::binary_search(std::begin(kProperties), std::end(kProperties), plain) && !hyphen.starts_with("-o-");
}

// What an element displays as when no declaration says otherwise.
std::string_view DefaultDisplay(const Node& element) {
  static constexpr std::pair<std::string_view, std::string_view> kDisplays[] = {
      {"address", "block"}, {"article", "block"}, {"aside", "block"}, {"blockquote", "block"}, {"body", "block"},
      {"button", "inline-block"}, {"dd", "block"}, {"details", "block"}, {"div", "block"}, {"dl", "block"},
      {"dt", "block"}, {"fieldset", "block"}, {"figcaption", "block"}, {"figure", "block"}, {"footer", "block"},
      {"form", "block"}, {"h1", "block"}, {"h2", "block"}, {"h3", "block"}, {"h4", "block"}, {"h5", "block"},
      {"h6", "block"}, {"head", "none"}, {"header", "block"}, {"hr", "block"}, {"html", "block"},
      {"input", "inline-block"}, {"li", "list-item"}, {"link", "none"}, {"main", "block"}, {"meta", "none"},
      {"nav", "block"}, {"ol", "block"}, {"option", "block"}, {"p", "block"}, {"pre", "block"}, {"script", "none"},
      {"section", "block"}, {"select", "inline-block"}, {"style", "none"}, {"summary", "block"}, {"table", "table"},
      {"tbody", "table-row-group"}, {"td", "table-cell"}, {"template", "none"}, {"textarea", "inline-block"},
      {"tfoot", "table-footer-group"}, {"th", "table-cell"}, {"thead", "table-header-group"}, {"title", "none"},
      {"tr", "table-row"}, {"ul", "block"},
  };
  // Comes before the tag table, so a hidden div displays as "none". A display declared in the
  // style attribute still wins, as ValueOf looks there first.
  if (element.FindAttribute("hidden")) return "none";
  for (const auto& [tag, display] : kDisplays) {
    if (element.tagName() == tag) return display;
  }
  return "inline";
}

// Parsed afresh at each call and not cached, so a change made to the attribute by other means is
// seen at once.
std::vector<Declaration> DeclarationsOf(const Node& element) { return Parse(element.AttributeOr("style")); }

// Looks in the style attribute first; the defaults count only for a computed style. The name must
// be hyphenated and in lower case, as Parse stores it.
std::string ValueOf(const Node& element, const std::string& hyphen, bool computed) {
  for (const Declaration& declaration : DeclarationsOf(element)) {
    if (declaration.name == hyphen) return declaration.value;
  }
  if (!computed) return {};
  static constexpr std::pair<std::string_view, std::string_view> kInitial[] = {
      {"visibility", "visible"}, {"position", "static"}, {"float", "none"}, {"opacity", "1"},
      {"overflow", "visible"},   {"width", "auto"},      {"height", "auto"}, {"z-index", "auto"},
      {"box-sizing", "content-box"}, {"background-color", "rgba(0, 0, 0, 0)"},
  };
  if (hyphen == "display") return std::string(DefaultDisplay(element));
  for (const auto& [name, value] : kInitial) {
    if (name == hyphen) return std::string(value);
  }
  return {};
}

// Rewrites the whole attribute from its parsed declarations, changing one. A name already there
// keeps its place, a new one goes to the end, and an empty value removes it: from "color: red;
// width: 1px;" an empty color leaves "width: 1px;".
void SetValue(Node& element, const std::string& hyphen, std::string value) {
  std::vector<Declaration> declarations = DeclarationsOf(element);
  const auto it = std::find_if(declarations.begin(), declarations.end(), [&](const Declaration& d) { return d.name == hyphen; });
  value = Normalized(Trimmed(value));
  if (value.empty()) {
    if (it != declarations.end()) declarations.erase(it);
  } else if (it != declarations.end()) {
    it->value = std::move(value);
  } else {
    declarations.push_back({hyphen, std::move(value)});
  }
  if (declarations.empty()) {
    element.RemoveAttribute("style");
  } else {
    element.SetAttribute("style", Serialize(declarations));
  }
}

bool IsInADocument(const Node& node) {
  const Node* at = &node;
  while (at->parent()) at = at->parent();
  return at->type() == dom::NodeType::Document;
}

struct StyleTarget {
  Node* element;
  bool computed;
  PageObjects* page;
};

std::optional<StyleTarget> TargetAt(duk_context* context, duk_idx_t index) {
  PageObjects* page = nullptr;
  Node* element = NodeAt(context, index, &page);
  if (element == nullptr) return std::nullopt;
  // The index may be that of a proxy: this hidden symbol then goes through GetTrap, which reads it
  // from the target, as it does all symbols.
  duk_get_prop_string(context, index, kIsComputedKey);
  const bool computed = duk_to_boolean(context, -1);
  duk_pop(context);
  return StyleTarget{element, computed, page};
}

// The declared value, or for the computed style the layout's (which applied the page's style
// sheets) where the element is laid out, else what the declarations and defaults give.
// An element out of every document has no computed style.
std::string StyleValue(const StyleTarget& target, const std::string& hyphen) {
  if (target.computed && !IsInADocument(*target.element)) return {};
  render::ElementLayout* layout = target.computed ? render::LayoutOf(target.page->document().document()) : nullptr;
  if (layout) {
    if (auto value = layout->StyleOf(*target.element, hyphen)) return *value;
  }
  return ValueOf(*target.element, hyphen, target.computed);
}

bool IsPlainKey(duk_context* context, duk_idx_t key) { return duk_is_string(context, key) && !duk_is_symbol(context, key); }

// Whether the trap's target (or its prototype) has the trap's key.
bool TargetHasKey(duk_context* context) {
  // The lookup follows the prototype chain, so the style methods and what Object.prototype holds
  // are found, as well as properties that SetTrap put on the target.
  duk_dup(context, 1);
  return duk_has_prop(context, 0);
}

// get(target, key, receiver)
duk_ret_t GetTrap(duk_context* context) {
  const auto target = TargetAt(context, 0);
  // These names come before the CSS ones: getPropertyValue must read as the method, and a script's
  // own property as what it was set to.
  if (!target || !IsPlainKey(context, 1) || TargetHasKey(context)) {
    duk_dup(context, 1);
    duk_get_prop(context, 0);
    return 1;
  }
  const std::string key = duk_get_string(context, 1);
  const Node& element = *target->element;
  if (key == "cssText") {
    PushText(context, target->computed ? std::string() : Serialize(DeclarationsOf(element)));
  } else if (key == "length") {
    duk_push_uint(context, static_cast<duk_uint_t>(DeclarationsOf(element).size()));
  } else if (!key.empty() && key[0] >= '0' && key[0] <= '9') {
    // An index reads a name, not a value: with "color: red; width: 1px", 1 gives "width". An index
    // past the last declaration gives undefined.
    const auto declarations = DeclarationsOf(element);
    const std::size_t index = std::strtoul(key.c_str(), nullptr, 10);
    if (index < declarations.size()) {
      PushText(context, declarations[index].name);
    } else {
      duk_push_undefined(context);
    }
  } else {
    const std::string hyphen = HyphenName(key);
    const std::string value = StyleValue(*target, hyphen);
    // Tells a known property without a value, which reads "", from an unknown name, which reads
    // undefined. A declared property missing from kProperties still reads as its value.
    if (value.empty() && !IsProperty(hyphen)) return duk_push_undefined(context), 1;
    PushText(context, value);
  }
  return 1;
}

duk_ret_t SetTrap(duk_context* context) {
  const auto target = TargetAt(context, 0);
  if (!target || !IsPlainKey(context, 1)) {
    duk_dup(context, 1);
    duk_dup(context, 2);
    duk_put_prop(context, 0);
    return duk_push_true(context), 1;
  }
  const std::string key = duk_get_string(context, 1);
  if (target->computed) return duk_push_true(context), 1;  // read-only, silently
  if (key == "cssText") {
    const std::string text = NullableTextAt(context, 2);
    // Parsed before it is stored, so the attribute gets the normal form, with ".5" and duplicates
    // settled; text without any full declaration removes the attribute.
    if (Parse(text).empty()) {
      target->element->RemoveAttribute("style");
    } else {
      target->element->SetAttribute("style", Serialize(Parse(text)));
    }
  } else {
    const std::string hyphen = HyphenName(key);
    // A name outside kProperties counts as CSS when the attribute already declares it, so it can
    // be changed or removed. Any other name becomes a plain property of the target, where GetTrap
    // finds it again.
    if (IsProperty(hyphen) || !ValueOf(*target->element, hyphen, false).empty()) {
      SetValue(*target->element, hyphen, NullableTextAt(context, 2));
    } else {
      duk_dup(context, 1);
      duk_dup(context, 2);
      duk_put_prop(context, 0);
    }
  }
  duk_push_true(context);
  return 1;
}

duk_ret_t HasTrap(duk_context* context) {
  const auto target = TargetAt(context, 0);
  bool has = false;
  if (target && IsPlainKey(context, 1)) {
    const std::string key = duk_get_string(context, 1);
    // Answers by the list of names, not by whether a value is set, so "backgroundColor" is in an
    // empty style.
    has = key == "cssText" || IsProperty(HyphenName(key));
  }
  has = has || TargetHasKey(context);
  duk_push_boolean(context, has);
  return 1;
}

StyleTarget ThisStyle(duk_context* context) {
  duk_push_this(context);
  const auto target = TargetAt(context, -1);
  duk_pop(context);
  if (!target) ThrowError(DUK_ERR_TYPE_ERROR, "Illegal invocation");
  return *target;
}

duk_ret_t GetPropertyValue(duk_context* context) {
  const StyleTarget target = ThisStyle(context);
  // Names here are CSS ones: lower case is applied but hyphens are not added, so "backgroundColor"
  // becomes "backgroundcolor" and does not match background-color.
  PushText(context, StyleValue(target, dom::ToLowerAscii(TextAt(context, 0))));
  return 1;
}

duk_ret_t SetProperty(duk_context* context) {
  const StyleTarget target = ThisStyle(context);
  // A call throws here, while an assignment to a computed style is dropped by SetTrap without an
  // error.
  if (target.computed) ThrowError(DUK_ERR_ERROR, "NoModificationAllowedError: These styles are computed, and therefore read-only.");
  SetValue(*target.element, dom::ToLowerAscii(TextAt(context, 0)), NullableTextAt(context, 1));
  return 0;
}

duk_ret_t RemoveProperty(duk_context* context) {
  const StyleTarget target = ThisStyle(context);
  const std::string name = dom::ToLowerAscii(TextAt(context, 0));
  const std::string old = ValueOf(*target.element, name, false);
  if (!target.computed) SetValue(*target.element, name, {});
  PushText(context, old);
  return 1;
}

duk_ret_t GetPropertyPriority(duk_context* context) {
  ThisStyle(context);
  PushText(context, "");
  return 1;
}

constexpr Method kStyleMethods[] = {
    {"getPropertyValue", Safe<GetPropertyValue>, 1},
    {"setProperty", Safe<SetProperty>, 3},
    {"removeProperty", Safe<RemoveProperty>, 1},
    {"getPropertyPriority", Safe<GetPropertyPriority>, 1},
};

// Operations without a trap here, such as delete and the listing of keys, go to the target and
// leave the style attribute alone.
constexpr Method kTraps[] = {
    {"get", Safe<GetTrap>, 3},
    {"set", Safe<SetTrap>, 4},
    {"has", Safe<HasTrap>, 2},
};

duk_ret_t GetStyle(duk_context* context) {
  const Bound self = ThisNode(context);
  if (!self.node.IsElement()) return duk_push_undefined(context), 1;
  PushStyle(context, self.page, self.node, false);
  return 1;
}

duk_ret_t GetCurrentStyle(duk_context* context) {
  const Bound self = ThisNode(context);
  PushStyle(context, self.page, self.node, true);
  return 1;
}

duk_ret_t GetComputedStyle(duk_context* context) {
  PageObjects* page = nullptr;
  Node* element = NodeAt(context, 0, &page);
  if (element == nullptr || !element->IsElement()) {
    ThrowError(DUK_ERR_TYPE_ERROR, "Failed to execute 'getComputedStyle' on 'Window': parameter 1 is not of type 'Element'.");
  }
  PushStyle(context, *page, *element, true);
  return 1;
}

constexpr Accessor kElementStyle[] = {
    {"style", Safe<GetStyle>, nullptr},
    {"currentStyle", Safe<GetCurrentStyle>, nullptr},
};

constexpr Method kWindowStyle[] = {{"getComputedStyle", Safe<GetComputedStyle>, 2}};

}  // namespace

// Judges by style attributes and the defaults by tag, without the layout or style sheets. One
// ancestor displaying as "none" is enough: a div within a hidden section is not rendered.
bool IsRendered(const Node& node) {
  const Node* at = &node;
  for (; at && at->IsElement(); at = at->parent()) {
    if (ValueOf(*at, "display", true) == "none") return false;
  }
  return at && at->type() == dom::NodeType::Document;
}

// Leaves one value on the stack, the style proxy, made at the first request and then kept on the
// node's script object, so that element.style is the same object each time. InstallStyle must have
// run before, for the prototype and the handler.
void PushStyle(duk_context* context, PageObjects& page, Node& element, bool computed) {
  page.PushNode(context, &element);
  const char* key = computed ? kComputedKey : kStyleKey;
  if (duk_get_prop_string(context, -1, key)) {
    duk_remove(context, -2);
    return;
  }
  duk_pop(context);
  duk_push_object(context);  // [node target]
  page.PushGlobal(context);
  duk_get_prop_string(context, -1, kPrototypeKey);
  // With the global and one value above it, the target is at -3, here and in the puts that follow.
  duk_set_prototype(context, -3);
  duk_push_pointer(context, &element);
  duk_put_prop_literal(context, -3, OMBRIX_NODE_KEY);
  duk_push_pointer(context, &page);
  duk_put_prop_literal(context, -3, OMBRIX_PAGE_KEY);
  duk_push_boolean(context, computed);
  duk_put_prop_string(context, -3, kIsComputedKey);
  duk_get_prop_string(context, -1, kHandlerKey);  // [node target global handler]
  duk_remove(context, -2);
  duk_push_proxy(context, 0);  // [node proxy]
  // One copy goes to the node for the next call, the other is the result once the node beneath is
  // removed.
  duk_dup_top(context);
  duk_put_prop_string(context, -3, key);
  duk_remove(context, -2);
}

void InstallStyle(duk_context* context, PageObjects& page) {
  PushPrototype(context, page, PrototypeKind::HtmlElement);
  DefineAccessors(context, -1, kElementStyle);
  duk_pop(context);
  duk_push_global_object(context);
  DefineMethods(context, -1, kWindowStyle, &page);
  duk_push_object(context);
  DefineMethods(context, -1, kStyleMethods);
  // The copy is stored on the global at -3 and the one beneath is popped after it, so KeepAlive
  // has to leave the stack as it found it.
  duk_dup_top(context);
  page.KeepAlive(context);
  duk_put_prop_string(context, -3, kPrototypeKey);
  duk_pop(context);
  duk_push_object(context);
  DefineMethods(context, -1, kTraps);
  duk_put_prop_string(context, -2, kHandlerKey);
  duk_pop(context);
}

}  // namespace ombrix::host::page
