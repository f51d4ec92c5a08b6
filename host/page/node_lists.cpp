// Node lists: live ones (childNodes, children, getElementsBy...) are proxies that look at the
// tree again only after it changed; static ones (querySelectorAll) are plain array-likes.
// Both have NodeList.prototype, with item, namedItem and forEach.
#include <charconv>
#include <optional>

#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"

namespace ombrix::host::page {
namespace {

using dom::Node;

// The first key sits on a proxy's target and holds the list's index in the page's lists; the
// second sits on the global object and holds the one handler object that the page's live lists
// share.
constexpr const char* kListKey = DUK_HIDDEN_SYMBOL("list");
constexpr const char* kHandlerKey = DUK_HIDDEN_SYMBOL("listHandler");

// True when each of the names stands in the class attribute as a whole word. For the name "a" and
// the value "ab a", the hit at 0 fails because "b" follows, and the hit at 3 counts: a space comes
// before it and the value ends after it.
bool HasClasses(const Node& node, const std::vector<std::string>& classes) {
  const std::string* value = node.FindAttribute("class");
  if (value == nullptr) return false;
  for (const std::string& name : classes) {
    bool found = false;
    std::size_t at = 0;
    while (!found && (at = value->find(name, at)) != std::string::npos) {
      // A position past the end counts as a space, so that the last word of the value can match.
      const auto space = [&](std::size_t i) { return i >= value->size() || std::string_view(" \t\n\r\f").find((*value)[i]) != std::string_view::npos; };
      found = (at == 0 || space(at - 1)) && space(at + name.size());
      // One step on from a rejected hit; without it find would return the same place for good.
      ++at;
    }
    if (!found) return false;
  }
  return true;
}

// Splits at whitespace; a text that is empty or blank gives no words.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" \t\n\r\f", at)) != std::string::npos) {
    const std::size_t end = text.find_first_of(" \t\n\r\f", at);
    // For the last word end is npos; substr cuts the oversized count at the end of the text, and
    // the next search starts at npos and ends the loop.
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Fills list.nodes anew from the list's root. Children takes the direct child elements, while the
// other kinds collected here look through the whole tree below the root.
void Collect(PageObjects::LiveList& list) {
  list.nodes.clear();
  const auto kind = static_cast<ListKind>(list.kind);
  if (kind == ListKind::Children) {
    for (const auto& child : list.root->children()) {
      if (child->IsElement()) list.nodes.push_back(child.get());
    }
    return;
  }
  // The key is split once here rather than at each node of the walk.
  const std::vector<std::string> classes = kind == ListKind::ClassName ? Words(list.key) : std::vector<std::string>();
  const bool all = list.key == "*";
  list.root->ForEachInTree([&](Node& node) {
    // The root is part of the walk but not of its own list.
    if (&node == list.root || !node.IsElement()) return true;
    // The test for empty classes matters: HasClasses is true for any element with a class
    // attribute when there are no names to look for. The last branch compares the name attribute
    // with the exact key.
    const bool matches = kind == ListKind::TagName   ? all || dom::EqualsIgnoringCase(node.tagName(), list.key)
                         : kind == ListKind::ClassName ? !classes.empty() && HasClasses(node, classes)
                                                       : node.AttributeOr("name") == list.key;
    if (matches) list.nodes.push_back(&node);
    return true;
  });
}

// The nodes of the list, looked at again only when a tree changed since.
const std::vector<Node*>* Current(PageObjects::LiveList& list, std::vector<Node*>& children) {
  // Child nodes are copied afresh at each call into the caller's vector, without the version or
  // list.nodes. The result then points to that vector, so the caller has to keep it as long as it
  // uses the result.
  if (static_cast<ListKind>(list.kind) == ListKind::ChildNodes) {
    children.clear();
    for (const auto& child : list.root->children()) children.push_back(child.get());
    return &children;
  }
  // The version belongs to no single node, so a change elsewhere also makes the list collect
  // again; between changes, a loop over the indexes reuses list.nodes.
  if (list.version != Node::TreeVersion()) {
    Collect(list);
    list.version = Node::TreeVersion();
  }
  return &list.nodes;
}

// Finds the list behind a proxy's target by the index and page pointer stored on it. The result is
// null when the page is gone, which the traps check before they use the list.
PageObjects::LiveList* ListOfTarget(duk_context* context, duk_idx_t target, PageObjects** page) {
  duk_get_prop_string(context, target, kListKey);
  const auto index = static_cast<std::size_t>(duk_get_uint(context, -1));
  // The index pushed above moves a negative target one place further from the top.
  duk_get_prop_literal(context, target < 0 ? target - 1 : target, OMBRIX_PAGE_KEY);
  *page = static_cast<PageObjects*>(duk_get_pointer(context, -1));
  duk_pop_2(context);
  return PageObjects::IsLive(*page) ? &(*page)->List(index) : nullptr;
}

// Reads a property key as a list index. The number 2 and the string "2" give 2; 1.5, "-1", "07",
// "2x" and the empty string give nothing and are treated as ordinary property names.
std::optional<std::size_t> IndexKey(duk_context* context, duk_idx_t key) {
  if (duk_is_number(context, key)) {
    const double number = duk_get_number(context, key);
    if (number >= 0 && number == static_cast<double>(static_cast<std::size_t>(number))) return static_cast<std::size_t>(number);
    return std::nullopt;
  }
  // The engine's symbols also pass as strings, so they are ruled out separately.
  if (!duk_is_string(context, key) || duk_is_symbol(context, key)) return std::nullopt;
  duk_size_t length = 0;
  const char* text = duk_get_lstring(context, key, &length);
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(text, text + length, index);
  if (error != std::errc() || end != text + length || length == 0 || (length > 1 && text[0] == '0')) return std::nullopt;
  return index;
}

bool IsLengthKey(duk_context* context, duk_idx_t key) {
  return duk_is_string(context, key) && !duk_is_symbol(context, key) && std::string_view(duk_get_string(context, key)) == "length";
}

// get(target, key, receiver)
duk_ret_t GetTrap(duk_context* context) {
  PageObjects* page = nullptr;
  PageObjects::LiveList* list = ListOfTarget(context, 0, &page);
  const auto index = IndexKey(context, 1);
  // Other names, such as item or forEach, are read from the target and so from its prototype. The
  // same path serves a list whose page is gone.
  if (list == nullptr || (!index && !IsLengthKey(context, 1))) {
    duk_dup(context, 1);
    duk_get_prop(context, 0);
    return 1;
  }
  std::vector<Node*> children;
  const std::vector<Node*>& nodes = *Current(*list, children);
  // Without an index the key can only be length here, as other names have returned above.
  if (!index) {
    duk_push_uint(context, static_cast<duk_uint_t>(nodes.size()));
  } else if (*index < nodes.size()) {
    page->PushNode(context, nodes[*index]);
  } else {
    duk_push_undefined(context);
  }
  return 1;
}

// has(target, key)
duk_ret_t HasTrap(duk_context* context) {
  PageObjects* page = nullptr;
  PageObjects::LiveList* list = ListOfTarget(context, 0, &page);
  const auto index = IndexKey(context, 1);
  // Keys that are no index are looked up on the target and its prototype chain.
  if (list == nullptr || !index) {
    duk_dup(context, 1);
    duk_push_boolean(context, duk_has_prop(context, 0));
    return 1;
  }
  std::vector<Node*> children;
  duk_push_boolean(context, *index < Current(*list, children)->size());
  return 1;
}

// ownKeys(target): the indexes and length, so that enumeration lists the nodes.
duk_ret_t OwnKeysTrap(duk_context* context) {
  PageObjects* page = nullptr;
  PageObjects::LiveList* list = ListOfTarget(context, 0, &page);
  duk_push_array(context);
  if (list == nullptr) return 1;
  std::vector<Node*> children;
  const std::size_t count = Current(*list, children)->size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string key = std::to_string(i);
    duk_push_lstring(context, key.data(), key.size());
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(i));
    // The engine lists only keys that the target has as enumerable properties.
    duk_push_true(context);
    // The value is a mere placeholder: while the page lives, GetTrap answers indexes from the
    // nodes and not from the target.
    duk_put_prop_index(context, 0, static_cast<duk_uarridx_t>(i));
  }
  return 1;
}

// set(target, key, value, receiver): indexes and length are read-only, the rest is kept.
duk_ret_t SetTrap(duk_context* context) {
  if (!IndexKey(context, 1) && !IsLengthKey(context, 1)) {
    duk_dup(context, 1);
    duk_dup(context, 2);
    duk_put_prop(context, 0);
  }
  // Reports success even for an ignored write, since a false answer would raise a TypeError in
  // strict code.
  duk_push_true(context);
  return 1;
}

duk_ret_t Item(duk_context* context) {
  duk_push_this(context);
  const double index = duk_to_number(context, 0);
  // Written as a negation so that NaN is caught too: item() and item("x") give null, as item(-1)
  // does.
  if (!(index >= 0)) return duk_push_null(context), 1;
  duk_get_prop_index(context, -1, static_cast<duk_uarridx_t>(index));
  if (duk_is_undefined(context, -1)) duk_push_null(context);
  return 1;
}

// Reads the list through its length and index properties alone, so it works on live and static
// lists alike. The first node whose id or name matches is left on the stack as the result.
duk_ret_t NamedItem(duk_context* context) {
  const std::string name = TextAt(context, 0);
  duk_push_this(context);
  const duk_idx_t self = duk_get_top_index(context);
  duk_get_prop_literal(context, self, "length");
  const duk_uarridx_t length = duk_to_uint32(context, -1);
  for (duk_uarridx_t i = 0; i < length; ++i) {
    duk_get_prop_index(context, self, i);
    const Node* node = NodeAt(context, -1);
    if (node && (node->AttributeOr("id") == name || node->AttributeOr("name") == name)) return 1;
    duk_pop(context);
  }
  duk_push_null(context);
  return 1;
}

duk_ret_t ForEach(duk_context* context) {
  duk_push_this(context);
  const duk_idx_t self = duk_get_top_index(context);
  duk_get_prop_literal(context, self, "length");
  // The length is taken once, before the first call. Nodes that a callback adds to a live list are
  // not visited, and when it shrinks the list, the remaining indexes give undefined.
  const duk_uarridx_t length = duk_to_uint32(context, -1);
  for (duk_uarridx_t i = 0; i < length; ++i) {
    duk_dup(context, 0);
    // The second argument of forEach becomes `this` in the callback, which receives the node, its
    // index and the list.
    duk_dup(context, 1);
    duk_get_prop_index(context, self, i);
    duk_push_uint(context, i);
    duk_dup(context, self);
    duk_call_method(context, 3);  // the callback's error is the caller's
    duk_pop(context);
  }
  return 0;
}

constexpr Method kListMethods[] = {
    {"item", Safe<Item>, 1},
    {"namedItem", Safe<NamedItem>, 1},
    {"forEach", ForEach, 2},
};

constexpr Method kTraps[] = {
    {"get", GetTrap, 3},
    {"has", HasTrap, 2},
    {"ownKeys", OwnKeysTrap, 1},
    {"set", SetTrap, 4},
};

}  // namespace

// Asking again with the same root, kind and key gives the same script object, so that
// node.childNodes === node.childNodes holds.
void PushLiveList(duk_context* context, PageObjects& page, Node* root, ListKind kind, const std::string& key) {
  bool added = false;
  const std::size_t index = page.FindOrAddList(root, static_cast<int>(kind), key, &added);
  PageObjects::LiveList& list = page.List(index);
  if (!added) {
    duk_push_heapptr(context, list.object);
    return;
  }
  duk_push_object(context);  // the target
  PushPrototype(context, page, PrototypeKind::NodeList);
  duk_set_prototype(context, -2);
  duk_push_uint(context, static_cast<duk_uint_t>(index));
  duk_put_prop_string(context, -2, kListKey);
  duk_push_pointer(context, &page);
  duk_put_prop_literal(context, -2, OMBRIX_PAGE_KEY);
  page.PushGlobal(context);
  duk_get_prop_string(context, -1, kHandlerKey);
  // Drops the global object from between them, as duk_push_proxy takes the target and the handler
  // from the top two places.
  duk_remove(context, -2);
  duk_push_proxy(context, 0);
  // The stored pointer is the proxy, not its target. It does not by itself keep the proxy from
  // being collected, and later calls push the object from it.
  list.object = duk_get_heapptr(context, -1);
  page.KeepAlive(context);
}

// Takes a snapshot: the nodes become ordinary indexed properties next to an ordinary length, with
// no proxy, so later tree changes do not alter the list.
void PushStaticList(duk_context* context, PageObjects& page, const std::vector<Node*>& nodes) {
  duk_push_object(context);
  PushPrototype(context, page, PrototypeKind::NodeList);
  duk_set_prototype(context, -2);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    page.PushNode(context, nodes[i]);
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(i));
  }
  duk_push_uint(context, static_cast<duk_uint_t>(nodes.size()));
  duk_put_prop_literal(context, -2, "length");
}

// Has to run before the first PushLiveList, which fetches the handler stored here, and after the
// global NodeList exists, as HTMLCollection becomes a second name for the same value.
void InstallNodeLists(duk_context* context, PageObjects& page) {
  PushPrototype(context, page, PrototypeKind::NodeList);
  DefineMethods(context, -1, kListMethods);
  duk_pop(context);
  duk_push_global_object(context);
  duk_push_object(context);
  DefineMethods(context, -1, kTraps);
  duk_put_prop_string(context, -2, kHandlerKey);
  duk_pop(context);
  duk_push_global_object(context);
  duk_get_prop_literal(context, -1, "NodeList");
  duk_put_prop_literal(context, -2, "HTMLCollection");
  duk_pop(context);
}

}  // namespace ombrix::host::page
