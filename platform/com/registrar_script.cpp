/*
 * Turns the text of a registration script into a tree of hives, keys and values. Tokens first cuts
 * the whole text into tokens; Parser then descends recursively over them, looking one token ahead.
 * Any error is thrown as SyntaxFailure with its line and becomes the returned RegistrarSyntaxError
 * in ParseRegistrarScript. RegistrarNumber and RegistrarBytes check literal values here and
 * convert them again when the script is applied.
 */
#include "platform/com/registrar_script.h"

#include <cstdint>

#include "platform/base/text_conversion.h"
#include "platform/registry/case_fold.h"

namespace ombrix::com {
namespace {

// Deeper nesting than any registration needs; it bounds the parser's recursion.
constexpr int kMaximumDepth = 64;

struct Token {
  enum class Kind { Word, Quoted, Open, Close, Equals, End };
  Kind kind = Kind::End;
  std::u16string text;
  int line = 1;
};

struct SyntaxFailure {
  RegistrarSyntaxError error;
};

[[noreturn]] void Fail(int line, std::string message) { throw SyntaxFailure{{line, std::move(message)}}; }

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// Cuts the text into tokens and ends the list with one End token, on which the parser relies to
// stop.
std::vector<Token> Tokens(std::u16string_view text) {
  std::vector<Token> tokens;
  int line = 1;
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && IsSpace(text[at])) {
      if (text[at] == u'\n') ++line;
      ++at;
    }
    if (at == text.size()) break;
    if (text[at] == u'=') {
      tokens.push_back({Token::Kind::Equals, u"=", line});
      ++at;
    } else if (text[at] == u'\'') {
      // Quoted text may run over several lines; the token and the error for a missing quote both
      // name the line where it began.
      const int start = line;
      std::u16string quoted;
      for (++at;; ++at) {
        if (at == text.size()) Fail(start, "quoted text is not closed");
        if (text[at] == u'\'') {
          // Two quotes in a row stand for one and do not end the text: 'it''s' gives it's.
          if (at + 1 < text.size() && text[at + 1] == u'\'') {
            quoted += u'\'';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        if (text[at] == u'\n') ++line;
        quoted += text[at];
      }
      tokens.push_back({Token::Kind::Quoted, std::move(quoted), start});
    } else {
      // Braces do not end a word, so a key name such as {B67C7672-...} stays in one piece.
      const std::size_t start = at;
      while (at < text.size() && !IsSpace(text[at]) && text[at] != u'=' && text[at] != u'\'') ++at;
      const std::u16string_view word = text.substr(start, at - start);
      // A brace opens a block only when it stands alone. "HKCR{" is one word, so white space is
      // needed before the brace, and after it unless a quote or '=' follows.
      if (word == u"{") {
        tokens.push_back({Token::Kind::Open, u"{", line});
      } else if (word.find_first_not_of(u'}') == std::u16string_view::npos) {
        // A run of closing braces closes that many blocks: "}}" gives two Close tokens. The word
        // is not empty here, because its first character was neither space, '=' nor quote.
        for (std::size_t i = 0; i < word.size(); ++i) tokens.push_back({Token::Kind::Close, u"}", line});
      } else {
        tokens.push_back({Token::Kind::Word, std::u16string(word), line});
      }
    }
  }
  tokens.push_back({Token::Kind::End, {}, line});
  return tokens;
}

std::string Describe(const Token& token) {
  return token.kind == Token::Kind::End ? "the end of the script" : "'" + WideToUtf8(token.text) + "'";
}

// Quoted tokens never match, so quoting lets a key be called 'val' or 'NoRemove'.
bool IsKeyword(const Token& token, std::u16string_view keyword) {
  return token.kind == Token::Kind::Word && registry::FoldCase(token.text) == registry::FoldCase(keyword);
}

// The names compared with are upper case, so this relies on FoldCase folding to upper case.
std::optional<HKEY> HiveNamed(const std::u16string& name) {
  const std::u16string folded = registry::FoldCase(name);
  if (folded == u"HKCR" || folded == u"HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
  if (folded == u"HKCU" || folded == u"HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  if (folded == u"HKLM" || folded == u"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  return std::nullopt;
}

// Recursive descent over the token list. The list does not change after construction, so the token
// references that Peek and Next give stay valid.
class Parser {
 public:
  explicit Parser(std::u16string_view text) : m_tokens(Tokens(text)) {}

  RegistrarScript Script() {
    RegistrarScript script;
    while (Peek().kind != Token::Kind::End) {
      const Token& name = Next();
      const std::optional<HKEY> hive = name.kind == Token::Kind::Word ? HiveNamed(name.text) : std::nullopt;
      if (!hive) Fail(name.line, "expected a hive (HKCR, HKCU or HKLM), found " + Describe(name));
      Expect(Token::Kind::Open, "'{' after the hive " + WideToUtf8(name.text));
      RegistrarHive block{*hive, {}};
      // The null pointer marks a hive block, in which `val` entries are refused.
      Entries(name.line, 1, block.keys, nullptr);
      script.hives.push_back(std::move(block));
    }
    return script;
  }

 private:
  const Token& Peek() const { return m_tokens[m_next]; }
  // Never moves past the final End token, so Peek has a token to show however often Next is
  // called.
  const Token& Next() { return m_tokens[m_next == m_tokens.size() - 1 ? m_next : m_next++]; }

  const Token& Expect(Token::Kind kind, const std::string& what) {
    const Token& token = Next();
    if (token.kind != kind) Fail(token.line, "expected " + what + ", found " + Describe(token));
    return token;
  }

  // The entries of a block up to its closing brace; values is null where `val` is not allowed.
  void Entries(int openedOn, int depth, std::vector<RegistrarKey>& keys, std::vector<RegistrarNamedValue>* values) {
    // A hive's block has depth 1 and each key's block one more, so 64 blocks may be nested and the
    // 65th is refused.
    if (depth > kMaximumDepth) Fail(Peek().line, "keys are nested too deeply");
    while (true) {
      const Token& token = Peek();
      if (token.kind == Token::Kind::Close) {
        Next();
        return;
      }
      if (token.kind == Token::Kind::End)
        Fail(token.line, "missing '}' for the block opened on line " + std::to_string(openedOn));
      // Must come before the next test, which writes through values.
      if (!values && IsKeyword(token, u"val")) Fail(token.line, "a value ('val') belongs inside a key, not in a hive");
      if (IsKeyword(token, u"val")) {
        Next();
        RegistrarNamedValue value;
        value.line = token.line;
        value.name = Name("a value name after 'val'");
        Expect(Token::Kind::Equals, "'=' after the value name " + WideToUtf8(value.name));
        value.value = Value();
        values->push_back(std::move(value));
      } else {
        // Whatever is not a brace, the end or `val` is read as a key; Name reports a token that
        // cannot be one.
        keys.push_back(Key(depth));
      }
    }
  }

  // Reads modifiers, name, default value and block in that order. The modifiers may come in either
  // order and may repeat; a key without a block is complete after its name or default value.
  RegistrarKey Key(int depth) {
    RegistrarKey key;
    key.line = Peek().line;
    while (true) {
      if (IsKeyword(Peek(), u"NoRemove")) {
        key.noRemove = true;
      } else if (IsKeyword(Peek(), u"ForceRemove")) {
        key.forceRemove = true;
      } else {
        break;
      }
      Next();
    }
    key.name = Name("a key name");
    if (Peek().kind == Token::Kind::Equals) {
      Next();
      key.defaultValue = Value();
    }
    if (Peek().kind == Token::Kind::Open) {
      const int openedOn = Next().line;
      Entries(openedOn, depth + 1, key.subkeys, &key.values);
    }
    return key;
  }

  std::u16string Name(const std::string& what) {
    const Token& token = Next();
    if (token.kind != Token::Kind::Word && token.kind != Token::Kind::Quoted)
      Fail(token.line, "expected " + what + ", found " + Describe(token));
    // Catches the quoted empty text ''. As a value name it would address the key's default value.
    if (token.text.empty()) Fail(token.line, "a name cannot be empty");
    return token.text;
  }

  RegistrarValue Value() {
    const Token& type = Next();
    RegistrarValue value;
    if (IsKeyword(type, u"s")) {
      value.kind = RegistrarValue::Kind::String;
    } else if (IsKeyword(type, u"d")) {
      value.kind = RegistrarValue::Kind::Number;
    } else if (IsKeyword(type, u"b")) {
      value.kind = RegistrarValue::Kind::Binary;
    } else {
      Fail(type.line, "expected a value type (s, d or b), found " + Describe(type));
    }
    const Token& data = Next();
    if (data.kind != Token::Kind::Word && data.kind != Token::Kind::Quoted)
      Fail(data.line, "expected the value after '" + WideToUtf8(type.text) + "', found " + Describe(data));
    value.text = data.text;
    // Text with a '%' cannot be judged before its replacements are known and is checked when
    // applied. Other numbers and bytes fail here, before the registry is touched.
    const bool replaced = value.text.find(u'%') != std::u16string::npos;
    if (!replaced && value.kind == RegistrarValue::Kind::Number && !RegistrarNumber(value.text))
      Fail(data.line, "expected a 32-bit number after 'd', found " + Describe(data));
    if (!replaced && value.kind == RegistrarValue::Kind::Binary && !RegistrarBytes(value.text))
      Fail(data.line, "expected hexadecimal bytes after 'b', found " + Describe(data));
    return value;
  }

  std::vector<Token> m_tokens;
  std::size_t m_next = 0;
};

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// Accepts up to 8 hexadecimal digits after 0x or up to 10 decimal digits, leading zeros included.
// A bare "0x" is not taken as hexadecimal and fails at the 'x'.
std::optional<DWORD> RegistrarNumber(std::u16string_view text) {
  const bool hex = text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
  if (hex) text.remove_prefix(2);
  const unsigned base = hex ? 16 : 10;
  if (text.empty() || text.size() > (hex ? 8u : 10u)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : text) {
    const int digit = HexDigit(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
  }
  // Ten decimal digits can exceed 32 bits: 4294967296 is refused here. The length limit above
  // keeps the 64-bit sum from overflowing.
  if (value > 0xFFFFFFFF) return std::nullopt;
  return static_cast<DWORD>(value);
}

// Two digits make one byte, so "0aFF" gives 0A FF. An odd count is refused; empty text gives an
// empty list, not a failure.
std::optional<std::vector<BYTE>> RegistrarBytes(std::u16string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<BYTE> bytes;
  for (std::size_t at = 0; at < text.size(); at += 2) {
    const int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(high * 16 + low));
  }
  return bytes;
}

std::variant<RegistrarScript, RegistrarSyntaxError> ParseRegistrarScript(std::u16string_view text) {
  try {
    // The tokens are cut in the constructor, so it has to run inside the try as well.
    return Parser(text).Script();
  } catch (const SyntaxFailure& failure) {
    return failure.error;
  }
}

}  // namespace ombrix::com
