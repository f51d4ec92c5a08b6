// Node: the tree's structure, its text, and the changes that scripts make to it.
#include <array>

#include "host/dom/document_object.h"
#include "host/dom/form_control_state.h"
#include "host/dom/html_document.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::host::page {
namespace {

using dom::Node;
using dom::NodeType;

// The numbers have to agree with the type constants in kNodeConstants, with which scripts compare
// them.
int NodeTypeNumber(const Node& node) {
  switch (node.type()) {
    case NodeType::Element: return 1;
    case NodeType::Text: return 3;
    case NodeType::Comment: return 8;
    case NodeType::Document: return 9;
    case NodeType::Doctype: return 10;
    case NodeType::Fragment: return 11;
  }
  return 0;
}

// Element names are given in upper case, "div" as "DIV", changing ASCII letters only. A doctype
// keeps its name in tagName and gives it unchanged.
std::string NodeName(const Node& node) {
  switch (node.type()) {
    case NodeType::Element: {
      std::string name = node.tagName();
      for (char& c : name) c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
      return name;
    }
    case NodeType::Text: return "#text";
    case NodeType::Comment: return "#comment";
    case NodeType::Document: return "#document";
    case NodeType::Doctype: return node.tagName();
    case NodeType::Fragment: return "#document-fragment";
  }
  return {};
}

bool HoldsText(const Node& node) { return node.type() == NodeType::Text || node.type() == NodeType::Comment; }

bool CanHaveChildren(const Node& node) {
  return node.type() == NodeType::Element || node.type() == NodeType::Document || node.type() == NodeType::Fragment;
}

// Climbs to the topmost ancestor. A node without a parent is its own root, and a root of type
// Document tells that the node is inside a document.
const Node& RootOf(const Node& node) {
  const Node* root = &node;
  while (root->parent()) root = root->parent();
  return *root;
}

duk_ret_t GetNodeType(duk_context* context) {
  duk_push_int(context, NodeTypeNumber(ThisNode(context).node));
  return 1;
}

duk_ret_t GetNodeName(duk_context* context) {
  PushText(context, NodeName(ThisNode(context).node));
  return 1;
}

duk_ret_t GetNodeValue(duk_context* context) {
  const Node& node = ThisNode(context).node;
  if (!HoldsText(node)) return duk_push_null(context), 1;
  PushText(context, node.text());
  return 1;
}

// On nodes that hold no text the assignment is silently ignored.
duk_ret_t SetNodeValue(duk_context* context) {
  Node& node = ThisNode(context).node;
  if (HoldsText(node)) node.SetText(NullableTextAt(context, 0));
  return 0;
}

duk_ret_t GetParentNode(duk_context* context) {
  const Bound self = ThisNode(context);
  return ReturnNode(context, self.page, self.node.parent());
}

// Differs from parentNode where the parent is a document or a fragment: the result is then null.
duk_ret_t GetParentElement(duk_context* context) {
  const Bound self = ThisNode(context);
  Node* parent = self.node.parent();
  return ReturnNode(context, self.page, parent && parent->IsElement() ? parent : nullptr);
}

duk_ret_t GetChildNodes(duk_context* context) {
  const Bound self = ThisNode(context);
  PushLiveList(context, self.page, &self.node, ListKind::ChildNodes, {});
  return 1;
}

duk_ret_t GetFirstChild(duk_context* context) {
  const Bound self = ThisNode(context);
  const auto& children = self.node.children();
  return ReturnNode(context, self.page, children.empty() ? nullptr : children.front().get());
}

duk_ret_t GetLastChild(duk_context* context) {
  const Bound self = ThisNode(context);
  const auto& children = self.node.children();
  return ReturnNode(context, self.page, children.empty() ? nullptr : children.back().get());
}

duk_ret_t GetPreviousSibling(duk_context* context) {
  const Bound self = ThisNode(context);
  return ReturnNode(context, self.page, self.node.PreviousSibling());
}

duk_ret_t GetNextSibling(duk_context* context) {
  const Bound self = ThisNode(context);
  return ReturnNode(context, self.page, self.node.NextSibling());
}

duk_ret_t GetOwnerDocument(duk_context* context) {
  const Bound self = ThisNode(context);
  if (self.node.type() == NodeType::Document) return duk_push_null(context), 1;
  // A node in the tree of a document that a script made belongs to that one.
  Node& root = const_cast<Node&>(RootOf(self.node));
  // A node in a detached tree or a fragment has no document as its root and is given the page's
  // own document.
  return ReturnNode(context, self.page, root.type() == NodeType::Document ? &root : &self.page.document().document().root());
}

duk_ret_t GetTextContent(duk_context* context) {
  const Node& node = ThisNode(context).node;
  if (node.type() == NodeType::Document || node.type() == NodeType::Doctype) return duk_push_null(context), 1;
  PushText(context, HoldsText(node) ? node.text() : node.TextContent());
  return 1;
}

}  // namespace

// An empty text leaves the node without children rather than with an empty text node.
void ReplaceChildrenWithText(PageObjects& page, Node& node, std::string text) {
  page.document().DetachChildren(node);
  if (!text.empty()) node.AppendChild(Node::Text(std::move(text)));
}

namespace {

duk_ret_t SetTextContent(duk_context* context) {
  const Bound self = ThisNode(context);
  std::string text = NullableTextAt(context, 0);
  if (HoldsText(self.node)) {
    // An assignment to a document or a doctype changes nothing.
    self.node.SetText(std::move(text));
  } else if (CanHaveChildren(self.node) && self.node.type() != NodeType::Document) {
    ReplaceChildrenWithText(self.page, self.node, std::move(text));
  }
  return 0;
}

// Takes child out of wherever it is, for placing elsewhere.
std::unique_ptr<Node> Take(PageObjects& owner, Node& child) { return owner.document().TakeNode(&child); }

// Refuses a parent that cannot have children, a document as child, and a child that contains the
// parent, which would make a loop in the tree. All three share one message. Insert calls this
// before it moves anything.
void CheckInsertion(const Node& parent, const Node& child, const Node* before) {
  if (!CanHaveChildren(parent) || child.type() == NodeType::Document || child.Contains(&parent)) {
    ThrowError(DUK_ERR_ERROR, "HierarchyRequestError: The new child element contains the parent.");
  }
  if (before && before->parent() != &parent) {
    ThrowError(DUK_ERR_ERROR, "NotFoundError: The node before which the new node is to be inserted is not a child of this node.");
  }
}

// Places child (moving the children of a fragment) before `before` (null: at the end) and
// runs the scripts it brings into the document.
void Insert(PageObjects& page, Node& parent, const Bound& child, Node* before) {
  CheckInsertion(parent, child.node, before);
  // A node placed before itself is taken out first and could no longer mark the place, so its next
  // sibling does. With children a, b, c, insertBefore(b, b) puts b before c and the order stays as
  // it was.
  if (before == &child.node) before = child.node.NextSibling();
  std::vector<Node*> inserted;
  if (child.node.type() == NodeType::Fragment) {
    // Takes the first child until none is left and puts each before the same node, which keeps
    // their order and leaves the fragment empty.
    while (!child.node.children().empty()) {
      Node* first = child.node.children().front().get();
      inserted.push_back(parent.InsertBefore(child.node.RemoveChild(first), before));
    }
  } else {
    // The child is taken through its own page's document, which need not be that of the parent.
    inserted.push_back(parent.InsertBefore(Take(child.page, child.node), before));
  }
  // Scripts run after the whole group is in place, so the first script of a fragment already finds
  // the nodes that came after it.
  for (Node* node : inserted) NodeInserted(page, *node);
}

duk_ret_t AppendChild(duk_context* context) {
  const Bound self = ThisNode(context);
  const Bound child = NodeArgument(context, 0, "appendChild");
  Insert(self.page, self.node, child, nullptr);
  duk_dup(context, 0);
  return 1;
}

duk_ret_t InsertBefore(duk_context* context) {
  const Bound self = ThisNode(context);
  const Bound child = NodeArgument(context, 0, "insertBefore");
  // A null or undefined reference node means the end of the children, as with appendChild.
  Node* before = duk_is_null_or_undefined(context, 1) ? nullptr : &NodeArgument(context, 1, "insertBefore").node;
  Insert(self.page, self.node, child, before);
  duk_dup(context, 0);
  return 1;
}

// RemoveChild hands over ownership of the node, and the document takes it. Dropping the result
// instead would destroy a node that a script may still hold.
void Detach(PageObjects& page, Node& parent, Node& child) {
  page.document().AdoptDetached(parent.RemoveChild(&child));
}

duk_ret_t RemoveChild(duk_context* context) {
  const Bound self = ThisNode(context);
  const Bound child = NodeArgument(context, 0, "removeChild");
  if (child.node.parent() != &self.node) {
    ThrowError(DUK_ERR_ERROR, "NotFoundError: The node to be removed is not a child of this node.");
  }
  Detach(self.page, self.node, child.node);
  duk_dup(context, 0);
  return 1;
}

duk_ret_t ReplaceChild(duk_context* context) {
  const Bound self = ThisNode(context);
  const Bound replacement = NodeArgument(context, 0, "replaceChild");
  const Bound old = NodeArgument(context, 1, "replaceChild");
  if (old.node.parent() != &self.node) {
    ThrowError(DUK_ERR_ERROR, "NotFoundError: The node to be replaced is not a child of this node.");
  }
  // Replacing a node by itself leaves the tree alone.
  if (&replacement.node != &old.node) {
    Node* next = old.node.NextSibling();
    // Insert will take the replacement out of its old place, so it cannot mark the new one. With
    // children a, b, c, replaceChild(b, a) moves the mark from b to c, and the result is b, c.
    if (next == &replacement.node) next = replacement.node.NextSibling();
    Detach(self.page, self.node, old.node);
    Insert(self.page, self.node, replacement, next);
  }
  // The result is the node that was replaced, the second argument, and not the new one.
  duk_dup(context, 1);
  return 1;
}

// Copies one node without its children: its name or text, its attributes and the state of a form
// control.
std::unique_ptr<Node> CopyOf(const Node& node) {
  auto copy = node.IsElement() ? Node::Element(node.tagName())
                               : std::make_unique<Node>(node.type(), node.type() == NodeType::Doctype ? node.tagName() : node.text());
  for (const dom::Attribute& attribute : node.attributes()) copy->SetAttribute(attribute.name, attribute.value);
  dom::CopyControlState(node, *copy);
  return copy;
}

}  // namespace

// Walks with its own stack of pairs, a source node and its copy, so that a deep tree does not use
// up the call stack. Pairs are taken from the back, but a node's children are appended together
// and in order, so the copy keeps the order of the source.
std::unique_ptr<Node> CloneTree(const Node& source, bool deep) {
  auto root = CopyOf(source);
  if (!deep) return root;
  std::vector<std::pair<const Node*, Node*>> pending{{&source, root.get()}};
  while (!pending.empty()) {
    // The pair is copied out because pop_back and the additions below end the life of the entry.
    const auto [from, to] = pending.back();
    pending.pop_back();
    for (const auto& child : from->children()) pending.emplace_back(child.get(), to->AppendChild(CopyOf(*child)));
  }
  return root;
}

namespace {

duk_ret_t CloneNode(duk_context* context) {
  const Bound self = ThisNode(context);
  if (self.node.type() == NodeType::Document) ThrowError(DUK_ERR_ERROR, "NotSupportedError: documents are not cloned.");
  // The copy has no parent, so the document takes ownership of it. Without an argument the copy is
  // shallow. Scripts in the copy do not run here, as NodeInserted is not called.
  return ReturnNode(context, self.page, self.page.document().AdoptDetached(CloneTree(self.node, duk_to_boolean(context, 0))));
}

duk_ret_t Contains(duk_context* context) {
  const Node& node = ThisNode(context).node;
  const Node* other = NodeAt(context, 0);
  // Null or a value that is no node gives false rather than an error.
  duk_push_boolean(context, other != nullptr && node.Contains(other));
  return 1;
}

// The node's path from its root, as positions among siblings.
std::vector<std::size_t> PathFromRoot(const Node& node) {
  std::vector<std::size_t> path;
  for (const Node* at = &node; at->parent(); at = at->parent()) {
    const auto& siblings = at->parent()->children();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i].get() == at) path.push_back(i);
    }
  }
  // The positions were gathered from the node upwards and are turned round here. The second child
  // of the root's first child has the path 0, 1; the root itself has an empty one.
  return {path.rbegin(), path.rend()};
}

duk_ret_t CompareDocumentPosition(duk_context* context) {
  enum : int { kDisconnected = 1, kPreceding = 2, kFollowing = 4, kContains = 8, kContainedBy = 16, kSpecific = 32 };
  const Node& node = ThisNode(context).node;
  const Node& other = NodeArgument(context, 0, "compareDocumentPosition").node;
  int position = 0;
  if (&node == &other) {
    position = 0;
  } else if (&RootOf(node) != &RootOf(other)) {
    // Nodes in separate trees have no order of their own. Their addresses supply one, so that
    // swapping the two nodes gives the opposite answer.
    position = kDisconnected | kSpecific | (&node < &other ? kFollowing : kPreceding);
  } else if (other.Contains(&node)) {
    // The bits describe the other node: an ancestor gives 8 + 2 = 10, and a descendant gives 16 +
    // 4 = 20 below.
    position = kContains | kPreceding;
  } else if (node.Contains(&other)) {
    position = kContainedBy | kFollowing;
  } else {
    // Paths compare position by position, which is document order: 0, 2 comes before 1. Neither
    // path is the beginning of the other, since containment was dealt with above.
    position = PathFromRoot(other) < PathFromRoot(node) ? kPreceding : kFollowing;
  }
  duk_push_int(context, position);
  return 1;
}

duk_ret_t HasChildNodes(duk_context* context) {
  duk_push_boolean(context, !ThisNode(context).node.children().empty());
  return 1;
}

duk_ret_t GetRootNode(duk_context* context) {
  const Bound self = ThisNode(context);
  return ReturnNode(context, self.page, const_cast<Node*>(&RootOf(self.node)));
}

duk_ret_t IsSameNode(duk_context* context) {
  duk_push_boolean(context, NodeAt(context, 0) == &ThisNode(context).node);
  return 1;
}

// Joins neighbouring text nodes and removes empty ones throughout the subtree. The texts "a", ""
// and "b" in a row become a single "ab", held by the first of the three nodes.
duk_ret_t Normalize(duk_context* context) {
  Node& node = ThisNode(context).node;
  std::vector<Node*> pending{&node};
  while (!pending.empty()) {
    Node* at = pending.back();
    pending.pop_back();
    Node* previousText = nullptr;
    for (std::size_t i = 0; i < at->children().size();) {
      Node* child = at->children()[i].get();
      // An empty text with no text before it is removed without joining; one that follows a text
      // is joined to it, which adds nothing.
      if (child->type() == NodeType::Text && (child->text().empty() || previousText)) {
        if (previousText) previousText->SetText(previousText->text() + child->text());
        Detach(ThisNode(context).page, *at, *child);
        // The index stays, because the next sibling has moved into the place of the removed node.
        continue;
      }
      // An element or comment in between ends the run, so the texts on its two sides stay
      // separate.
      previousText = child->type() == NodeType::Text ? child : nullptr;
      pending.push_back(child);
      ++i;
    }
  }
  return 0;
}

duk_ret_t GetData(duk_context* context) {
  PushText(context, ThisNode(context).node.text());
  return 1;
}

duk_ret_t SetData(duk_context* context) {
  Node& node = ThisNode(context).node;
  node.SetText(NullableTextAt(context, 0));
  return 0;
}

duk_ret_t GetLength(duk_context* context) {
  PushText(context, ThisNode(context).node.text());
  // The engine measures the pushed string, so the result counts characters and not the bytes of
  // the UTF-8 text: "é" has length 1.
  duk_push_uint(context, static_cast<duk_uint_t>(duk_get_length(context, -1)));
  return 1;
}

constexpr Accessor kNodeAccessors[] = {
    {"nodeType", Safe<GetNodeType>, nullptr},
    {"nodeName", Safe<GetNodeName>, nullptr},
    {"nodeValue", Safe<GetNodeValue>, Safe<SetNodeValue>},
    {"parentNode", Safe<GetParentNode>, nullptr},
    {"parentElement", Safe<GetParentElement>, nullptr},
    {"childNodes", Safe<GetChildNodes>, nullptr},
    {"firstChild", Safe<GetFirstChild>, nullptr},
    {"lastChild", Safe<GetLastChild>, nullptr},
    {"previousSibling", Safe<GetPreviousSibling>, nullptr},
    {"nextSibling", Safe<GetNextSibling>, nullptr},
    {"ownerDocument", Safe<GetOwnerDocument>, nullptr},
    {"textContent", Safe<GetTextContent>, Safe<SetTextContent>},
};

constexpr Method kNodeMethods[] = {
    {"appendChild", Safe<AppendChild>, 1},
    {"insertBefore", Safe<InsertBefore>, 2},
    {"removeChild", Safe<RemoveChild>, 1},
    {"replaceChild", Safe<ReplaceChild>, 2},
    {"cloneNode", Safe<CloneNode>, 1},
    {"contains", Safe<Contains>, 1},
    {"compareDocumentPosition", Safe<CompareDocumentPosition>, 1},
    {"hasChildNodes", Safe<HasChildNodes>, 0},
    {"getRootNode", Safe<GetRootNode>, 1},
    {"isSameNode", Safe<IsSameNode>, 1},
    {"normalize", Safe<Normalize>, 0},
};

constexpr Accessor kCharacterDataAccessors[] = {
    {"data", Safe<GetData>, Safe<SetData>},
    {"length", Safe<GetLength>, nullptr},
};

// The type numbers repeat those of NodeTypeNumber, and the position bits those of the enum in
// CompareDocumentPosition; a change to one has to be made in the other. Types 2, 4 and 7 are
// offered to scripts though NodeTypeNumber does not return them.
constexpr Constant kNodeConstants[] = {
    {"ELEMENT_NODE", 1},
    {"ATTRIBUTE_NODE", 2},
    {"TEXT_NODE", 3},
    {"CDATA_SECTION_NODE", 4},
    {"PROCESSING_INSTRUCTION_NODE", 7},
    {"COMMENT_NODE", 8},
    {"DOCUMENT_NODE", 9},
    {"DOCUMENT_TYPE_NODE", 10},
    {"DOCUMENT_FRAGMENT_NODE", 11},
    {"DOCUMENT_POSITION_DISCONNECTED", 1},
    {"DOCUMENT_POSITION_PRECEDING", 2},
    {"DOCUMENT_POSITION_FOLLOWING", 4},
    {"DOCUMENT_POSITION_CONTAINS", 8},
    {"DOCUMENT_POSITION_CONTAINED_BY", 16},
    {"DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC", 32},
};

void RunInsertedScript(PageObjects& page, Node& script) {
  // The script is marked before anything else is looked at, so an element that is moved or
  // inserted again later does not run a second time.
  if (!page.MarkScriptStarted(&script)) return;
  const std::string* src = script.FindAttribute("src");
  // The mere presence of src decides: with it, the text inside the element is not run, even when
  // the address cannot be formed.
  if (src == nullptr) {
    if (page.hooks().runScript) page.hooks().runScript(Utf8ToWide(script.TextContent()));
    return;
  }
  const auto url = inet::CombineUrl(page.document().document().BaseUrl(), Utf8ToWide(*src), ICU_NO_ENCODE);
  if (!url || !page.hooks().loadScript) return;
  // The load may finish after the page is gone. The callback therefore holds plain pointers and
  // asks IsLive before it touches either of them.
  PageObjects* owner = &page;
  Node* element = &script;
  page.hooks().loadScript(*url, [owner, element](bool loaded) {
    if (PageObjects::IsLive(owner)) owner->FireNodeEvent(element, loaded ? "load" : "error", false);
  });
}

}  // namespace

void NodeInserted(PageObjects& page, Node& node) {
  // The scripts are gathered before the first one runs, since a running script can change the tree
  // that is being walked.
  std::vector<Node*> scripts;
  node.ForEachInTree([&](Node& at) {
    if (at.IsElement("script") && dom::IsJavaScriptElement(at)) scripts.push_back(&at);
    return true;
  });
  // Whether the node is in the document only then: the walk up costs the tree's depth.
  if (scripts.empty() || RootOf(node).type() != NodeType::Document) return;
  for (Node* script : scripts) RunInsertedScript(page, *script);
}

// The constants go on both the prototype and the constructor, so that node.TEXT_NODE and
// Node.TEXT_NODE both work. The global Node has to exist before this runs.
void InstallNodeMembers(duk_context* context, PageObjects& page) {
  AddMembers(context, page, PrototypeKind::Node, kNodeAccessors, kNodeMethods);
  PushPrototype(context, page, PrototypeKind::Node);
  DefineConstants(context, -1, kNodeConstants);
  duk_pop(context);
  duk_push_global_object(context);
  duk_get_prop_literal(context, -1, "Node");
  DefineConstants(context, -1, kNodeConstants);
  duk_pop_2(context);
  PushPrototype(context, page, PrototypeKind::CharacterData);
  DefineAccessors(context, -1, kCharacterDataAccessors);
  duk_pop(context);
}

}  // namespace ombrix::host::page
