// CSS selectors (level 3: type, universal, id, class, attribute with its six operators and the
// case flag, the structural pseudo-classes, :not, the form states, and the four combinators)
// matched against a document tree. Scripts reach them through querySelector, querySelectorAll
// and matches; text that is no such selector parses to nothing, which scripts see as a
// SyntaxError, so libraries fall back on their own engines for the extensions they support.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/dom/dom_node.h"

namespace ombrix::dom {

class Selector {
 public:
  struct Complex;
  static std::optional<Selector> Parse(std::string_view text);

  // Whether element matches one of the selector's alternatives, anywhere in its tree.
  bool Matches(const Node& element) const;
  // The elements below scope (scope itself excluded) that match, in document order.
  std::vector<Node*> Select(Node& scope, bool firstOnly = false) const;

 private:
  std::vector<std::shared_ptr<const Complex>> m_alternatives;
};

}  // namespace ombrix::dom
