/*
 * Evaluates an expression while reading it, by precedence climbing. Binary takes an operand from
 * Unary and folds in the operators that bind tightly enough; Unary returns to Binary for
 * parentheses. The position belongs to the caller and ends at the first unread token. The token
 * list must hold at least one token.
 */
#include "tools/rc/expression.h"

#include <array>
#include <string_view>

namespace ombrix::rc {

namespace {

// Checked in Unary: 200 nested parentheses pass, 201 throw.
constexpr int kMaximumDepth = 200;

struct BinaryOperator {
  std::string_view text;
  int precedence;
};

constexpr std::array<BinaryOperator, 18> kOperators = {{{"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5},
                                                        {"==", 6}, {"!=", 6}, {"<", 7}, {">", 7}, {"<=", 7},
                                                        {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},
                                                        {"*", 10}, {"/", 10}, {"%", 10}}};
// The level of '^', one above '|', so the caller sees each '|' of a style list itself.
constexpr int kTermPrecedence = 4;

// 0 means no binary operator and ends the loop in Binary, for instance at a comma or ')'.
int PrecedenceOf(const Token& token) {
  if (token.kind != Token::Kind::Punctuation) return 0;
  for (const auto& op : kOperators)
    if (op.text == token.text) return op.precedence;
  return 0;
}

// Wrapping arithmetic: scripts cannot make the compiler's own arithmetic undefined.
long long Apply(std::string_view op, long long a, long long b, const Location& where) {
  const auto ua = static_cast<unsigned long long>(a), ub = static_cast<unsigned long long>(b);
  if ((op == "/" || op == "%") && b == 0) throw CompileError(where, "division by zero");
  if (op == "||") return (a || b) ? 1 : 0;
  if (op == "&&") return (a && b) ? 1 : 0;
  if (op == "|") return static_cast<long long>(ua | ub);
  if (op == "^") return static_cast<long long>(ua ^ ub);
  if (op == "&") return static_cast<long long>(ua & ub);
  if (op == "==") return a == b;
  if (op == "!=") return a != b;
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "<=") return a <= b;
  if (op == ">=") return a >= b;
  // The mask keeps the count below 64, as a larger shift is undefined in C++.
  if (op == "<<") return static_cast<long long>(ua << (ub & 63));
  if (op == ">>") return static_cast<long long>(ua >> (ub & 63));
  if (op == "+") return static_cast<long long>(ua + ub);
  if (op == "-") return static_cast<long long>(ua - ub);
  if (op == "*") return static_cast<long long>(ua * ub);
  // Dividing the smallest value by -1 would overflow, so it is negated as unsigned; a remainder by
  // -1 is 0.
  if (b == -1) return op == "/" ? static_cast<long long>(0 - ua) : 0;
  return op == "/" ? a / b : a % b;
}

}  // namespace

const Token& ExpressionParser::Peek() const { return m_tokens[std::min(m_position, m_tokens.size() - 1)]; }

const Token& ExpressionParser::Next() {
  const Token& token = Peek();
  // Never moves past the last token, so reading on at the end returns that token again.
  if (m_position < m_tokens.size() - 1) ++m_position;
  return token;
}

long long ExpressionParser::ParseTerm() { return Binary(kTermPrecedence, 0); }

long long ExpressionParser::Binary(int minimumPrecedence, int depth) {
  long long left = Unary(depth);
  for (;;) {
    const Token& op = Peek();
    const int precedence = PrecedenceOf(op);
    if (precedence == 0 || precedence < minimumPrecedence) return left;
    Next();
    // One level higher on the right makes equal operators group to the left: in 10 - 4 - 3 the
    // right side is just 4, giving 6 and then 3.
    const long long right = Binary(precedence + 1, depth + 1);
    left = Apply(op.text, left, right, op.where);
  }
}

long long ExpressionParser::Unary(int depth) {
  if (depth > kMaximumDepth) throw CompileError(Peek().where, "expression nested too deeply");
  const Token& token = Next();
  switch (token.kind) {
    case Token::Kind::Number:
      return token.number;
    case Token::Kind::Identifier:
      if (m_unknownIsZero) return 0;
      throw CompileError(token.where, "'" + token.text + "' is not defined");
    case Token::Kind::Punctuation:
      if (token.text == "(") {
        // Starts again at the lowest level, so a parenthesised '|' is read whole even within
        // ParseTerm.
        const long long value = Binary(0, depth + 1);
        if (!Next().IsPunctuation(")")) throw CompileError(token.where, "')' expected");
        return value;
      }
      // The operand comes from Unary, so the sign binds before any binary operator: -2 + 3 is 1.
      if (token.text == "-") return static_cast<long long>(0 - static_cast<unsigned long long>(Unary(depth + 1)));
      if (token.text == "+") return Unary(depth + 1);
      if (token.text == "~") return ~Unary(depth + 1);
      if (token.text == "!") return !Unary(depth + 1);
      break;
    default:
      break;
  }
  throw CompileError(token.where, "number expected");
}

}  // namespace ombrix::rc
