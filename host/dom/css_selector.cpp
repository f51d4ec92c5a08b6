/*
 * Parses selector text into alternatives and tests elements against them. Selector::Parse runs a
 * recursive descent Parser whose methods share one cursor and return false at the first error,
 * which fails the whole parse. Each alternative is a chain of compounds joined by combinators.
 * Matching puts the element at the chain's last compound and works leftwards through parents and
 * earlier siblings, and Select does this for the nodes below a scope. Tag and attribute names are
 * lowercased while parsing; ids and classes keep their case.
 */
#include "host/dom/css_selector.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "host/dom/form_control_state.h"

namespace ombrix::dom {
namespace {

enum class AttributeOperator { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };

// For Exists, the form without an operator, value stays empty and plays no part in the result.
struct AttributeTest {
  std::string name;
  AttributeOperator op = AttributeOperator::Exists;
  std::string value;
  bool ignoreCase = false;
};

// Never is for pseudo-classes that are valid but match nothing here, such as :hover. Because they
// parse, "a, b:hover" still finds every a, and :not(:hover) holds for every element.
enum class PseudoClass {
  FirstChild, LastChild, OnlyChild, FirstOfType, LastOfType, OnlyOfType,
  NthChild, NthLastChild, NthOfType, NthLastOfType,
  Empty, Root, Checked, Disabled, Enabled, Link, Never, Not,
};

struct Pseudo {
  PseudoClass kind;
  long a = 0;  // an+b of the nth- classes
  long b = 0;
  // Set for Not and null for the other kinds; PseudoMatches dereferences it unchecked when the
  // kind is Not.
  std::shared_ptr<const Selector> inner;  // :not
};

// Simple selectors written without a combinator between them, all of which must hold for the same
// element. Repeats are kept, so #a#b parses but can match nothing, an element having one id.
struct Compound {
  std::string tag;  // empty: any element
  std::vector<std::string> ids;
  std::vector<std::string> classes;
  std::vector<AttributeTest> attributes;
  std::vector<Pseudo> pseudos;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must have checked IsHex. Setting bit 0x20 lowercases a letter: 'B' becomes 'b',
// giving 1 + 10 = 11.
std::uint32_t HexValue(char c) {
  return static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}
// Every byte of a multi-byte UTF-8 sequence is at least 0x80, so non-ASCII names pass through
// without being decoded.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  // Zero, surrogates and values beyond Unicode's range can't be written as valid text, so they
  // become the replacement character U+FFFD.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // For 0xE9 the upper bits give 0xC0 | 3 = 0xC3 and the lower six give 0x80 | 0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Reads m_text from left to right, with m_at at the next unread byte. The text is only viewed, so
// it must outlive the parser. After a false return the cursor and the output may be partly
// advanced, so the caller has to give up or, as NthArgument does, reset the cursor itself.
class Parser {
 public:
  explicit Parser(std::string_view text) : m_text(text) {}

  bool ParseList(std::vector<std::shared_ptr<const Selector::Complex>>& out);

 private:
  bool AtEnd() const { return m_at >= m_text.size(); }
  // The '\0' at the end equals none of the characters the grammar looks for, which lets callers
  // compare without a bounds check. Only AtEnd tells the end from a real null byte in the text.
  char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }
  bool SkipSpace() {
    const std::size_t start = m_at;
    while (!AtEnd() && IsSpace(m_text[m_at])) ++m_at;
    return m_at > start;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++m_at;
    return true;
  }
  bool Escape(std::string& out);
  bool Identifier(std::string& out);
  bool QuotedString(std::string& out);
  bool CompoundSelector(Compound& out);
  bool AttributeSelector(Compound& out);
  bool PseudoSelector(Compound& out);
  bool NthArgument(Pseudo& out);
  bool ComplexSelector(Selector::Complex& out);
  long Number();

  std::string_view m_text;
  std::size_t m_at = 0;
};

}  // namespace

// Defined between the two parts of the unnamed namespace because it holds Compounds, and the
// functions below need its fields. After a successful parse there is at least one compound and
// exactly one combinator fewer than compounds.
struct Selector::Complex {
  std::vector<Compound> compounds;
  std::vector<char> combinators;  // combinators[i] joins compounds[i] and compounds[i + 1]
};

namespace {

bool Parser::Escape(std::string& out) {
  if (!Take('\\') || AtEnd() || m_text[m_at] == '\n') return false;
  // An escaped character that is no hex digit stands for itself, so "\:" puts a colon into a name.
  // Of a multi-byte character only the first byte is taken here; the others follow as name
  // characters.
  if (!IsHex(Peek())) {
    out += m_text[m_at++];
    return true;
  }
  std::uint32_t code = 0;
  for (int digits = 0; digits < 6 && IsHex(Peek()); ++digits) {
    code = code * 16 + HexValue(m_text[m_at++]);
  }
  // One space after the digits belongs to the escape and marks its end. In "a\31 23" it keeps 23
  // out of the number, so the name becomes a123.
  if (IsSpace(Peek())) ++m_at;
  AppendUtf8(out, code);
  return true;
}

// The output must come in empty, because the final check looks at its first characters. The cursor
// goes back only if nothing beyond a hyphen was read; other failures leave it where they occurred.
bool Parser::Identifier(std::string& out) {
  const std::size_t start = m_at;
  if (Peek() == '-') {
    out += '-';
    ++m_at;
  }
  // A leading hyphen doesn't set this, so a lone "-" is no identifier.
  bool any = false;
  while (!AtEnd()) {
    if (Peek() == '\\') {
      if (!Escape(out)) return false;
    } else if (IsNameChar(Peek())) {
      out += m_text[m_at++];
    } else {
      break;
    }
    any = true;
  }
  if (!any) m_at = start;
  return any && !(out[0] >= '0' && out[0] <= '9') && !(out.size() > 1 && out[0] == '-' && out[1] >= '0' && out[1] <= '9');
}

bool Parser::QuotedString(std::string& out) {
  const char quote = Peek();
  ++m_at;
  while (!AtEnd() && Peek() != quote) {
    if (Peek() == '\n') return false;
    if (Peek() == '\\') {
      // A backslash before a newline continues the string on the next line, and neither character
      // becomes part of the value.
      if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n') {
        m_at += 2;
      } else if (!Escape(out)) {
        return false;
      }
    } else {
      out += m_text[m_at++];
    }
  }
  // Fails when the text ended before the closing quote, since Peek then gives '\0'.
  return Take(quote);
}

bool Parser::AttributeSelector(Compound& out) {
  AttributeTest test;
  SkipSpace();
  if (!Identifier(test.name)) return false;
  test.name = ToLowerAscii(test.name);
  SkipSpace();
  static constexpr std::pair<std::string_view, AttributeOperator> kOperators[] = {
      {"=", AttributeOperator::Equals},     {"~=", AttributeOperator::Includes}, {"|=", AttributeOperator::DashMatch},
      {"^=", AttributeOperator::Prefix},    {"$=", AttributeOperator::Suffix},   {"*=", AttributeOperator::Substring},
  };
  // A bracket right after the name, as in [href], leaves the operator at Exists.
  if (!Take(']')) {
    // The order of the table doesn't matter, because no operator is a prefix of another: "~="
    // doesn't start with "=".
    const auto op = std::find_if(std::begin(kOperators), std::end(kOperators),
                                 [&](const auto& entry) { return m_text.substr(m_at).starts_with(entry.first); });
    if (op == std::end(kOperators)) return false;
    m_at += op->first.size();
    test.op = op->second;
    SkipSpace();
    const bool valid = (Peek() == '"' || Peek() == '\'') ? QuotedString(test.value) : Identifier(test.value);
    if (!valid) return false;
    SkipSpace();
    // After an unquoted value the flag needs a space before it: [type=a i] has the flag, while in
    // [type=ai] the identifier has already consumed the i.
    if (Peek() == 'i' || Peek() == 'I') {
      ++m_at;
      test.ignoreCase = true;
      SkipSpace();
    }
    if (!Take(']')) return false;
  }
  out.attributes.push_back(std::move(test));
  return true;
}

// Takes no further digit once the value has reached 100000000, so the result is at most 999999999
// and fits a 32-bit long. Digits left over make NthArgument fail, as it finds neither n nor the
// closing parenthesis. Without digits the result is 0.
long Parser::Number() {
  long value = 0;
  while (Peek() >= '0' && Peek() <= '9' && value < 100000000) value = value * 10 + (m_text[m_at++] - '0');
  return value;
}

bool Parser::NthArgument(Pseudo& out) {
  SkipSpace();
  std::string word;
  const std::size_t start = m_at;
  // Formulas such as "n" or "-n" also read as identifiers, so any word other than odd and even is
  // dropped and read again from the start.
  if (Identifier(word)) {
    const std::string lower = ToLowerAscii(word);
    if (lower == "odd" || lower == "even") {
      out.a = 2;
      out.b = lower == "odd" ? 1 : 0;
      SkipSpace();
      return Take(')');
    }
  }
  m_at = start;  // an+b, read below
  long sign = 1;
  if (Take('-')) {
    sign = -1;
  } else {
    Take('+');
  }
  const bool digits = Peek() >= '0' && Peek() <= '9';
  // A missing number before n counts as 1: "-n+3" gives a = -1 and b = 3.
  const long first = digits ? Number() : 1;
  if (Peek() == 'n' || Peek() == 'N') {
    ++m_at;
    out.a = sign * first;
    SkipSpace();
    if (Peek() == '+' || Peek() == '-') {
      const long bSign = Peek() == '-' ? -1 : 1;
      ++m_at;
      SkipSpace();
      if (!(Peek() >= '0' && Peek() <= '9')) return false;
      out.b = bSign * Number();
    }
  } else {
    if (!digits) return false;
    // A plain number leaves a at 0: "5" gives b = 5 and so matches the fifth position alone.
    out.b = sign * first;
  }
  SkipSpace();
  return Take(')');
}

// The caller has consumed the first colon. The rest is a plain name, :not, or an nth- class with
// its formula; an unknown name, or a known one used with the wrong form, fails the whole selector.
bool Parser::PseudoSelector(Compound& out) {
  if (Peek() == ':') return false;  // pseudo-elements match no element
  std::string name;
  if (!Identifier(name)) return false;
  name = ToLowerAscii(name);
  static constexpr std::pair<std::string_view, PseudoClass> kPlain[] = {
      {"first-child", PseudoClass::FirstChild},    {"last-child", PseudoClass::LastChild},
      {"only-child", PseudoClass::OnlyChild},      {"first-of-type", PseudoClass::FirstOfType},
      {"last-of-type", PseudoClass::LastOfType},   {"only-of-type", PseudoClass::OnlyOfType},
      {"empty", PseudoClass::Empty},               {"root", PseudoClass::Root},
      {"checked", PseudoClass::Checked},           {"disabled", PseudoClass::Disabled},
      {"enabled", PseudoClass::Enabled},           {"link", PseudoClass::Link},
      {"any-link", PseudoClass::Link},             {"visited", PseudoClass::Never},
      {"hover", PseudoClass::Never},               {"active", PseudoClass::Never},
      {"focus", PseudoClass::Never},               {"target", PseudoClass::Never},
  };
  static constexpr std::pair<std::string_view, PseudoClass> kFunctional[] = {
      {"nth-child", PseudoClass::NthChild},     {"nth-last-child", PseudoClass::NthLastChild},
      {"nth-of-type", PseudoClass::NthOfType},  {"nth-last-of-type", PseudoClass::NthLastOfType},
  };
  if (!Take('(')) {
    const auto plain = std::find_if(std::begin(kPlain), std::end(kPlain), [&](const auto& e) { return e.first == name; });
    if (plain == std::end(kPlain)) return false;
    out.pseudos.push_back({plain->second, 0, 0, nullptr});
    return true;
  }
  if (name == "not") {
    // Finds the parenthesis that closes :not by counting nested ones. In ":not(:nth-child(2))" the
    // depth goes from 1 to 2, back to 1, and reaches 0 at the last one.
    std::size_t close = m_at;
    for (int depth = 1; close < m_text.size(); ++close) {
      depth += m_text[close] == '(' ? 1 : m_text[close] == ')' ? -1 : 0;
      if (depth == 0) break;
    }
    if (close >= m_text.size()) return false;
    // The argument goes through the full parser, so lists and combinators are accepted, as in
    // :not(a, div > p). An empty argument fails.
    auto inner = Selector::Parse(m_text.substr(m_at, close - m_at));
    if (!inner) return false;
    m_at = close + 1;
    out.pseudos.push_back({PseudoClass::Not, 0, 0, std::make_shared<const Selector>(std::move(*inner))});
    return true;
  }
  const auto nth = std::find_if(std::begin(kFunctional), std::end(kFunctional), [&](const auto& e) { return e.first == name; });
  if (nth == std::end(kFunctional)) return false;
  Pseudo pseudo{nth->second, 0, 0, nullptr};
  if (!NthArgument(pseudo)) return false;
  out.pseudos.push_back(std::move(pseudo));
  return true;
}

bool Parser::CompoundSelector(Compound& out) {
  bool any = false;
  // The universal selector leaves the tag empty, which CompoundMatches takes as any element.
  if (Take('*')) {
    any = true;
  } else if (IsNameChar(Peek()) || Peek() == '\\') {
    if (!Identifier(out.tag)) return false;
    out.tag = ToLowerAscii(out.tag);
    any = true;
  }
  for (;;) {
    std::string name;
    if (Take('#')) {
      if (!Identifier(name)) return false;
      out.ids.push_back(std::move(name));
    } else if (Take('.')) {
      if (!Identifier(name)) return false;
      out.classes.push_back(std::move(name));
    } else if (Take('[')) {
      if (!AttributeSelector(out)) return false;
    } else if (Take(':')) {
      if (!PseudoSelector(out)) return false;
    } else {
      // At least one simple selector is required. This is what rejects empty text, "a,,b", a
      // leading "> a" and a trailing "a >".
      return any;
    }
    any = true;
  }
}

bool Parser::ComplexSelector(Selector::Complex& out) {
  SkipSpace();
  for (;;) {
    Compound compound;
    if (!CompoundSelector(compound)) return false;
    out.compounds.push_back(std::move(compound));
    // White space is a combinator only when nothing stronger follows: "a b" is joined by ' ', "a >
    // b" by '>' alone, and the space in "a , b" is ignored.
    const bool spaced = SkipSpace();
    const char next = Peek();
    if (AtEnd() || next == ',') return true;
    if (next == '>' || next == '+' || next == '~') {
      ++m_at;
      SkipSpace();
      out.combinators.push_back(next);
    } else if (spaced) {
      out.combinators.push_back(' ');
    } else {
      // Something directly after the compound neither continues nor ends it, such as the
      // parenthesis in "a)".
      return false;
    }
  }
}

bool Parser::ParseList(std::vector<std::shared_ptr<const Selector::Complex>>& out) {
  for (;;) {
    auto complex = std::make_shared<Selector::Complex>();
    if (!ComplexSelector(*complex)) return false;
    out.push_back(std::move(complex));
    if (AtEnd()) return true;
    // Once the comma is taken another selector must follow, so "a," fails in the next round.
    if (!Take(',')) return false;
  }
}

// Compares whole words and minds case: "nav main" contains nav but not na.
bool HasWord(std::string_view list, std::string_view word) {
  std::size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && IsSpace(list[at])) ++at;
    const std::size_t end = std::find_if(list.begin() + at, list.end(), IsSpace) - list.begin();
    if (end > at && list.substr(at, end - at) == word) return true;
    at = end;
  }
  return false;
}

bool AttributeMatches(const AttributeTest& test, const Node& element) {
  const std::string* found = element.FindAttribute(test.name);
  if (found == nullptr) return false;
  const std::string value = test.ignoreCase ? ToLowerAscii(*found) : *found;
  const std::string wanted = test.ignoreCase ? ToLowerAscii(test.value) : test.value;
  switch (test.op) {
    case AttributeOperator::Exists: return true;
    case AttributeOperator::Equals: return value == wanted;
    // A list item is never empty and never contains white space, so such a wanted value can't
    // match.
    case AttributeOperator::Includes: return !wanted.empty() && wanted.find_first_of(" \t\n\r\f") == std::string::npos && HasWord(value, wanted);
    // With "en" wanted, "en" and "en-GB" match, but "english" doesn't.
    case AttributeOperator::DashMatch: return value == wanted || value.starts_with(wanted + "-");
    // Every string starts with the empty string, so without the first test an empty value would
    // match any element that has the attribute. The next two operators need it for the same
    // reason.
    case AttributeOperator::Prefix: return !wanted.empty() && value.starts_with(wanted);
    case AttributeOperator::Suffix: return !wanted.empty() && value.ends_with(wanted);
    case AttributeOperator::Substring: return !wanted.empty() && value.find(wanted) != std::string::npos;
  }
  return false;
}

// The element's 1-based position among its element siblings (of its type when sameType),
// counted from the front or from the back.
long Position(const Node& element, bool sameType, bool fromEnd) {
  const Node* parent = element.parent();
  // The top of a detached tree has no siblings and counts as first and last.
  if (parent == nullptr) return 1;
  long position = 0;
  // Serves as the predicate of find_if, which stops at the element itself. It counts before
  // comparing, so the element is included: for the last of p, text, div, p the position is 3, or 2
  // among its type.
  const auto count = [&](const std::unique_ptr<Node>& sibling) {
    if (sibling->IsElement() && (!sameType || sibling->tagName() == element.tagName())) ++position;
    return sibling.get() == &element;
  };
  const auto& siblings = parent->children();
  if (fromEnd) {
    std::find_if(siblings.rbegin(), siblings.rend(), count);
  } else {
    std::find_if(siblings.begin(), siblings.end(), count);
  }
  return position;
}

// Asks whether position equals a*n+b for some n of at least 0. For 2n+1, position 5 gives n = 2
// and matches. For -n+3, position 2 gives n = 1 and matches, while position 4 gives n = -1 and
// doesn't.
bool NthMatches(long a, long b, long position) {
  if (a == 0) return position == b;
  // Both tests are needed because division rounds towards zero: for 3n+2 and position 1, -1 / 3 is
  // 0, and only the remainder of -1 rejects it.
  return (position - b) / a >= 0 && (position - b) % a == 0;
}

bool IsFormControl(const Node& element) {
  static constexpr std::string_view kControls[] = {"button", "input", "select", "textarea", "option", "optgroup", "fieldset"};
  return std::find(std::begin(kControls), std::end(kControls), element.tagName()) != std::end(kControls);
}

bool PseudoMatches(const Pseudo& pseudo, const Node& element) {
  switch (pseudo.kind) {
    case PseudoClass::FirstChild: return Position(element, false, false) == 1;
    case PseudoClass::LastChild: return Position(element, false, true) == 1;
    case PseudoClass::OnlyChild: return Position(element, false, false) == 1 && Position(element, false, true) == 1;
    case PseudoClass::FirstOfType: return Position(element, true, false) == 1;
    case PseudoClass::LastOfType: return Position(element, true, true) == 1;
    case PseudoClass::OnlyOfType: return Position(element, true, false) == 1 && Position(element, true, true) == 1;
    case PseudoClass::NthChild: return NthMatches(pseudo.a, pseudo.b, Position(element, false, false));
    case PseudoClass::NthLastChild: return NthMatches(pseudo.a, pseudo.b, Position(element, false, true));
    case PseudoClass::NthOfType: return NthMatches(pseudo.a, pseudo.b, Position(element, true, false));
    case PseudoClass::NthLastOfType: return NthMatches(pseudo.a, pseudo.b, Position(element, true, true));
    case PseudoClass::Empty:
      // Comments and empty text nodes don't count, but a text of a single space does.
      return std::none_of(element.children().begin(), element.children().end(), [](const std::unique_ptr<Node>& child) {
        return child->IsElement() || (child->type() == NodeType::Text && !child->text().empty());
      });
    // The top element of a tree that isn't attached to a document is no root.
    case PseudoClass::Root: return element.parent() != nullptr && element.parent()->type() == NodeType::Document;
    case PseudoClass::Checked:
      return IsChecked(element);
    case PseudoClass::Disabled: return IsFormControl(element) && element.FindAttribute("disabled") != nullptr;
    case PseudoClass::Enabled: return IsFormControl(element) && element.FindAttribute("disabled") == nullptr;
    case PseudoClass::Link:
      return (element.IsElement("a") || element.IsElement("area") || element.IsElement("link")) &&
             element.FindAttribute("href") != nullptr;
    case PseudoClass::Never: return false;
    // The inner selector sees the whole tree, so :not(div p) rejects a p at any depth below a div.
    case PseudoClass::Not: return !pseudo.inner->Matches(element);
  }
  return false;
}

// Every listed condition must hold and empty lists pass, so a bare * accepts all elements and
// nothing but elements.
bool CompoundMatches(const Compound& compound, const Node& element) {
  if (!element.IsElement()) return false;
  if (!compound.tag.empty() && !EqualsIgnoringCase(element.tagName(), compound.tag)) return false;
  for (const std::string& id : compound.ids) {
    const std::string* value = element.FindAttribute("id");
    if (value == nullptr || *value != id) return false;
  }
  if (!compound.classes.empty()) {
    const std::string* value = element.FindAttribute("class");
    if (value == nullptr) return false;
    for (const std::string& name : compound.classes) {
      if (!HasWord(*value, name)) return false;
    }
  }
  for (const AttributeTest& test : compound.attributes) {
    if (!AttributeMatches(test, element)) return false;
  }
  for (const Pseudo& pseudo : compound.pseudos) {
    if (!PseudoMatches(pseudo, element)) return false;
  }
  return true;
}

// The document node counts as no parent here, which ends the ancestor walk at the root element.
const Node* ParentElement(const Node& node) {
  const Node* parent = node.parent();
  return parent && parent->IsElement() ? parent : nullptr;
}

// Element siblings before node, nearest first, until visit answers true.
bool AnyPreviousSibling(const Node& node, bool nearestOnly, const std::function<bool(const Node&)>& visit) {
  const Node* parent = node.parent();
  if (parent == nullptr) return false;
  const auto& siblings = parent->children();
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const std::unique_ptr<Node>& s) { return s.get() == &node; });
  while (it != siblings.begin()) {
    --it;
    // Text and comments between elements are passed over, so "+" reaches the nearest element and
    // not merely the nearest node.
    if (!(*it)->IsElement()) continue;
    if (visit(**it)) return true;
    if (nearestOnly) return false;
  }
  return false;
}

// Right to left: compound index matches element, and what it is joined to matches around it.
// Recurses over the selector's compounds only, never over the tree's depth.
bool MatchesFrom(const Selector::Complex& complex, std::size_t index, const Node& element) {
  if (!CompoundMatches(complex.compounds[index], element)) return false;
  if (index == 0) return true;
  const auto rest = [&](const Node& other) { return MatchesFrom(complex, index - 1, other); };
  // The combinator at index - 1 joins this compound to the one on its left.
  switch (complex.combinators[index - 1]) {
    case '>': {
      const Node* parent = ParentElement(element);
      return parent != nullptr && rest(*parent);
    }
    case ' ':
      // Trying every ancestor matters. For "a > b c" in a, b, b, c nested in that order, the
      // nearer b has a b as its parent and fails, while the farther one lies directly under a and
      // matches.
      for (const Node* ancestor = ParentElement(element); ancestor; ancestor = ParentElement(*ancestor)) {
        if (rest(*ancestor)) return true;
      }
      return false;
    case '+': return AnyPreviousSibling(element, true, rest);
    default: return AnyPreviousSibling(element, false, rest);
  }
}

}  // namespace

std::optional<Selector> Selector::Parse(std::string_view text) {
  Selector selector;
  Parser parser(text);
  // Alternatives read before the error are dropped with the selector, so one bad entry invalidates
  // the list.
  if (!parser.ParseList(selector.m_alternatives)) return std::nullopt;
  return selector;
}

bool Selector::Matches(const Node& element) const {
  return std::any_of(m_alternatives.begin(), m_alternatives.end(), [&](const std::shared_ptr<const Complex>& complex) {
    // Subtracting 1 relies on the parser never storing an alternative without compounds.
    return MatchesFrom(*complex, complex->compounds.size() - 1, element);
  });
}

std::vector<Node*> Selector::Select(Node& scope, bool firstOnly) const {
  std::vector<Node*> found;
  scope.ForEachInTree([&](Node& node) {
    // The scope limits which elements are returned, not where their ancestors may be: "div p"
    // finds a p below the scope even when the div is above it. The tree keeps ownership of the
    // nodes returned.
    if (&node != &scope && node.IsElement() && Matches(node)) found.push_back(&node);
    return !(firstOnly && !found.empty());
  });
  return found;
}

}  // namespace ombrix::dom
