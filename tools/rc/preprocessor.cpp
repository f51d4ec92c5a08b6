/*
 * Turns a script and its includes into one flat list of tokens with macros already replaced. Run
 * starts ProcessFile, which decodes a file, cuts it into logical lines and sends each to Directive
 * or Tokenize; Include leads back into ProcessFile for the nested file. All files share the macro
 * tables, the condition stack and the token list, so a definition acts on later lines, across file
 * borders too. Macro values are kept as text and tokenized where they are used.
 */
#include "tools/rc/preprocessor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "platform/base/text_conversion.h"
#include "tools/rc/expression.h"
#include "tools/rc/style_names.h"

namespace ombrix::rc {

namespace {

namespace fs = std::filesystem;

// The script itself has depth 0, so a file at depth 33 is refused; this also stops a file that
// includes itself.
constexpr int kMaximumIncludeDepth = 32;
// Limits how many different macros may be open inside one another, and with it the recursion of
// Tokenize.
constexpr std::size_t kMaximumExpansionDepth = 64;

// The system's headers whose names the predefined table stands for.
constexpr std::string_view kSystemHeaders[] = {"windows.h", "winres.h",  "afxres.h",  "winresrc.h", "winuser.h",
                                               "commctrl.h", "richedit.h", "winver.h", "verrsrc.h",  "dlgs.h",
                                               "winnt.h",   "afxres.rc", "ntverp.h",  "prsht.h"};

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// The call measures without writing and answers 0 for malformed input. It also answers 0 for a
// length of zero, so empty text is accepted beforehand.
bool IsValidUtf8(const std::string& bytes) {
  return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                              nullptr, 0) > 0;
}

// The source as UTF-8 text.
std::string DecodeSource(const std::string& bytes) {
  // A little-endian byte-order mark. FF FE 41 00 gives one unit, 0x41; an odd last byte is dropped
  // by the division.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string wide((bytes.size() - 2) / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
      wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                      (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    return ombrix::WideToUtf8(wide);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.find("code_page(65001)") != std::string::npos) return bytes;
  if (bytes.find("code_page(1252)") == std::string::npos && IsValidUtf8(bytes)) return bytes;
  return ombrix::WideToUtf8(ombrix::AnsiToWide(bytes));
}

// The lines of a source with comments removed and continued lines joined; each keeps the
// number of its first line.
std::vector<std::pair<int, std::string>> LogicalLines(const std::string& text) {
  // A small state machine over the characters. The loop runs one step past the end and sees a
  // newline there, so a last line without a line end is still delivered.
  std::vector<std::pair<int, std::string>> lines;
  std::string current;
  int number = 1, first = 1;
  bool inComment = false, inString = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\n';
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\r') continue;
    if (c == '\n') {
      ++number;
      // A string ends with its line, so a missing quote cannot swallow the lines that follow;
      // ReadString reports it later.
      inString = false;
      if (!current.empty() && current.back() == '\\' && !inComment) {
        current.pop_back();
        continue;
      }
      lines.emplace_back(first, std::move(current));
      current.clear();
      first = number;
      continue;
    }
    if (inComment) {
      if (c == '*' && next == '/') {
        inComment = false;
        // A comment counts as one space, so the words on either side of it do not fuse.
        current.push_back(' ');
        ++i;
      }
      continue;
    }
    if (inString) {
      current.push_back(c);
      // Takes the escaped character along with its backslash, so an escaped quote does not end the
      // string. A doubled quote closes the string and opens it again at once, which leaves the
      // state right.
      if (c == '\\' && next != '\n' && next != '\0') current.push_back(text[++i]);
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    // Stops in front of the newline, so the newline branch still ends the line.
    if (c == '/' && next == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '/' && next == '*') {
      inComment = true;
      ++i;
      continue;
    }
    current.push_back(c);
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Answers views into the caller's text, so that text must outlive them. The word is empty when the
// text starts with another character; "ifdef  FOO " gives "ifdef" and "FOO".
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
  text = Trim(text);
  std::size_t end = 0;
  while (end < text.size() && IsIdentifierPart(text[end])) ++end;
  return {text.substr(0, end), Trim(text.substr(end))};
}

// Replaces defined(NAME) and defined NAME by 1 or 0 before macros are expanded.
template <class IsDefined>
std::string ResolveDefined(std::string_view text, IsDefined isDefined) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Looks at both neighbours so that longer names such as undefined or defined_x stay untouched.
    if (text.compare(i, 7, "defined") == 0 && (i == 0 || !IsIdentifierPart(text[i - 1])) &&
        (i + 7 >= text.size() || !IsIdentifierPart(text[i + 7]))) {
      std::size_t j = i + 7;
      while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
      const bool parenthesised = j < text.size() && text[j] == '(';
      if (parenthesised) ++j;
      while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
      const std::size_t start = j;
      while (j < text.size() && IsIdentifierPart(text[j])) ++j;
      const std::string name(text.substr(start, j - start));
      while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
      if (parenthesised && j < text.size() && text[j] == ')') ++j;
      // The spaces keep the digit apart from its neighbours: defined(A)&&B becomes " 1 &&B" when A
      // is defined. This has to happen before expansion, which would put A's value in place of its
      // name.
      out += isDefined(name) ? " 1 " : " 0 ";
      i = j;
      continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

// The caller must have checked for a hex digit; 'b' gives 98 - 97 + 10 = 11.
char16_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<char16_t>(c - '0');
  return static_cast<char16_t>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// A string literal from its opening quote; answers the index after the closing quote.
std::size_t ReadString(std::string_view text, std::size_t i, bool wide, Token& token) {
  std::string run;  // plain UTF-8 text not yet converted
  // Plain characters gather in run and are converted together, so a multi-byte UTF-8 sequence is
  // not cut. Before an escape adds its own unit, run must be flushed, or the characters would
  // change order.
  auto flush = [&] {
    token.string += ombrix::Utf8ToWide(run);
    run.clear();
  };
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Two quotes in a row stand for one quote inside the string.
      if (i + 1 < text.size() && text[i + 1] == '"') {
        run.push_back('"');
        ++i;
        continue;
      }
      flush();
      return i + 1;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      run.push_back(c);
      continue;
    }
    const char e = text[++i];
    switch (e) {
      case 'n': run.push_back('\n'); break;
      case 't': run.push_back('\t'); break;
      case 'r': run.push_back('\r'); break;
      case 'a': run.push_back('\b'); break;  // what menus use to right-align the rest
      case '\\': run.push_back('\\'); break;
      case '"': run.push_back('"'); break;
      // Reads at most two digits in a narrow string and four in a wide one: "\x41B" is 0x41
      // followed by B, while L"\x41B" is the single unit 0x41B. A narrow value is a byte of the
      // ANSI code page and is converted from there.
      case 'x': case 'X': {
        flush();
        char16_t value = 0;
        std::size_t digits = 0;
        while (digits < (wide ? 4u : 2u) && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
          value = static_cast<char16_t>(value * 16 + HexValue(text[++i]));
          ++digits;
        }
        token.string += wide ? std::u16string(1, value) : ombrix::AnsiToWide(std::string(1, static_cast<char>(value)));
        break;
      }
      default:
        // Up to three octal digits: \101 gives (1 * 8 + 0) * 8 + 1 = 65, the letter A.
        if (e >= '0' && e <= '7') {
          flush();
          unsigned value = static_cast<unsigned>(e - '0');
          for (int digits = 1; digits < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++digits)
            value = value * 8 + static_cast<unsigned>(text[++i] - '0');
          token.string += wide ? std::u16string(1, static_cast<char16_t>(value))
                               : ombrix::AnsiToWide(std::string(1, static_cast<char>(value)));
        } else {
          // An unknown escape keeps its backslash, so a file name like "res\icon.ico" comes
          // through whole.
          run.push_back('\\');
          run.push_back(e);
        }
    }
  }
  throw CompileError(token.where, "unterminated string");
}

}  // namespace

// The file source is held by reference and must outlive this object.
Preprocessor::Preprocessor(SourceFiles& files, std::vector<fs::path> includeDirectories)
    : m_files(files), m_includeDirectories(std::move(includeDirectories)) {}

std::vector<Token> Preprocessor::Run(const fs::path& script) {
  ProcessFile(script, Location{script.string(), 0}, false, 0);
  if (!m_conditions.empty()) throw CompileError(Location{script.string(), 0}, "#if without #endif");
  Token end;
  // The End token borrows the place of the last real token, so that an error about a script that
  // stops too early points there.
  end.where = m_tokens.empty() ? Location{script.string(), 1} : m_tokens.back().where;
  m_tokens.push_back(end);
  // The list is moved out, while macros, include folders and dependencies stay; Locate can still
  // be used afterwards.
  return std::move(m_tokens);
}

// Tries a candidate by reading it, and the first readable one wins. An absolute name is its own
// sole candidate.
std::optional<fs::path> Preprocessor::Locate(const fs::path& name, const fs::path& from) {
  std::vector<fs::path> candidates;
  if (name.is_absolute()) {
    candidates.push_back(name);
  } else {
    candidates.push_back(from.parent_path() / name);
    for (const auto& directory : m_includeDirectories) candidates.push_back(directory / name);
  }
  for (const auto& candidate : candidates)
    if (m_files.Read(candidate)) return candidate.lexically_normal();
  return std::nullopt;
}

void Preprocessor::ProcessFile(const fs::path& path, const Location& includedFrom, bool directivesOnly, int depth) {
  if (depth > kMaximumIncludeDepth) throw CompileError(includedFrom, "#include nested too deeply");
  const auto bytes = m_files.Read(path);
  if (!bytes) throw CompileError(includedFrom, "cannot read " + path.string());
  // A file included twice is listed twice.
  m_dependencies.push_back(path);
  // The condition stack must have the same depth again at the end of the file, so an #if cannot be
  // left open for the includer to close.
  const std::size_t conditionDepth = m_conditions.size();
  for (const auto& [number, line] : LogicalLines(DecodeSource(*bytes))) {
    const Location where{path.string(), number};
    const std::string_view text = Trim(line);
    if (text.starts_with('#')) {
      // Directives are passed on even in a skipped region, because nested #if and #endif lines
      // must still be counted there.
      Directive(text.substr(1), where, directivesOnly, depth);
    } else if (Active() && !directivesOnly && !text.empty()) {
      // Starts empty for the line: it holds the macros now being expanded, against endless
      // recursion.
      std::set<std::string> expanding;
      Tokenize(text, where, m_tokens, expanding);
    }
  }
  if (m_conditions.size() != conditionDepth) throw CompileError(Location{path.string(), 0}, "#if without #endif in this file");
}

void Preprocessor::Directive(std::string_view line, const Location& where, bool directivesOnly, int depth) {
  auto [name, rest] = SplitWord(line);
  if (name == "if" || name == "ifdef" || name == "ifndef") {
    // Inside a skipped region the expression is not evaluated, so it cannot raise an error, but
    // the condition is still pushed to pair with its #endif.
    const bool parent = Active();
    bool value = false;
    // For #ifndef the comparison is with false: an undefined name gives false == false, so the
    // branch is active.
    if (parent) value = name == "if" ? Evaluate(rest, where) : IsDefined(std::string(SplitWord(rest).first)) == (name == "ifdef");
    m_conditions.push_back({parent && value, value, parent});
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (m_conditions.empty()) throw CompileError(where, "#" + std::string(name) + " without #if");
    auto& condition = m_conditions.back();
    if (name == "endif") {
      m_conditions.pop_back();
    } else if (condition.taken || !condition.parentActive) {
      // An earlier branch was chosen or the surrounding region is skipped, so the expression of an
      // #elif is left unread.
      condition.active = false;
    } else {
      // For #if 0, #elif 1, #else: the #elif becomes active and sets taken, which then switches
      // the #else off.
      condition.active = name == "else" || Evaluate(rest, where);
      condition.taken = condition.active;
    }
    return;
  }
  if (!Active()) return;
  if (name == "include") return Include(rest, where, depth);
  if (name == "define") {
    auto [macro, value] = SplitWord(rest);
    if (macro.empty() || !IsIdentifierStart(macro.front())) throw CompileError(where, "macro name expected after #define");
    // The parenthesis counts when it touches the name: F(x) is function-like, while F (1) defines
    // F as "(1)".
    const std::size_t after = rest.find(macro) + macro.size();
    if (after < rest.size() && rest[after] == '(') {
      m_macros.erase(std::string(macro));  // function-like macros are not expanded
      return;
    }
    // The value is stored unexpanded, so names in it are looked up at the place of use.
    m_macros[std::string(macro)] = std::string(value);
    m_undefined.erase(std::string(macro));
    return;
  }
  if (name == "undef") {
    const std::string macro(SplitWord(rest).first);
    m_macros.erase(macro);
    // Remembered because predefined names come from a fixed table and cannot be erased from
    // m_macros; a later #define lifts it.
    m_undefined.insert(macro);
    return;
  }
  if (name == "error" && !directivesOnly) throw CompileError(where, "#error " + std::string(rest));
  // #pragma (the code page is read with the source), #line and others change nothing here.
}

void Preprocessor::Include(std::string_view argument, const Location& where, int depth) {
  argument = Trim(argument);
  const bool quoted = argument.starts_with('"');
  if (argument.size() < 2 || !(quoted || argument.starts_with('<'))) throw CompileError(where, "#include expects \"file\" or <file>");
  const std::size_t close = argument.find(quoted ? '"' : '>', 1);
  if (close == std::string_view::npos) throw CompileError(where, "unterminated file name in #include");
  std::string name(argument.substr(1, close - 1));
  // Scripts may use backslashes as folder separators; forward slashes work for both kinds of path.
  std::replace(name.begin(), name.end(), '\\', '/');
  const auto found = Locate(name, where.file);
  if (!found) {
    // A real file has been looked for first, so the list serves as a fallback. The folder part is
    // dropped and case ignored, so sys/WINDOWS.H matches too.
    const std::string lower = Lower(fs::path(name).filename().string());
    if (std::find(std::begin(kSystemHeaders), std::end(kSystemHeaders), lower) != std::end(kSystemHeaders)) return;
    throw CompileError(where, "cannot find include file \"" + name + "\"");
  }
  const std::string extension = Lower(found->extension().string());
  // The mode follows from the extension of the file found and is not inherited from the includer.
  const bool header = extension == ".h" || extension == ".hh" || extension == ".hpp" || extension == ".c";
  ProcessFile(*found, where, header, depth + 1);
}

bool Preprocessor::IsDefined(const std::string& name) const {
  // A definition by the script comes first; a predefined name counts until it is undefined.
  return m_macros.count(name) > 0 || (PredefinedValue(name) && !m_undefined.count(name));
}

bool Preprocessor::Evaluate(std::string_view expression, const Location& where) {
  const std::string resolved = ResolveDefined(expression, [&](const std::string& name) { return IsDefined(name); });
  std::vector<Token> tokens;
  std::set<std::string> expanding;
  Tokenize(resolved, where, tokens, expanding);
  Token end;
  end.where = where;
  // The closing End token marks where the expression must stop; the check after parsing uses it to
  // find leftover text.
  tokens.push_back(end);
  std::size_t position = 0;
  ExpressionParser parser(tokens, position, true);
  const long long value = parser.Parse();
  if (tokens[position].kind != Token::Kind::End) throw CompileError(where, "unexpected text after the #if expression");
  return value != 0;
}

void Preprocessor::Tokenize(std::string_view text, const Location& where, std::vector<Token>& out,
                            std::set<std::string>& expanding) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    Token token;
    token.where = where;
    // Tested before identifiers, otherwise the L would be read as a name of its own.
    if ((c == 'L' || c == 'l') && i + 1 < text.size() && text[i + 1] == '"') {
      token.kind = Token::Kind::String;
      token.wide = true;
      i = ReadString(text, i + 1, true, token);
    } else if (c == '"') {
      token.kind = Token::Kind::String;
      i = ReadString(text, i, false, token);
    } else if (IsIdentifierStart(c)) {
      std::size_t end = i;
      while (end < text.size() && IsIdentifierPart(text[end])) ++end;
      const std::string name(text.substr(i, end - i));
      i = end;
      auto macro = m_macros.find(name);
      // A macro already being expanded is left as an identifier, so a macro defined as its own
      // name yields that name once.
      if (macro != m_macros.end() && !expanding.count(name)) {
        if (expanding.size() >= kMaximumExpansionDepth) throw CompileError(where, "macro expansion nested too deeply");
        expanding.insert(name);
        // The tokens go straight to out and carry the place of use. An empty macro adds none.
        Tokenize(macro->second, where, out, expanding);
        expanding.erase(name);
        continue;
      }
      if (macro == m_macros.end() && !m_undefined.count(name)) {
        if (auto value = PredefinedValue(name)) {
          token.kind = Token::Kind::Number;
          token.number = *value;
          // The number keeps its name as text, so error messages show the name.
          token.text = name;
          out.push_back(std::move(token));
          continue;
        }
      }
      token.kind = Token::Kind::Identifier;
      token.text = name;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      token.kind = Token::Kind::Number;
      unsigned long long value = 0;
      std::size_t end = i;
      // Without the 0x prefix the digits are decimal, a leading zero included: 010 is ten.
      if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        end = i + 2;
        while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) value = value * 16 + HexValue(text[end++]);
      } else {
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) value = value * 10 + static_cast<unsigned>(text[end++] - '0');
      }
      // strchr also finds the terminating NUL, hence the separate test for it. An L suffix is
      // remembered because it decides whether raw data takes two or four bytes.
      while (end < text.size() && text[end] != '\0' && std::strchr("uUlL", text[end])) {
        if (text[end] == 'l' || text[end] == 'L') token.isLong = true;
        ++end;
      }
      if (end < text.size() && IsIdentifierPart(text[end])) throw CompileError(where, "malformed number");
      token.number = static_cast<long long>(value);
      token.text = std::string(text.substr(i, end - i));
      i = end;
    } else {
      static constexpr std::string_view kTwo[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
      // Two-character operators are tried first, or << would fall apart into two < tokens.
      const std::string_view two = text.substr(i, 2);
      token.kind = Token::Kind::Punctuation;
      if (std::find(std::begin(kTwo), std::end(kTwo), two) != std::end(kTwo)) {
        token.text = std::string(two);
        i += 2;
      } else if (c != '\0' && std::strchr(",|{}()+-*/~!&^%<>=;", c)) {
        token.text = std::string(1, c);
        ++i;
      } else {
        throw CompileError(where, "unexpected character '" + std::string(1, c) + "'");
      }
    }
    out.push_back(std::move(token));
  }
}

}  // namespace ombrix::rc
