/*
 * Turns interface-definition text into a LibraryDescription and answers lookups on the result. The
 * Lexer cuts the source into tokens on demand, and the Parser, a recursive-descent parser holding
 * one current token, builds the description and checks its rules as it goes. Names that refer to
 * interfaces are only collected while parsing and are resolved once the whole source has been
 * read, so definitions may come in any order. A fault at any depth is thrown as a SourceFailure,
 * which ParseTypeLibrarySource turns into an error with its line.
 */
#include "platform/com/typelib_source.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/base/text_case.h"
#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"
#include "platform/com/number_text.h"

namespace ombrix::com {

// The pointer refers into the interfaces container, so it is good only while this description
// lives and that container is not changed. Null when no interface has the iid.
const InterfaceDescription* LibraryDescription::FindInterface(REFIID iid) const {
  for (const InterfaceDescription& description : interfaces) {
    if (description.iid == iid) return &description;
  }
  return nullptr;
}

// Returns the first match in declaration order. A propget and propput pair shares one name and one
// id, so for such a property this finds whichever was declared first.
const MemberDescription* InterfaceDescription::FindMember(std::u16string_view name) const {
  for (const MemberDescription& member : members) {
    if (EqualsIgnoringCase(member.name, name)) return &member;
  }
  return nullptr;
}

// As with the lookup by name, a property pair answers with the accessor declared first; code that
// needs a particular accessor must look at the kind as well.
const MemberDescription* InterfaceDescription::FindMember(DISPID id) const {
  for (const MemberDescription& member : members) {
    if (member.id == id) return &member;
  }
  return nullptr;
}

// The first name is the member and the others are its parameters, whose ids are their positions
// from 0. For a member Add with id 5 and inputs a and b, the names {Add, b} give {5, 1}. One
// unknown name does not stop the loop: the rest are still mapped and the call returns
// DISP_E_UNKNOWNNAME.
HRESULT MapNamesToIds(const InterfaceDescription& description, LPOLESTR* names, UINT count, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  const MemberDescription* member = names[0] ? description.FindMember(std::u16string_view(names[0])) : nullptr;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    // Set before any test, so that each slot holds a defined value even when its name is null or
    // the member is unknown.
    ids[i] = DISPID_UNKNOWN;
    if (!member || !names[i]) {
      hr = DISP_E_UNKNOWNNAME;
      continue;
    }
    if (i == 0) {
      ids[0] = member->id;
      continue;
    }
    const std::size_t inputs = member->InputCount();
    for (std::size_t p = 0; p < inputs; ++p) {
      if (EqualsIgnoringCase(member->parameters[p].name, names[i])) ids[i] = static_cast<DISPID>(p);
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

namespace {

// Thrown by the lexer and the parser alike; ParseTypeLibrarySource is where it is caught.
struct SourceFailure {
  int line;
  std::string message;
};

enum class TokenKind { Identifier, Number, String, Punctuation, End };

// A default Token is the End token. For a String, text holds the content without its quotes and
// with escapes already resolved; line is where the token starts.
struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  int line = 1;
};

// Keeps only a view of the source, so the text must outlive the lexer. Keywords are not told apart
// here: "library" or "interface" is an Identifier like any other, and the parser gives it meaning
// by its place.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : m_source(source) {}

  Token Next() {
    SkipSpaceAndComments();
    Token token;
    token.line = m_line;
    if (m_position >= m_source.size()) return token;
    const char c = m_source[m_position];
    if (IsIdentifierStart(c)) {
      token.kind = TokenKind::Identifier;
      while (m_position < m_source.size() && IsIdentifierPart(m_source[m_position])) token.text.push_back(m_source[m_position++]);
    } else if (IsDigit(c) || (c == '-' && m_position + 1 < m_source.size() && IsDigit(m_source[m_position + 1]))) {
      // Takes letters, digits and dots greedily, so 0x1F and 1.0 are one token each. The spelling
      // is not checked: the parser never converts a Number token, because numeric attributes are
      // read as raw text.
      token.kind = TokenKind::Number;
      token.text.push_back(m_source[m_position++]);
      while (m_position < m_source.size() && (IsIdentifierPart(m_source[m_position]) || m_source[m_position] == '.'))
        token.text.push_back(m_source[m_position++]);
    } else if (c == '"') {
      token.kind = TokenKind::String;
      token.text = ReadString();
    } else {
      // Any other character becomes a token of its own, so one that has no place in the language
      // is refused by the parser, with its line, and not here.
      token.kind = TokenKind::Punctuation;
      token.text.push_back(c);
      ++m_position;
    }
    return token;
  }

  // The raw text up to the next ')' (not consumed), for uuid(...) and the like.
  std::string RawUntilParenthesis() {
    // Must be called while the parser's current token is '(', when m_position stands just after
    // it. A uuid could not be read as tokens: 00020400-0000 would split into "00020400" and
    // "-0000". If the source ends first, the text so far is returned and the parser then fails on
    // the missing ')'.
    std::string text;
    while (m_position < m_source.size() && m_source[m_position] != ')') {
      if (m_source[m_position] == '\n') throw SourceFailure{m_line, "unterminated attribute value"};
      text.push_back(m_source[m_position++]);
    }
    return text;
  }

  int line() const { return m_line; }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c); }

  void SkipSpaceAndComments() {
    // A '#' starts a preprocessor line only when nothing but white space or comments precedes it
    // on its line; elsewhere it is left to become a token. The test for position 0 comes first so
    // that the look back at the previous character stays inside the source.
    bool lineStart = m_position == 0 || m_source[m_position - 1] == '\n';
    while (m_position < m_source.size()) {
      const char c = m_source[m_position];
      if (c == '\n') {
        ++m_line;
        ++m_position;
        lineStart = true;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++m_position;
      } else if (c == '#' && lineStart) {
        SkipToLineEnd();  // preprocessor lines
      } else if (m_source.substr(m_position, 2) == "//") {
        SkipToLineEnd();
      } else if (m_source.substr(m_position, 2) == "/*") {
        // Remembered because m_line has moved to the end of the source by the time the missing end
        // is noticed; the error should point at the opening.
        const int startLine = m_line;
        m_position += 2;
        while (m_position < m_source.size() && m_source.substr(m_position, 2) != "*/") {
          if (m_source[m_position] == '\n') ++m_line;
          ++m_position;
        }
        if (m_position >= m_source.size()) throw SourceFailure{startLine, "unterminated comment"};
        m_position += 2;
      } else {
        return;
      }
    }
  }

  // Stops in front of the line break, so that SkipSpaceAndComments counts the line and notes the
  // start of the next.
  void SkipToLineEnd() {
    while (m_position < m_source.size() && m_source[m_position] != '\n') ++m_position;
  }

  std::string ReadString() {
    ++m_position;
    std::string text;
    while (m_position < m_source.size() && m_source[m_position] != '"') {
      char c = m_source[m_position++];
      if (c == '\n') throw SourceFailure{m_line, "unterminated string"};
      if (c == '\\' && m_position < m_source.size()) {
        c = m_source[m_position++];
        if (c == 'n') c = '\n';
        if (c == 't') c = '\t';
      }
      text.push_back(c);
    }
    if (m_position >= m_source.size()) throw SourceFailure{m_line, "unterminated string"};
    ++m_position;
    return text;
  }

  std::string_view m_source;
  std::size_t m_position = 0;
  int m_line = 1;
};

// An empty optional means the attribute had no parentheses, while an empty string means they held
// nothing. RequireValue refuses both.
struct Attribute {
  std::string name;
  std::optional<std::string> value;
  int line = 0;
};

using Attributes = std::vector<Attribute>;

// A line break is not in the set because RawUntilParenthesis already refuses one. For text that is
// all blanks the first erase empties it and the second does nothing.
std::string Trim(std::string text) {
  const auto notSpace = [](char c) { return c != ' ' && c != '\t' && c != '\r'; };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

// The pointers field has two readings: in KnownTypes it is the number of '*' that belong to the
// type itself, and in the result of ParseType it is the number written beyond those.
struct TypeName {
  VARTYPE type = VT_EMPTY;
  int pointers = 0;  // the '*' an [in] parameter of this type has
};

// Lookup is case-sensitive. Two-word names are stored with a single space, the form ParseType
// builds, so a new entry must follow it. Only the interface types carry a '*' of their own, since
// they are passed as pointers.
const std::map<std::string, TypeName>& KnownTypes() {
  static const std::map<std::string, TypeName> types = {
      {"VARIANT", {VT_VARIANT, 0}},     {"BSTR", {VT_BSTR, 0}},          {"long", {VT_I4, 0}},
      {"LONG", {VT_I4, 0}},             {"int", {VT_INT, 0}},            {"INT", {VT_INT, 0}},
      {"short", {VT_I2, 0}},            {"SHORT", {VT_I2, 0}},           {"double", {VT_R8, 0}},
      {"DOUBLE", {VT_R8, 0}},           {"float", {VT_R4, 0}},           {"FLOAT", {VT_R4, 0}},
      {"VARIANT_BOOL", {VT_BOOL, 0}},   {"DATE", {VT_DATE, 0}},          {"SCODE", {VT_ERROR, 0}},
      {"unsigned long", {VT_UI4, 0}},   {"ULONG", {VT_UI4, 0}},          {"DWORD", {VT_UI4, 0}},
      {"BYTE", {VT_UI1, 0}},            {"unsigned char", {VT_UI1, 0}},  {"IDispatch", {VT_DISPATCH, 1}},
      {"IUnknown", {VT_UNKNOWN, 1}},    {"SAFEARRAY(VARIANT)", {VT_ARRAY | VT_VARIANT, 0}},
  };
  return types;
}

// m_token is always the first token not yet consumed. Each parse method expects to start on its
// own first token and leaves m_token just behind its last one; a new method must keep to that.
class Parser {
 public:
  explicit Parser(std::string_view source) : m_lexer(source) { Advance(); }

  LibraryDescription ParseFile() {
    while (m_token.kind != TokenKind::End) {
      if (IsWord("import")) {
        SkipStatement();
        continue;
      }
      if (IsPunctuation(";")) {
        Advance();
        continue;
      }
      Attributes attributes = ParseAttributes();
      if (IsWord("library")) {
        if (m_library) Fail("a second library block");
        ParseLibrary(attributes);
      } else if (IsWord("interface")) {
        ParseInterface(attributes);
      } else {
        Fail("expected 'library' or 'interface', found " + Describe());
      }
    }
    if (!m_library) Fail("no library block");
    // The interfaces must be moved into the library before CheckCoclasses, which searches them
    // there. They are gathered apart because an interface may stand before, inside or after the
    // library block.
    m_library->interfaces = std::move(m_interfaces);
    CheckCoclasses();
    return std::move(*m_library);
  }

 private:
  // Reports the line of the current token, so it suits faults found before that token is consumed.
  // Checks made after a construct has been read pass the line they saved at its start to the other
  // overload.
  [[noreturn]] void Fail(const std::string& message) const { Fail(m_token.line, message); }
  [[noreturn]] static void Fail(int line, const std::string& message) { throw SourceFailure{line, message}; }

  std::string Describe() const {
    switch (m_token.kind) {
      case TokenKind::End: return "the end of the source";
      case TokenKind::String: return "a string";
      default: return "'" + m_token.text + "'";
    }
  }

  void Advance() { m_token = m_lexer.Next(); }
  bool IsWord(std::string_view word) const { return m_token.kind == TokenKind::Identifier && m_token.text == word; }
  bool IsPunctuation(std::string_view text) const {
    return m_token.kind == TokenKind::Punctuation && m_token.text == text;
  }

  void Expect(std::string_view text) {
    if (!IsPunctuation(text)) Fail("expected '" + std::string(text) + "', found " + Describe());
    Advance();
  }

  std::string ExpectIdentifier(std::string_view what) {
    if (m_token.kind != TokenKind::Identifier) Fail("expected " + std::string(what) + ", found " + Describe());
    std::string name = m_token.text;
    Advance();
    return name;
  }

  // The loop also stops at the end of the source, where Expect then fails, so a missing ';' is
  // reported and does not loop forever.
  void SkipStatement() {
    while (m_token.kind != TokenKind::End && !IsPunctuation(";")) Advance();
    Expect(";");
  }

  void SkipOptionalSemicolon() {
    if (IsPunctuation(";")) Advance();
  }

  // Returns an empty list when no '[' follows, so callers can call it without looking first. An
  // empty "[]" fails, because a name is required after '[' and after each comma. Repeated
  // attributes are all kept, and Find returns the first.
  Attributes ParseAttributes() {
    Attributes attributes;
    if (!IsPunctuation("[")) return attributes;
    Advance();
    while (true) {
      Attribute attribute;
      attribute.line = m_token.line;
      attribute.name = ExpectIdentifier("an attribute");
      if (m_token.kind == TokenKind::Punctuation && m_token.text == "(") {
        // These values are read as string tokens because quoted text may itself contain ')', which
        // would end a raw read too early.
        if (attribute.name == "helpstring" || attribute.name == "importlib") {
          Advance();
          if (m_token.kind != TokenKind::String) Fail("expected a string in " + attribute.name);
          attribute.value = m_token.text;
          Advance();
        } else {
          // There must be no Advance before this call: m_token is still the '(', and advancing
          // would make the lexer swallow the start of the value as a token.
          attribute.value = Trim(m_lexer.RawUntilParenthesis());
          Advance();  // the raw text ends just before ')'
        }
        Expect(")");
      }
      attributes.push_back(std::move(attribute));
      if (IsPunctuation("]")) break;
      Expect(",");
    }
    Advance();
    return attributes;
  }

  // Refusing unknown names turns a misspelt attribute into an error instead of a setting that is
  // silently lost.
  static void CheckAllowed(const Attributes& attributes, std::initializer_list<std::string_view> allowed,
                           std::string_view where) {
    for (const Attribute& attribute : attributes) {
      if (std::find(allowed.begin(), allowed.end(), attribute.name) == allowed.end())
        Fail(attribute.line, "attribute '" + attribute.name + "' is not allowed on " + std::string(where));
    }
  }

  static const Attribute* Find(const Attributes& attributes, std::string_view name) {
    for (const Attribute& attribute : attributes) {
      if (attribute.name == name) return &attribute;
    }
    return nullptr;
  }

  static std::string RequireValue(const Attribute& attribute) {
    if (!attribute.value || attribute.value->empty()) Fail(attribute.line, "attribute '" + attribute.name + "' needs a value");
    return *attribute.value;
  }

  // With no uuid there is no attribute line to report, so the error points at the current token,
  // which for all callers is the keyword such as "library" or "coclass".
  GUID RequireGuid(const Attributes& attributes, std::string_view where) const {
    const Attribute* uuid = Find(attributes, "uuid");
    if (!uuid) Fail("the " + std::string(where) + " has no uuid");
    std::optional<GUID> guid = ParseGuid(std::string_view(RequireValue(*uuid)));
    if (!guid) Fail(uuid->line, "malformed uuid '" + *uuid->value + "'");
    return *guid;
  }

  // Accepts decimal and 0x forms from -2147483648 to 4294967295, so ids can be written signed or
  // as unsigned hex. The value is held in 64 bits for the range check and then wraps into a LONG:
  // 0x80020003 is 2147614723 and becomes -2147352573. The sign and the prefix are cut off first
  // because from_chars does not accept "0x".
  static LONG ParseInteger(const Attribute& attribute) {
    std::string text = RequireValue(attribute);
    int base = 10;
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
      negative = true;
      digits.remove_prefix(1);
    }
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      base = 16;
      digits.remove_prefix(2);
    }
    LONGLONG value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
      Fail(attribute.line, "malformed number '" + text + "' in " + attribute.name);
    if (negative) value = -value;
    if (value < -2147483648LL || value > 0xFFFFFFFFLL) Fail(attribute.line, "number out of range in " + attribute.name);
    return static_cast<LONG>(static_cast<DWORD>(value));
  }

  static std::u16string HelpString(const Attributes& attributes) {
    const Attribute* help = Find(attributes, "helpstring");
    return help && help->value ? Utf8ToWide(*help->value) : std::u16string();
  }

  void ParseLibrary(const Attributes& attributes) {
    CheckAllowed(attributes, {"uuid", "version", "helpstring", "lcid"}, "a library");
    LibraryDescription library;
    library.libid = RequireGuid(attributes, "library");
    library.helpString = HelpString(attributes);
    if (const Attribute* version = Find(attributes, "version")) {
      const std::string text = RequireValue(*version);
      unsigned major = 0;
      unsigned minor = 0;
      const char* end = text.data() + text.size();
      // "1.10" gives major 1 and minor 10, and "2" gives minor 0. "1." fails because no digit
      // follows the dot, and "1.0.3" because text is left over. Both numbers must fit a WORD, as
      // the casts below would otherwise cut them.
      auto [dot, error] = std::from_chars(text.data(), end, major);
      bool ok = error == std::errc() && major <= 0xFFFF;
      if (ok && dot != end) {
        ok = *dot == '.';
        auto [last, minorError] = std::from_chars(dot + 1, end, minor);
        ok = ok && minorError == std::errc() && last == end && minor <= 0xFFFF;
      }
      if (!ok) Fail(version->line, "malformed version '" + text + "'");
      library.majorVersion = static_cast<WORD>(major);
      library.minorVersion = static_cast<WORD>(minor);
    }
    if (const Attribute* lcid = Find(attributes, "lcid")) library.lcid = static_cast<LCID>(ParseInteger(*lcid));
    Advance();
    library.name = Utf8ToWide(ExpectIdentifier("the library name"));
    // Stored before the body is read, because ParseCoclass appends to m_library while the block is
    // still open.
    m_library = std::move(library);
    Expect("{");
    while (!IsPunctuation("}")) {
      if (m_token.kind == TokenKind::End) Fail("the library block is not closed");
      // Skipped whole: nothing is loaded from the other library, so its types do not become known
      // here.
      if (IsWord("importlib")) {
        SkipStatement();
        continue;
      }
      if (IsPunctuation(";")) {
        Advance();
        continue;
      }
      Attributes inner = ParseAttributes();
      if (IsWord("interface")) {
        ParseInterface(inner);
      } else if (IsWord("coclass")) {
        ParseCoclass(inner);
      } else {
        Fail("expected 'interface' or 'coclass', found " + Describe());
      }
    }
    Advance();
    SkipOptionalSemicolon();
  }

  // Handles both a definition and a bare "interface Name;". The two are told apart only after the
  // name, and so the attributes are checked late.
  void ParseInterface(const Attributes& attributes) {
    const int line = m_token.line;
    Advance();
    const std::string name = ExpectIdentifier("the interface name");
    if (IsPunctuation(";")) {  // a reference to an interface defined elsewhere in the source
      if (!attributes.empty()) Fail(line, "a reference to interface '" + name + "' takes no attributes");
      Advance();
      // Kept with its line, because the definition may come later in the source; CheckCoclasses
      // resolves it at the end.
      m_referenced.emplace_back(name, line);
      return;
    }
    // Of these, uuid, helpstring and dual affect the description; the others are accepted so that
    // ordinary source parses, and are then dropped.
    CheckAllowed(attributes,
                 {"uuid", "helpstring", "dual", "object", "oleautomation", "nonextensible", "hidden", "pointer_default",
                  "version"},
                 "an interface");
    InterfaceDescription description;
    description.name = Utf8ToWide(name);
    description.iid = RequireGuid(attributes, "interface");
    description.helpString = HelpString(attributes);
    description.dual = Find(attributes, "dual") != nullptr;
    // m_interfaces holds those from the whole source, so a clash is found between an interface
    // inside the library block and one outside it too. Names are compared without case, uuids by
    // value.
    for (const InterfaceDescription& other : m_interfaces) {
      if (EqualsIgnoringCase(other.name, description.name)) Fail(line, "interface '" + name + "' is defined twice");
      if (other.iid == description.iid) Fail(line, "interface '" + name + "' repeats the uuid of another interface");
    }
    Expect(":");
    const int baseLine = m_token.line;
    const std::string base = ExpectIdentifier("the base interface");
    if (base != "IDispatch" && base != "IUnknown") Fail(baseLine, "the base of '" + name + "' must be IDispatch or IUnknown");
    description.dispatchable = base == "IDispatch";
    if (description.dual && !description.dispatchable) Fail(line, "dual interface '" + name + "' must derive from IDispatch");
    Expect("{");
    while (!IsPunctuation("}")) {
      if (m_token.kind == TokenKind::End) Fail("the interface '" + name + "' is not closed");
      ParseMethod(description);
    }
    Advance();
    SkipOptionalSemicolon();
    m_interfaces.push_back(std::move(description));
  }

  // Subtracting the type's own '*' lets ParseParameter treat all types alike. "BSTR*" gives 1 and
  // "IDispatch**" gives 2 - 1 = 1, both fit for a result; "IDispatch*" gives 0, fit for an input;
  // a bare "IDispatch" gives -1 and is refused in either role.
  TypeName ParseType() {
    std::string name = ExpectIdentifier("a type");
    if (name == "unsigned") name += " " + ExpectIdentifier("a type");
    if (name == "SAFEARRAY") {
      Expect("(");
      const std::string element = ExpectIdentifier("an element type");
      if (element != "VARIANT") Fail("only SAFEARRAY(VARIANT) is supported");
      Expect(")");
      name = "SAFEARRAY(VARIANT)";
    }
    auto known = KnownTypes().find(name);
    if (known == KnownTypes().end()) Fail("unknown type '" + name + "'");
    TypeName type{known->second.type, 0};
    while (IsPunctuation("*")) {
      ++type.pointers;
      Advance();
    }
    type.pointers -= known->second.pointers;
    return type;
  }

  // A parameter with neither [in] nor [out, retval] counts as an input. The direction rules are
  // tested after type and name are read, hence the saved line.
  ParameterDescription ParseParameter() {
    const int line = m_token.line;
    Attributes attributes = ParseAttributes();
    CheckAllowed(attributes, {"in", "out", "retval", "optional"}, "a parameter");
    const bool in = Find(attributes, "in") != nullptr;
    const bool out = Find(attributes, "out") != nullptr;
    ParameterDescription parameter;
    parameter.retval = Find(attributes, "retval") != nullptr;
    parameter.optional = Find(attributes, "optional") != nullptr;
    const TypeName type = ParseType();
    parameter.type = type.type;
    parameter.name = Utf8ToWide(ExpectIdentifier("a parameter name"));
    // Refuses out without retval as well as retval without out, so the checks below can use either
    // flag for both.
    if (out != parameter.retval) Fail(line, "only [out, retval] parameters are supported for results");
    if (out && in) Fail(line, "a parameter is either [in] or [out, retval]");
    if (parameter.retval && type.pointers != 1) Fail(line, "an [out, retval] parameter is a pointer to its type");
    if (!parameter.retval && type.pointers != 0) Fail(line, "an [in] parameter is passed by value");
    if (parameter.optional && parameter.type != VT_VARIANT) Fail(line, "an [optional] parameter must be a VARIANT");
    return parameter;
  }

  // Reads one method and adds it to the description only after all checks pass, so the loop near
  // the end compares it with earlier members and never with itself.
  void ParseMethod(InterfaceDescription& description) {
    const int line = m_token.line;
    Attributes attributes = ParseAttributes();
    CheckAllowed(attributes, {"id", "propget", "propput", "vararg", "helpstring", "hidden", "restricted"}, "a method");
    MemberDescription member;
    const Attribute* id = Find(attributes, "id");
    if (!id) Fail(line, "the method has no id");
    member.id = ParseInteger(*id);
    member.vararg = Find(attributes, "vararg") != nullptr;
    member.helpString = HelpString(attributes);
    const bool get = Find(attributes, "propget") != nullptr;
    const bool put = Find(attributes, "propput") != nullptr;
    if (get && put) Fail(line, "a method is not both propget and propput");
    member.kind = get ? MemberKind::PropertyGet : put ? MemberKind::PropertyPut : MemberKind::Method;
    if (ExpectIdentifier("the result type HRESULT") != "HRESULT") Fail(line, "methods return HRESULT");
    const std::string name = ExpectIdentifier("a method name");
    member.name = Utf8ToWide(name);
    Expect("(");
    // "(void)" and "()" both give an empty parameter list.
    if (IsWord("void")) {
      Advance();
    } else {
      while (!IsPunctuation(")")) {
        member.parameters.push_back(ParseParameter());
        if (IsPunctuation(")")) break;
        Expect(",");
      }
    }
    Expect(")");
    Expect(";");
    CheckMember(member, line, name);
    for (const MemberDescription& other : description.members) {
      // The one allowed sharing is a propget and a propput with the same name and id. A propget
      // Count and a propput Count, both id 3, pass; a second propget Count fails on the id, and a
      // propput Count with id 4 fails on the name.
      const bool pair = EqualsIgnoringCase(other.name, member.name) && other.id == member.id && other.kind != member.kind &&
                        other.kind != MemberKind::Method && member.kind != MemberKind::Method;
      if (pair) continue;
      if (other.id == member.id) Fail(line, "dispatch id " + std::to_string(member.id) + " is used twice");
      if (EqualsIgnoringCase(other.name, member.name)) Fail(line, "member '" + name + "' is declared twice");
    }
    description.members.push_back(std::move(member));
  }

  // Checks what can be judged only with the complete parameter list at hand.
  static void CheckMember(const MemberDescription& member, int line, const std::string& name) {
    const auto& parameters = member.parameters;
    std::set<std::u16string> names;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      // Folded because MapNamesToIds compares parameter names without case; "Value" and "value"
      // would otherwise both match one requested name.
      std::u16string folded;
      for (char16_t c : parameters[i].name) folded.push_back(FoldCase(c));
      if (!names.insert(folded).second) Fail(line, "two parameters of '" + name + "' have one name");
      // This also limits a method to one result, since of two the first could not be last.
      if (parameters[i].retval && i + 1 != parameters.size()) Fail(line, "the [out, retval] parameter must be the last");
    }
    const std::size_t inputs = member.InputCount();
    bool optionalSeen = false;
    for (std::size_t i = 0; i < inputs; ++i) {
      // The array that collects a vararg method's extra arguments may follow optional parameters;
      // any other required one may not, as leaving out the optional one would leave a gap before
      // it.
      const bool varargArray = member.vararg && i + 1 == inputs;
      if (parameters[i].optional) optionalSeen = true;
      else if (optionalSeen && !varargArray) Fail(line, "a required parameter of '" + name + "' follows an optional one");
    }
    // The test for 0 must come first, because the index inputs - 1 would wrap around on an empty
    // list.
    if (member.vararg && (inputs == 0 || parameters[inputs - 1].type != (VT_ARRAY | VT_VARIANT)))
      Fail(line, "the last [in] parameter of vararg method '" + name + "' must be SAFEARRAY(VARIANT)");
    if (member.kind == MemberKind::PropertyGet && !member.HasResult())
      Fail(line, "property '" + name + "' has no [out, retval] parameter");
    // Inputs before the value are allowed, so an indexed property can take its index first and its
    // value last.
    if (member.kind == MemberKind::PropertyPut && (member.HasResult() || inputs == 0))
      Fail(line, "property put '" + name + "' takes its value as its last [in] parameter");
  }

  // Called only from ParseLibrary, after m_library has been set, which the last step relies on.
  void ParseCoclass(const Attributes& attributes) {
    CheckAllowed(attributes, {"uuid", "helpstring", "version", "noncreatable", "appobject"}, "a coclass");
    CoclassDescription coclass;
    coclass.clsid = RequireGuid(attributes, "coclass");
    coclass.helpString = HelpString(attributes);
    Advance();
    coclass.name = Utf8ToWide(ExpectIdentifier("the coclass name"));
    Expect("{");
    while (!IsPunctuation("}")) {
      if (m_token.kind == TokenKind::End) Fail("the coclass is not closed");
      const int line = m_token.line;
      Attributes inner = ParseAttributes();
      CheckAllowed(inner, {"default", "source"}, "a coclass interface");
      if (!IsWord("interface") && !IsWord("dispinterface")) Fail("expected 'interface', found " + Describe());
      Advance();
      CoclassInterface entry;
      const std::string name = ExpectIdentifier("an interface name");
      entry.name = Utf8ToWide(name);
      entry.isDefault = Find(inner, "default") != nullptr;
      entry.isSource = Find(inner, "source") != nullptr;
      Expect(";");
      // Recorded even if the interface is already defined; all references go through the one check
      // at the end.
      m_referenced.emplace_back(name, line);
      coclass.interfaces.push_back(std::move(entry));
    }
    Advance();
    SkipOptionalSemicolon();
    m_library->coclasses.push_back(std::move(coclass));
  }

  // Interfaces named by coclasses and references must be defined in the source (outgoing
  // interfaces of other libraries excepted: IDispatch and IUnknown).
  void CheckCoclasses() const {
    // Compares names exactly, unlike the duplicate check, so a reference to "ifoo" does not find
    // "IFoo". The failure reports the line of the reference, which is why the line was stored with
    // the name.
    for (const auto& [name, line] : m_referenced) {
      if (name == "IDispatch" || name == "IUnknown") continue;
      const std::u16string wide = Utf8ToWide(name);
      const bool defined = std::any_of(m_library->interfaces.begin(), m_library->interfaces.end(),
                                       [&](const InterfaceDescription& d) { return d.name == wide; });
      if (!defined) Fail(line, "interface '" + name + "' is not defined");
    }
  }

  Lexer m_lexer;
  Token m_token;
  std::optional<LibraryDescription> m_library;
  std::vector<InterfaceDescription> m_interfaces;
  // Interface names still to be resolved, each with the line that mentions it.
  std::vector<std::pair<std::string, int>> m_referenced;
};

}  // namespace

// On failure the library member stays as the result was constructed and error is filled in. Only
// SourceFailure is caught; other exceptions, such as a failed allocation, pass to the caller.
TypeLibraryParseResult ParseTypeLibrarySource(std::string_view source) {
  // Editors may save the source with a byte-order mark.
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  TypeLibraryParseResult result;
  try {
    // The Parser's constructor already reads the first token and can throw, so it must be created
    // inside the try block.
    result.library = Parser(source).ParseFile();
  } catch (const SourceFailure& failure) {
    result.error.line = failure.line;
    result.error.message = "line " + std::to_string(failure.line) + ": " + failure.message;
  }
  return result;
}

}  // namespace ombrix::com
