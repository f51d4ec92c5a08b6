/*
 * Steps the focus from one element to the next by building the whole walk afresh on each call, so
 * changes to the tree or to tabindex count at once and no state is kept. Candidates are gathered
 * in document order, sorted, and the step is then plain index arithmetic on the result.
 */
#include "host/page/focus_order.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "host/page/page_bindings.h"

namespace ombrix::host::page {
namespace {

using dom::Node;

bool IsOneOf(const Node& node, std::initializer_list<std::string_view> tags) {
  return std::any_of(tags.begin(), tags.end(), [&](std::string_view tag) { return node.IsElement(tag); });
}

// The tabindex attribute's number; 0 without one (or with one that is no number).
int TabIndex(const Node& node) {
  const std::string* given = node.FindAttribute("tabindex");
  int index = 0;
  // A failed or overflowing parse leaves index at 0; trailing text is ignored, so "3px" gives 3.
  if (given) std::from_chars(given->data(), given->data() + given->size(), index);
  return index;
}

std::vector<Node*> FocusWalk(Node& root) {
  std::vector<Node*> walk;
  root.ForEachInTree([&](Node& node) {
    if (IsFocusable(node) && TabIndex(node) >= 0 && IsRendered(node)) walk.push_back(&node);
    return true;
  });
  // Positive indexes first, by index; zero keeps document order after them.
  std::stable_sort(walk.begin(), walk.end(), [](const Node* a, const Node* b) {
    const int first = TabIndex(*a), second = TabIndex(*b);
    // Indexes 0, 2, 1 come out as 1, 2, 0. Negative ones must be filtered out beforehand, as this
    // comparison has no place for them.
    return first > 0 && (second == 0 || first < second);
  });
  return walk;
}

}  // namespace

bool IsFocusable(const Node& node) {
  if (!node.IsElement()) return false;
  if (IsOneOf(node, {"input", "select", "textarea", "button"})) {
    // Decided here for good: a tabindex can't make a disabled control focusable.
    return !node.FindAttribute("disabled") && !dom::EqualsIgnoringCase(node.AttributeOr("type"), "hidden");
  }
  if (IsOneOf(node, {"a", "area"}) && node.FindAttribute("href")) return true;
  return node.FindAttribute("tabindex") != nullptr;
}

Node* NextInFocusOrder(Node& root, const Node* from, bool backward) {
  const std::vector<Node*> walk = FocusWalk(root);
  if (walk.empty()) return nullptr;
  const auto at = std::find(walk.begin(), walk.end(), from);
  const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(walk.size());
  if (at == walk.end()) return backward ? walk.back() : walk.front();
  // Adding size - 1 instead of subtracting 1 keeps the remainder from going negative: with 3
  // elements, back from 0 is (0 + 2) % 3 = 2.
  const std::ptrdiff_t next = (at - walk.begin() + (backward ? size - 1 : 1)) % size;
  return walk[static_cast<std::size_t>(next)];
}

}  // namespace ombrix::host::page
