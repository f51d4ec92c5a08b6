/*
 * Keeps a tree in which each node owns its children and points back to its parent without owning
 * it. Changes to children, attributes, texts and control state raise one counter per thread, from
 * which a reader learns that something it derived from a tree may be out of date. Searches and
 * text collection run on ForEachInTree, which keeps its own path where recursion would use the
 * stack. Node pointers handed out own nothing and end with the node.
 */
#include "host/dom/dom_node.h"

#include <algorithm>

#include "host/dom/form_control_state.h"
#include "host/dom/node_limit.h"

namespace ombrix::dom {
namespace {

// One count serves every tree of a thread, so a change in one document also makes readers of
// another look again. Values from different threads cannot be compared.
thread_local std::uint64_t treeVersion = 0;

void TreeChanged() { ++treeVersion; }

}  // namespace

std::uint64_t Node::TreeVersion() { return treeVersion; }

// Counts as a change even if the new text equals the old.
void Node::SetText(std::string text) {
  m_text = std::move(text);
  TreeChanged();
}

// Folds only A to Z, so "DIV" equals "div", while the bytes of other UTF-8 letters must match
// exactly. The size test comes first because std::equal reads b for as long as a lasts.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower;
}

// The string is a name for elements and doctypes and text for the other types. It is stored as
// given; Element lowers a tag name before it comes here.
Node::Node(NodeType type, std::string nameOrText) : m_type(type) {
  CountNodeMade();
  if (type == NodeType::Element || type == NodeType::Doctype) {
    m_name = std::move(nameOrText);
  } else {
    m_text = std::move(nameOrText);
  }
}

Node::~Node() {
  CountNodeFreed();
  // Frees a deep subtree without one stack frame per level.
  std::vector<std::unique_ptr<Node>> pending = std::move(m_children);
  while (!pending.empty()) {
    // Each node gives its children to pending before it dies, so its own destructor finds none and
    // goes no deeper. For a chain A, B, C below this node, each round frees one node and queues
    // the next.
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->m_children) pending.push_back(std::move(child));
    // The loop above left null pointers in the vector. Without the clear, the node's destructor
    // would take them over as children and read through them.
    node->m_children.clear();
  }
}

std::unique_ptr<Node> Node::Element(std::string tagName) {
  return std::make_unique<Node>(NodeType::Element, ToLowerAscii(tagName));
}

std::unique_ptr<Node> Node::Text(std::string text) { return std::make_unique<Node>(NodeType::Text, std::move(text)); }

bool Node::IsElement(std::string_view tagName) const {
  return m_type == NodeType::Element && EqualsIgnoringCase(m_name, tagName);
}

// The pointer leads into m_attributes and holds only until an attribute is added or removed.
const std::string* Node::FindAttribute(std::string_view name) const {
  for (const Attribute& attribute : m_attributes) {
    if (EqualsIgnoringCase(attribute.name, name)) return &attribute.value;
  }
  return nullptr;
}

// An attribute that is present but empty answers the empty string, not the fallback.
std::string Node::AttributeOr(std::string_view name, std::string_view fallback) const {
  const std::string* value = FindAttribute(name);
  return value ? *value : std::string(fallback);
}

// An existing attribute keeps its place and its stored name; a new one goes to the end, in lower
// case.
void Node::SetAttribute(std::string_view name, std::string value) {
  TreeChanged();
  for (Attribute& attribute : m_attributes) {
    if (EqualsIgnoringCase(attribute.name, name)) {
      attribute.value = std::move(value);
      return;
    }
  }
  m_attributes.push_back({ToLowerAscii(name), std::move(value)});
}

void Node::RemoveAttribute(std::string_view name) {
  TreeChanged();
  std::erase_if(m_attributes, [&](const Attribute& attribute) { return EqualsIgnoringCase(attribute.name, name); });
}

// The version rises before the caller writes, so ask again for each change: a write through a kept
// reference would go unnoticed.
ControlState& Node::ControlStateToChange() {
  TreeChanged();
  if (!m_controlState) m_controlState = std::make_unique<ControlState>();
  return *m_controlState;
}

void Node::ForgetControlState() {
  TreeChanged();
  m_controlState.reset();
}

Node* Node::AppendChild(std::unique_ptr<Node> child) { return InsertBefore(std::move(child), nullptr); }

// child must not be null. Its former owner has already let it go, since the unique_ptr is passed
// in.
Node* Node::InsertBefore(std::unique_ptr<Node> child, const Node* before) {
  TreeChanged();
  child->m_parent = this;
  Node* inserted = child.get();
  if (before == nullptr) {
    m_children.push_back(std::move(child));
    return inserted;
  }
  const auto position = std::find_if(m_children.begin(), m_children.end(),
                                     [&](const std::unique_ptr<Node>& c) { return c.get() == before; });
  // If before is not a child here, position is the end and the node is appended. With A, B and
  // before at B, X gives A, X, B.
  m_children.insert(position, std::move(child));
  return inserted;
}

// The caller owns the result; ignoring it frees the whole subtree. A failed search does not raise
// the version.
std::unique_ptr<Node> Node::RemoveChild(const Node* child) {
  const auto it = std::find_if(m_children.begin(), m_children.end(),
                               [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it == m_children.end()) return nullptr;
  TreeChanged();
  std::unique_ptr<Node> removed = std::move(*it);
  m_children.erase(it);
  // Contains and TakeNode follow the parent link, so a removed node must not keep its old one.
  removed->m_parent = nullptr;
  return removed;
}

// The children and what lies below them are freed on return. Nodes that element objects stand for
// must be moved away first, as DocumentObject::DetachChildren does.
void Node::RemoveAllChildren() {
  TreeChanged();
  std::vector<std::unique_ptr<Node>> removed = std::move(m_children);
  m_children.clear();
  for (auto& child : removed) child->m_parent = nullptr;
}

bool Node::Contains(const Node* other) const {
  // A leaf holds only itself: placing a new node below a deep one must not walk up the tree.
  if (m_children.empty()) return other == this;
  // Climbing from other costs its depth, not the size of this subtree. A null other answers false.
  for (const Node* node = other; node != nullptr; node = node->m_parent) {
    if (node == this) return true;
  }
  return false;
}

Node* Node::PreviousSibling() const {
  if (m_parent == nullptr) return nullptr;
  const auto& siblings = m_parent->m_children;
  const auto it = std::find_if(siblings.begin(), siblings.end(), [&](const std::unique_ptr<Node>& c) { return c.get() == this; });
  return it == siblings.begin() || it == siblings.end() ? nullptr : std::prev(it)->get();
}

Node* Node::NextSibling() const {
  if (m_parent == nullptr) return nullptr;
  const auto& siblings = m_parent->m_children;
  // From the back, so that walking the children of an element that grows at its end stays cheap.
  const auto it = std::find_if(siblings.rbegin(), siblings.rend(), [&](const std::unique_ptr<Node>& c) { return c.get() == this; });
  // In a reversed walk std::prev steps towards the end: among A, B, C, from B it gives C. C itself
  // is at rbegin and has no next sibling.
  return it == siblings.rbegin() || it == siblings.rend() ? nullptr : std::prev(it)->get();
}

// visit must not add, remove or free nodes on the way, because the path keeps node pointers and
// child positions.
void Node::ForEachInTree(const std::function<bool(Node&)>& visit) {
  // The path from this node down, with the position of the next child to visit at each level,
  // so that an early stop costs only what was visited (wide trees push no siblings ahead).
  if (!visit(*this)) return;
  std::vector<std::pair<Node*, std::size_t>> path{{this, 0}};
  while (!path.empty()) {
    auto& [node, next] = path.back();
    if (next == node->m_children.size()) {
      path.pop_back();
      continue;
    }
    // The position moves on before the child is entered, so coming back continues with its next
    // sibling. For R with children A and C, and B below A, the order is R, A, B, C.
    Node* child = node->m_children[next++].get();
    if (!visit(*child)) return;
    // emplace_back may move the path's storage, which ends the references node and next; neither
    // is used after it.
    if (!child->m_children.empty()) path.emplace_back(child, 0);
  }
}

std::string Node::TextContent() const {
  std::string text;
  const_cast<Node*>(this)->ForEachInTree([&](Node& node) {
    if (node.m_type == NodeType::Text) text += node.m_text;
    return true;
  });
  return text;
}

// Leaves out the starting node, even when its own name matches.
std::vector<Node*> Node::ElementsByTagName(std::string_view tagName) {
  std::vector<Node*> found;
  const bool all = tagName == "*";
  ForEachInTree([&](Node& node) {
    if (&node != this && node.IsElement() && (all || node.IsElement(tagName))) found.push_back(&node);
    return true;
  });
  return found;
}

// Unlike ElementsByTagName, this also tests the starting node. Ids compare with case, and with
// duplicates the first in document order wins and ends the walk.
Node* Node::ElementById(std::string_view id) {
  Node* found = nullptr;
  ForEachInTree([&](Node& node) {
    const std::string* value = node.IsElement() ? node.FindAttribute("id") : nullptr;
    if (value && *value == id) found = &node;
    return found == nullptr;
  });
  return found;
}

// Looks at direct children only, not at deeper levels.
Node* Node::FirstChildElement(std::string_view tagName) const {
  for (const auto& child : m_children) {
    if (child->IsElement(tagName)) return child.get();
  }
  return nullptr;
}

}  // namespace ombrix::dom
