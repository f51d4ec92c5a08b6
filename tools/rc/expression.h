// Integer expressions of resource scripts and of #if lines, evaluated over tokens with the
// C operators and precedences. Identifiers that are left after macro expansion count as 0 in
// #if lines and are errors elsewhere.
#pragma once

#include <span>

#include "tools/rc/token.h"

namespace ombrix::rc {

class ExpressionParser {
 public:
  // position is advanced past what was read.
  ExpressionParser(std::span<const Token> tokens, std::size_t& position, bool unknownIsZero)
      : m_tokens(tokens), m_position(position), m_unknownIsZero(unknownIsZero) {}

  long long Parse() { return Binary(0, 0); }
  // Stops before '|' (and the operators that bind less), for the terms of a style list.
  long long ParseTerm();

 private:
  long long Binary(int minimumPrecedence, int depth);
  long long Unary(int depth);
  const Token& Peek() const;
  const Token& Next();

  std::span<const Token> m_tokens;
  std::size_t& m_position;
  bool m_unknownIsZero;
};

}  // namespace ombrix::rc
