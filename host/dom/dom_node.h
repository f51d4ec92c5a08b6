// A node of a page's document tree: the document itself, an element with its attributes in
// source order, or a text, comment or doctype node. Text is UTF-8; element and attribute names
// of HTML are lower case. A tree belongs to one thread (its window's); nothing here locks.
// Trees may be arbitrarily deep (malformed pages): nothing here recurses over depth.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::dom {

enum class NodeType { Document, Element, Text, Comment, Doctype, Fragment };

struct ControlState;  // form_control_state.h

struct Attribute {
  std::string name;
  std::string value;
};

class Node {
 public:
  Node(NodeType type, std::string nameOrText);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::unique_ptr<Node> Element(std::string tagName);
  static std::unique_ptr<Node> Text(std::string text);

  NodeType type() const { return m_type; }
  bool IsElement() const { return m_type == NodeType::Element; }
  bool IsElement(std::string_view tagName) const;  // ignoring case
  // The element's tag name, or the doctype's name.
  const std::string& tagName() const { return m_name; }
  // The data of a text or comment node.
  const std::string& text() const { return m_text; }
  void SetText(std::string text);

  const std::vector<Attribute>& attributes() const { return m_attributes; }
  // Null when absent; names compare without case.
  const std::string* FindAttribute(std::string_view name) const;
  std::string AttributeOr(std::string_view name, std::string_view fallback = {}) const;
  void SetAttribute(std::string_view name, std::string value);
  void RemoveAttribute(std::string_view name);

  // What a form control holds apart from its attributes (see form_control_state.h): null
  // while its defaults hold.
  const ControlState* controlState() const { return m_controlState.get(); }
  ControlState& ControlStateToChange();
  void ForgetControlState();

  Node* parent() const { return m_parent; }
  const std::vector<std::unique_ptr<Node>>& children() const { return m_children; }
  Node* AppendChild(std::unique_ptr<Node> child);
  Node* InsertBefore(std::unique_ptr<Node> child, const Node* before);  // before null: append
  std::unique_ptr<Node> RemoveChild(const Node* child);                 // null when not a child
  void RemoveAllChildren();
  bool Contains(const Node* other) const;  // other is this node or below it
  // Siblings (null at either end, and for a node without a parent).
  Node* PreviousSibling() const;
  Node* NextSibling() const;

  // Changes with every change of any tree on this thread (children, attributes or texts), so
  // that the object model's live lists know when to look again and a view when to draw again.
  static std::uint64_t TreeVersion();

  // The concatenated text of every text node below, in document order.
  std::string TextContent() const;

  // Visits this node and every node below in document order until visit returns false.
  void ForEachInTree(const std::function<bool(Node&)>& visit);
  std::vector<Node*> ElementsByTagName(std::string_view tagName);  // "*" matches every element
  Node* ElementById(std::string_view id);
  Node* FirstChildElement(std::string_view tagName) const;

 private:
  NodeType m_type;
  std::string m_name;
  std::string m_text;
  std::vector<Attribute> m_attributes;
  std::unique_ptr<ControlState> m_controlState;
  Node* m_parent = nullptr;
  std::vector<std::unique_ptr<Node>> m_children;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

}  // namespace ombrix::dom
