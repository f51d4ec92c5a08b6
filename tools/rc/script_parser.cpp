/*
 * A recursive-descent parser that turns the token list into encoded resources. Parse repeats
 * Statement until the End token; Statement reads a name and a type and calls the method for that
 * type. Dialogs, menus and version data are first gathered in template structures and encoded once
 * complete, then Add stores the bytes under type, name and the current language. All methods share
 * m_position: each starts at the first unread token and leaves it behind what it has read.
 */
#include "tools/rc/script_parser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/base/text_conversion.h"
#include "platform/base/version_info.h"
#include "tools/rc/expression.h"
#include "tools/rc/icon_file.h"

namespace ombrix::rc {

namespace {

using resources::ResourceKey;

constexpr WORD kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtRcData = 10, kRtGroupIcon = 14,
               kRtVersion = 16, kRtHtml = 23, kRtDlgInit = 240;
constexpr DWORD kChild = 0x40000000, kVisible = 0x10000000, kPopup = 0x80000000, kBorder = 0x00800000,
                kSysMenu = 0x00080000, kCaption = 0x00C00000, kGroup = 0x00020000, kTabStop = 0x00010000;
// Bounds the recursion of BLOCK and POPUP; the outermost level is 0, so level 17 is refused.
constexpr int kMaximumNesting = 16;

// One control statement: whether a title comes before its id, and which class and style it
// implies.
struct ControlKind {
  std::string_view keyword;
  bool hasText;
  WORD windowClass;
  DWORD style;
};

// The styles lack the child and visible bits, which DialogControl adds: DEFPUSHBUTTON has
// 0x00010001 here and ends as 0x50010001.
constexpr ControlKind kControls[] = {
    {"LTEXT", true, resources::kStaticClass, 0x0 | kGroup},
    {"RTEXT", true, resources::kStaticClass, 0x2 | kGroup},
    {"CTEXT", true, resources::kStaticClass, 0x1 | kGroup},
    {"PUSHBUTTON", true, resources::kButtonClass, 0x0 | kTabStop},
    {"DEFPUSHBUTTON", true, resources::kButtonClass, 0x1 | kTabStop},
    {"PUSHBOX", true, resources::kButtonClass, 0xA | kTabStop},
    {"CHECKBOX", true, resources::kButtonClass, 0x2 | kTabStop},
    {"AUTOCHECKBOX", true, resources::kButtonClass, 0x3 | kTabStop},
    {"RADIOBUTTON", true, resources::kButtonClass, 0x4 | kTabStop},
    {"AUTORADIOBUTTON", true, resources::kButtonClass, 0x9 | kTabStop},
    {"STATE3", true, resources::kButtonClass, 0x5 | kTabStop},
    {"AUTO3STATE", true, resources::kButtonClass, 0x6 | kTabStop},
    {"GROUPBOX", true, resources::kButtonClass, 0x7},
    {"EDITTEXT", false, resources::kEditClass, 0x0 | kBorder | kTabStop},
    {"COMBOBOX", false, resources::kComboBoxClass, 0x1 | kTabStop},
    {"LISTBOX", false, resources::kListBoxClass, 0x1 | kBorder},
    {"SCROLLBAR", false, resources::kScrollBarClass, 0x0},
};

// Class names that CONTROL statements give as text and templates hold as numbers.
constexpr std::pair<std::string_view, WORD> kClassNames[] = {
    {"BUTTON", resources::kButtonClass},     {"EDIT", resources::kEditClass},
    {"STATIC", resources::kStaticClass},     {"LISTBOX", resources::kListBoxClass},
    {"SCROLLBAR", resources::kScrollBarClass}, {"COMBOBOX", resources::kComboBoxClass}};

// The common controls' class-name macros.
constexpr std::pair<std::string_view, std::u16string_view> kClassMacros[] = {
    {"WC_TREEVIEW", u"SysTreeView32"},       {"WC_LISTVIEW", u"SysListView32"},
    {"WC_TABCONTROL", u"SysTabControl32"},   {"WC_COMBOBOXEX", u"ComboBoxEx32"},
    {"WC_LINK", u"SysLink"},                 {"TOOLBARCLASSNAME", u"ToolbarWindow32"},
    {"RICHEDIT_CLASS", u"RichEdit20W"},      {"PROGRESS_CLASS", u"msctls_progress32"},
    {"UPDOWN_CLASS", u"msctls_updown32"},    {"TRACKBAR_CLASS", u"msctls_trackbar32"},
    {"STATUSCLASSNAME", u"msctls_statusbar32"}};

// Accepted for the sake of existing scripts and skipped; they leave no trace in the output.
constexpr std::string_view kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE",
                                               "DISCARDABLE", "PURE", "IMPURE", "SHARED", "NONSHARED"};

// Changes ASCII letters alone, so other letters in resource names keep their case.
std::u16string Upper(std::u16string text) {
  for (auto& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return text;
}

std::string UpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

void PutWord(std::vector<BYTE>& out, WORD value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

// Low word first and low byte first within it: 0x12345678 becomes 78 56 34 12.
void PutDword(std::vector<BYTE>& out, DWORD value) {
  PutWord(out, static_cast<WORD>(value));
  PutWord(out, static_cast<WORD>(value >> 16));
}

// The form used in error messages: the name itself, or the id in decimal.
std::string KeyText(const ResourceKey& key) {
  return key.IsNamed() ? ombrix::WideToUtf8(key.name) : std::to_string(key.id);
}

}  // namespace

ScriptParser::ScriptParser(std::vector<Token> tokens, Preprocessor& preprocessor, SourceFiles& files)
    : m_tokens(std::move(tokens)),
      m_preprocessor(preprocessor),
      m_files(files),
      m_language(resources::kEnglishUnitedStates) {
  // Peek and Next take the size minus one, and the parsing loops rely on meeting an End token, so
  // the list must be non-empty and end in one.
  if (m_tokens.empty() || m_tokens.back().kind != Token::Kind::End) m_tokens.push_back(Token{});
}

// Looking beyond the list answers its last token, the End.
const Token& ScriptParser::Peek(std::size_t ahead) const { return m_tokens[std::min(m_position + ahead, m_tokens.size() - 1)]; }

// Does not move past the End token, so calling it there repeatedly is harmless. The answer refers
// into m_tokens and stays usable after the position moves on.
const Token& ScriptParser::Next() {
  const Token& token = Peek();
  if (m_position < m_tokens.size() - 1) ++m_position;
  return token;
}

// Leaves by exception, so code after a call may count on the checked condition.
void ScriptParser::Fail(const Token& at, const std::string& message) const {
  std::string found;
  switch (at.kind) {
    case Token::Kind::End: found = "the end of the script"; break;
    case Token::Kind::String: found = "a string"; break;
    default: found = "'" + at.text + "'";
  }
  throw CompileError(at.where, message + " (found " + found + ")");
}

// Consumes the token on a match and otherwise leaves the position alone, so callers can try one
// keyword after another.
bool ScriptParser::AcceptKeyword(std::string_view keyword) {
  if (!Peek().IsKeyword(keyword)) return false;
  Next();
  return true;
}

bool ScriptParser::AcceptComma() {
  if (!Peek().IsPunctuation(",")) return false;
  Next();
  return true;
}

void ScriptParser::ExpectComma() {
  if (!AcceptComma()) Fail(Peek(), "',' expected");
}

// Both spellings are accepted, here and in AtEnd, and the pair need not match: BEGIN may be closed
// by a brace.
bool ScriptParser::AtBegin() const { return Peek().IsKeyword("BEGIN") || Peek().IsPunctuation("{"); }

bool ScriptParser::AtEnd() const { return Peek().IsKeyword("END") || Peek().IsPunctuation("}"); }

void ScriptParser::ExpectBegin() {
  if (!AtBegin()) Fail(Peek(), "BEGIN or '{' expected");
  Next();
}

// The expression parser works on this parser's own position, so the tokens of the expression are
// consumed when it returns.
long long ScriptParser::Number() {
  ExpressionParser parser(m_tokens, m_position, false);
  return parser.Parse();
}

// Keeps the low 16 bits, so an id of -1 becomes 0xFFFF.
WORD ScriptParser::Word() { return static_cast<WORD>(Number()); }

// Applies the terms from left to right to the initial value. From 0x50000000, NOT 0x10000000 | 0x4
// first gives 0x40000000 and then 0x40000004.
DWORD ScriptParser::Flags(DWORD initial) {
  DWORD value = initial;
  do {
    const bool cleared = AcceptKeyword("NOT");
    // Takes one term at a time rather than a full expression, so that a NOT can be noticed after
    // each bar.
    ExpressionParser parser(m_tokens, m_position, false);
    const auto term = static_cast<DWORD>(parser.ParseTerm());
    value = cleared ? value & ~term : value | term;
  } while (Peek().IsPunctuation("|") && (Next(), true));
  return value;
}

// Adjacent strings without a comma join: "ab" "cd" gives abcd.
std::u16string ScriptParser::String() {
  if (Peek().kind != Token::Kind::String) Fail(Peek(), "string expected");
  std::u16string text = Next().string;
  while (Peek().kind == Token::Kind::String) text += Next().string;
  return text;
}

// A name the script has defined as a number arrives here as that number, so an identifier left
// over is a real name. Names are stored in upper case, which makes About and ABOUT the same
// resource. NOT is kept out because it can begin a numeric expression.
ResourceKey ScriptParser::Key() {
  const Token& token = Peek();
  if (token.kind == Token::Kind::Identifier && !token.IsKeyword("NOT")) {
    Next();
    return ResourceKey::Named(Upper(ombrix::Utf8ToWide(token.text)));
  }
  if (token.kind == Token::Kind::String) {
    Next();
    if (token.string.empty()) Fail(token, "a resource name must not be empty");
    return ResourceKey::Named(Upper(token.string));
  }
  return ResourceKey::Number(Word());
}

void ScriptParser::SkipMemoryOptions() {
  while (std::any_of(std::begin(kMemoryOptions), std::end(kMemoryOptions), [&](std::string_view o) { return Peek().IsKeyword(o); }))
    Next();
}

// The writer is moved out, so a parser serves for one call.
resources::DirectoryWriter ScriptParser::Parse() {
  while (Peek().kind != Token::Kind::End) Statement();
  return std::move(m_writer);
}

// Uses the language in force at the moment of the call, so LANGUAGE options must have been read
// before. The writer refuses a second resource with the same type, name and language.
void ScriptParser::Add(const Token& at, const ResourceKey& type, const ResourceKey& name, std::vector<BYTE> data) {
  if (!m_writer.Add(type, name, m_language, std::move(data)))
    throw CompileError(at.where, "resource " + KeyText(name) + " of type " + KeyText(type) + " is defined twice");
}

void ScriptParser::Statement() {
  const Token& first = Peek();
  if (AcceptKeyword("LANGUAGE")) {
    const WORD primary = Word();
    ExpectComma();
    // At this level the language stays in force for the statements that follow.
    m_language = resources::MakeLanguage(primary, Word());
    return;
  }
  if (AcceptKeyword("STRINGTABLE")) return StringTable();
  if (first.IsKeyword("VERSION") || first.IsKeyword("CHARACTERISTICS")) {
    Next();
    // The value is read to get past it and then dropped.
    Number();
    return;
  }
  if (first.IsPunctuation(";")) {
    Next();
    return;
  }
  const ResourceKey name = Key();
  const Token& type = Peek();
  if (type.kind == Token::Kind::End) Fail(type, "resource type expected after the name " + KeyText(name));
  // Restored at the end, so that a LANGUAGE option inside a dialog holds for that dialog alone.
  const WORD savedLanguage = m_language;
  if (AcceptKeyword("VERSIONINFO")) {
    VersionInfo(type, name);
  } else if (AcceptKeyword("DIALOGEX")) {
    Dialog(type, name, true);
  } else if (AcceptKeyword("DIALOG")) {
    Dialog(type, name, false);
  } else if (AcceptKeyword("MENU")) {
    Menu(type, name);
  } else if (AcceptKeyword("ICON")) {
    SkipMemoryOptions();
    // Reading the file consumes its name token; the reference is kept for the place of a later
    // error.
    const Token& file = Peek();
    std::string error;
    const auto icon = ReadIconFile(ReadDataFile(file), error);
    if (!icon) throw CompileError(file.where, error);
    // Image ids run on through the whole script. If the next id is 4 and the file holds three
    // images, they become 4, 5 and 6, the group names those, and the next icon starts at 7.
    const WORD firstId = m_nextIconId;
    for (const auto& image : icon->images) Add(type, ResourceKey::Number(kRtIcon), ResourceKey::Number(m_nextIconId++), image);
    Add(type, ResourceKey::Number(kRtGroupIcon), name, icon->Group(firstId));
  } else if (AcceptKeyword("BITMAP")) {
    SkipMemoryOptions();
    const Token& file = Peek();
    const std::string bytes = ReadDataFile(file);
    // The first 14 bytes are the BMP file header, which a bitmap resource does not carry. The size
    // test also keeps begin() + 14 within the data.
    if (bytes.size() < 14 || !bytes.starts_with("BM")) throw CompileError(file.where, "not a BMP file");
    Add(type, ResourceKey::Number(kRtBitmap), name, std::vector<BYTE>(bytes.begin() + 14, bytes.end()));
  } else {
    static constexpr std::string_view kUnsupported[] = {"MENUEX", "ACCELERATORS", "CURSOR", "FONT", "MESSAGETABLE",
                                                        "TOOLBAR", "TEXTINCLUDE", "DESIGNINFO"};
    // Without this test the Key call below would accept these words as names of custom resource
    // types and store wrong data silently.
    for (auto keyword : kUnsupported)
      if (type.IsKeyword(keyword)) Fail(type, std::string(keyword) + " resources are not supported");
    ResourceKey typeKey;
    if (AcceptKeyword("RCDATA")) typeKey = ResourceKey::Number(kRtRcData);
    else if (AcceptKeyword("HTML")) typeKey = ResourceKey::Number(kRtHtml);
    else if (AcceptKeyword("DLGINIT")) typeKey = ResourceKey::Number(kRtDlgInit);
    else typeKey = Key();
    SkipMemoryOptions();
    // A string here names a file with the contents; otherwise the data must follow between BEGIN
    // and END.
    if (Peek().kind == Token::Kind::String) FileResource(type, typeKey, name);
    else InlineData(type, typeKey, name);
  }
  m_language = savedLanguage;
}

void ScriptParser::StringTable() {
  // Language options in front of BEGIN hold for this table, and the earlier language comes back
  // after END.
  const WORD saved = m_language;
  for (;;) {
    SkipMemoryOptions();
    if (AcceptKeyword("LANGUAGE")) {
      const WORD primary = Word();
      ExpectComma();
      m_language = resources::MakeLanguage(primary, Word());
    } else if (AcceptKeyword("VERSION") || AcceptKeyword("CHARACTERISTICS")) {
      Number();
    } else {
      break;
    }
  }
  ExpectBegin();
  while (!AtEnd()) {
    const Token& at = Peek();
    // Stops the loop at the end of the script, where no END can follow.
    if (at.kind == Token::Kind::End) Fail(at, "END expected to close STRINGTABLE");
    const WORD id = Word();
    // The comma between id and text is optional.
    AcceptComma();
    const std::u16string text = String();
    // Strings are added one by one, not through Add; an id already used in the same language is
    // refused.
    if (!m_writer.AddString(id, m_language, text)) throw CompileError(at.where, "string " + std::to_string(id) + " is defined twice");
  }
  Next();
  m_language = saved;
}

void ScriptParser::VersionInfo(const Token& at, const ResourceKey& name) {
  // The fixed part of the version data as 13 values in the order they are written. Slots 2 to 5
  // hold the file and product versions, 6 to 10 the mask, flags, system, type and subtype; what
  // the script leaves out keeps the value given here.
  DWORD fixed[13] = {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, 0, 0, 0, 0, 0x3F, 0, 0x40004, 0, 0, 0, 0};
  // Packs up to four numbers into two values: 1,2,3,4 gives 0x00010002 and 0x00030004. Missing
  // numbers count as 0, so 1,2 leaves the second value 0.
  auto versionPair = [&](DWORD& ms, DWORD& ls) {
    WORD parts[4] = {};
    for (int i = 0; i < 4; ++i) {
      parts[i] = Word();
      if (!AcceptComma()) break;
    }
    ms = (DWORD{parts[0]} << 16) | parts[1];
    ls = (DWORD{parts[2]} << 16) | parts[3];
  };
  for (;;) {
    if (AcceptKeyword("FILEVERSION")) versionPair(fixed[2], fixed[3]);
    else if (AcceptKeyword("PRODUCTVERSION")) versionPair(fixed[4], fixed[5]);
    else if (AcceptKeyword("FILEFLAGSMASK")) fixed[6] = Flags(0);
    else if (AcceptKeyword("FILEFLAGS")) fixed[7] = Flags(0);
    else if (AcceptKeyword("FILEOS")) fixed[8] = Flags(0);
    else if (AcceptKeyword("FILETYPE")) fixed[9] = Flags(0);
    else if (AcceptKeyword("FILESUBTYPE")) fixed[10] = Flags(0);
    else break;
  }
  resources::VersionNode root;
  root.key = u"VS_VERSION_INFO";
  for (DWORD part : fixed) PutDword(root.value, part);
  // The length of binary data is in bytes: 13 values of 4 bytes make 52.
  root.valueLength = static_cast<WORD>(root.value.size());
  ExpectBegin();
  VersionChildren(root.children, 0);
  Add(at, ResourceKey::Number(kRtVersion), name, resources::EncodeVersionNode(root));
}

// Reads the entries of one block up to and including its END, so the caller must already have
// taken the BEGIN. The end of the script falls into the error branch, which keeps the loop from
// running on.
void ScriptParser::VersionChildren(std::vector<resources::VersionNode>& children, int depth) {
  if (depth > kMaximumNesting) Fail(Peek(), "BLOCK nested too deeply");
  while (!AtEnd()) {
    resources::VersionNode node;
    if (AcceptKeyword("BLOCK")) {
      node.key = String();
      node.text = true;
      ExpectBegin();
      VersionChildren(node.children, depth + 1);
    } else if (AcceptKeyword("VALUE")) {
      node.key = String();
      bool text = false;
      // A VALUE without a comma is allowed and stays empty.
      while (AcceptComma()) {
        if (Peek().kind == Token::Kind::String) {
          text = true;
          for (char16_t c : String()) PutWord(node.value, c);
        } else {
          // Noted before Number moves past the token. The L suffix selects four bytes; without it
          // 0x409, 1200 becomes 09 04 B0 04.
          const bool isLong = Peek().isLong;
          const auto value = static_cast<DWORD>(Number());
          if (isLong) PutDword(node.value, value);
          else PutWord(node.value, static_cast<WORD>(value));
        }
      }
      node.text = text;
      if (text) PutWord(node.value, 0);
      // Text is counted in UTF-16 units with the final NUL, other data in bytes: "1.0" takes 8
      // bytes and has length 4, while the two words of a translation have length 4 as well.
      node.valueLength = static_cast<WORD>(text ? node.value.size() / 2 : node.value.size());
    } else {
      Fail(Peek(), "BLOCK, VALUE or END expected in VERSIONINFO");
    }
    children.push_back(std::move(node));
  }
  Next();
}

// Reads position, options and controls in script order and encodes the template at the end, when
// its controls are known.
void ScriptParser::Dialog(const Token& at, const ResourceKey& name, bool extended) {
  resources::DialogTemplate dialog;
  SkipMemoryOptions();
  dialog.x = static_cast<SHORT>(Number());
  ExpectComma();
  dialog.y = static_cast<SHORT>(Number());
  ExpectComma();
  dialog.cx = static_cast<SHORT>(Number());
  ExpectComma();
  dialog.cy = static_cast<SHORT>(Number());
  // The help id belongs to DIALOGEX; after DIALOG a comma here is an error.
  if (extended && AcceptComma()) dialog.helpId = static_cast<DWORD>(Number());
  // The style without a STYLE option, 0x80880000; STYLE replaces it entirely.
  dialog.style = kPopup | kBorder | kSysMenu;
  // CAPTION adds its style bits after the loop, because a STYLE option further down would
  // overwrite them.
  bool captioned = false;
  while (!AtBegin()) {
    const Token& option = Peek();
    if (AcceptKeyword("STYLE")) {
      dialog.style = Flags(0);
    } else if (AcceptKeyword("EXSTYLE")) {
      dialog.exStyle = Flags(0);
    } else if (AcceptKeyword("CAPTION")) {
      dialog.title = String();
      captioned = true;
    } else if (AcceptKeyword("FONT")) {
      resources::DialogFont font;
      font.pointSize = Word();
      ExpectComma();
      font.typeface = String();
      // Weight, italic and charset may each be left off from the end; a field not given keeps the
      // default of DialogFont.
      if (AcceptComma()) font.weight = Word();
      if (AcceptComma()) font.italic = static_cast<BYTE>(Number());
      if (AcceptComma()) font.charset = static_cast<BYTE>(Number());
      dialog.font = std::move(font);
    } else if (AcceptKeyword("MENU")) {
      const ResourceKey menu = Key();
      // A template name holds either a number or text, and an empty optional marks the text form.
      dialog.menu = menu.IsNamed() ? resources::TemplateName{std::nullopt, menu.name} : resources::TemplateName{menu.id, {}};
    } else if (AcceptKeyword("CLASS")) {
      const ResourceKey windowClass = Key();
      dialog.windowClass = windowClass.IsNamed() ? resources::TemplateName{std::nullopt, windowClass.name}
                                                 : resources::TemplateName{windowClass.id, {}};
    } else if (AcceptKeyword("LANGUAGE")) {
      const WORD primary = Word();
      ExpectComma();
      m_language = resources::MakeLanguage(primary, Word());
    } else if (AcceptKeyword("VERSION") || AcceptKeyword("CHARACTERISTICS")) {
      Number();
    } else {
      // Also catches the end of the script, so a dialog without BEGIN cannot loop for ever.
      Fail(option, "dialog option or BEGIN expected");
    }
  }
  if (captioned) dialog.style |= kCaption;
  Next();
  while (!AtEnd()) DialogControl(dialog, extended);
  Next();
  Add(at, ResourceKey::Number(kRtDialog), name, resources::EncodeDialogTemplate(dialog));
}

void ScriptParser::DialogControl(resources::DialogTemplate& dialog, bool extended) {
  const Token& keyword = Peek();
  // The End token is no identifier, so a dialog without END stops here.
  if (keyword.kind != Token::Kind::Identifier) Fail(keyword, "control statement or END expected");
  resources::DialogItemTemplate item;
  // A title is a string, a bare name or a number. The last two let an ICON control refer to an
  // icon resource.
  auto title = [&] {
    const Token& token = Peek();
    if (token.kind == Token::Kind::String) return resources::TemplateName{std::nullopt, String()};
    if (token.kind == Token::Kind::Identifier) {
      Next();
      return resources::TemplateName{std::nullopt, ombrix::Utf8ToWide(token.text)};
    }
    return resources::TemplateName{Word(), {}};
  };
  auto placement = [&] {
    item.x = static_cast<SHORT>(Number());
    ExpectComma();
    item.y = static_cast<SHORT>(Number());
    ExpectComma();
    item.cx = static_cast<SHORT>(Number());
    ExpectComma();
    item.cy = static_cast<SHORT>(Number());
  };
  // Reads the optional fields behind the placement: style, extended style and, for DIALOGEX, the
  // help id. The style starts from the default so that NOT can take a bit away: EDITTEXT has
  // 0x50810000, and NOT WS_TABSTOP leaves 0x50800000. CONTROL has read its style already and
  // passes true.
  auto tail = [&](DWORD defaultStyle, bool styleGiven) {
    if (!styleGiven) item.style = AcceptComma() ? Flags(defaultStyle) : defaultStyle;
    if (AcceptComma()) item.exStyle = Flags(0);
    if (extended && AcceptComma()) item.helpId = static_cast<DWORD>(Number());
  };
  const DWORD base = kChild | kVisible;
  Next();
  if (keyword.IsKeyword("CONTROL")) {
    item.title = title();
    ExpectComma();
    item.id = static_cast<DWORD>(Number());
    ExpectComma();
    const Token& classToken = Peek();
    std::u16string className;
    if (classToken.kind == Token::Kind::String) {
      className = String();
    } else if (classToken.kind == Token::Kind::Identifier) {
      Next();
      // Names of the common controls' macros are turned into the class they stand for; another
      // identifier is taken as the class name itself.
      const auto* macro = std::find_if(std::begin(kClassMacros), std::end(kClassMacros),
                                       [&](const auto& entry) { return entry.first == classToken.text; });
      className = macro != std::end(kClassMacros) ? std::u16string(macro->second) : ombrix::Utf8ToWide(classToken.text);
    } else {
      Fail(classToken, "window class expected");
    }
    // The comparison ignores case, so "Button" gets the number of the button class. A class not in
    // the table keeps the spelling of the script.
    const std::string upper = UpperAscii(ombrix::WideToUtf8(className));
    const auto* known = std::find_if(std::begin(kClassNames), std::end(kClassNames),
                                     [&](const auto& entry) { return entry.first == upper; });
    item.windowClass = known != std::end(kClassNames) ? resources::TemplateName{known->second, {}}
                                                      : resources::TemplateName{std::nullopt, className};
    ExpectComma();
    // CONTROL gives the style before the placement, unlike the other statements, where it follows.
    item.style = Flags(base);
    ExpectComma();
    placement();
    tail(base, true);
  } else if (keyword.IsKeyword("ICON")) {
    item.title = title();
    ExpectComma();
    item.id = static_cast<DWORD>(Number());
    ExpectComma();
    item.x = static_cast<SHORT>(Number());
    ExpectComma();
    item.y = static_cast<SHORT>(Number());
    item.windowClass = {resources::kStaticClass, {}};
    item.style = base | 0x3;  // SS_ICON
    // The size may be left out for an icon, but a width requires a height. The style and the
    // fields after it can be given once the size is there.
    if (AcceptComma()) {
      item.cx = static_cast<SHORT>(Number());
      ExpectComma();
      item.cy = static_cast<SHORT>(Number());
      tail(item.style, false);
    }
  } else {
    const auto* kind = std::find_if(std::begin(kControls), std::end(kControls),
                                    [&](const ControlKind& k) { return keyword.IsKeyword(k.keyword); });
    // Fail throws, so kind points into the table from here on.
    if (kind == std::end(kControls)) Fail(keyword, "unknown control statement");
    if (kind->hasText) {
      item.title = title();
      ExpectComma();
    }
    item.id = static_cast<DWORD>(Number());
    ExpectComma();
    placement();
    item.windowClass = {kind->windowClass, {}};
    tail(base | kind->style, false);
  }
  // The template stores its number of controls in 16 bits, so 65535 is the most it can hold.
  if (dialog.items.size() >= 0xFFFF) Fail(keyword, "too many controls");
  dialog.items.push_back(std::move(item));
}

void ScriptParser::Menu(const Token& at, const ResourceKey& name) {
  SkipMemoryOptions();
  resources::MenuTemplate menu;
  ExpectBegin();
  MenuItems(menu.items, 0);
  Add(at, ResourceKey::Number(kRtMenu), name, resources::EncodeMenuTemplate(menu));
}

// Collects option words in any order, with or without commas between them; GRAYED, CHECKED sets
// both bits.
WORD ScriptParser::MenuOptions() {
  static constexpr std::pair<std::string_view, WORD> kOptions[] = {
      {"CHECKED", resources::kMenuChecked},       {"GRAYED", resources::kMenuGrayed},
      {"INACTIVE", resources::kMenuDisabled},     {"HELP", resources::kMenuHelp},
      {"MENUBARBREAK", resources::kMenuBarBreak}, {"MENUBREAK", resources::kMenuBreak}};
  WORD flags = 0;
  for (;;) {
    const bool comma = Peek().IsPunctuation(",");
    // Looks behind the comma before taking it, so a comma not followed by a known option is left
    // for the caller.
    const Token& option = Peek(comma ? 1 : 0);
    const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const auto& o) { return option.IsKeyword(o.first); });
    if (found == std::end(kOptions)) return flags;
    if (comma) Next();
    Next();
    flags |= found->second;
  }
}

// Reads the items of one level and its closing END; a POPUP calls this again for its own items.
// The end of the script runs into the error branch.
void ScriptParser::MenuItems(std::vector<resources::MenuItemTemplate>& items, int depth) {
  if (depth > kMaximumNesting) Fail(Peek(), "POPUP nested too deeply");
  while (!AtEnd()) {
    resources::MenuItemTemplate item;
    if (AcceptKeyword("MENUITEM")) {
      if (AcceptKeyword("SEPARATOR")) {
        // A separator has neither text nor id.
        item.flags = resources::kMenuSeparator;
      } else {
        item.text = String();
        ExpectComma();
        item.id = Word();
        item.flags = MenuOptions();
      }
    } else if (AcceptKeyword("POPUP")) {
      item.text = String();
      // The popup bit marks an item that has children in place of an id.
      item.flags = static_cast<WORD>(MenuOptions() | resources::kMenuPopup);
      ExpectBegin();
      MenuItems(item.children, depth + 1);
    } else {
      Fail(Peek(), "MENUITEM, POPUP or END expected");
    }
    items.push_back(std::move(item));
  }
  Next();
}

// Expects the name to be the current token, since Next steps over whatever stands there.
std::string ScriptParser::ReadDataFile(const Token& fileName) {
  if (fileName.kind != Token::Kind::String) Fail(fileName, "file name expected");
  std::string name = ombrix::WideToUtf8(fileName.string);
  std::replace(name.begin(), name.end(), '\\', '/');
  Next();
  // The search starts beside the file in which the name was written, which may be an included one.
  const auto path = m_preprocessor.Locate(name, fileName.where.file);
  if (!path) throw CompileError(fileName.where, "cannot find file \"" + name + "\"");
  auto bytes = m_files.Read(*path);
  if (!bytes) throw CompileError(fileName.where, "cannot read file \"" + name + "\"");
  // Recorded after a successful read, so the list holds files whose contents were used.
  m_dataFiles.push_back(*path);
  return std::move(*bytes);
}

void ScriptParser::FileResource(const Token& at, const ResourceKey& type, const ResourceKey& name) {
  const std::string bytes = ReadDataFile(Peek());
  // The contents are stored byte for byte.
  Add(at, type, name, std::vector<BYTE>(bytes.begin(), bytes.end()));
}

void ScriptParser::InlineData(const Token& at, const ResourceKey& type, const ResourceKey& name) {
  if (!AtBegin()) Fail(Peek(), "file name or BEGIN expected");
  Next();
  std::vector<BYTE> data;
  while (!AtEnd()) {
    const Token& item = Peek();
    // Gives a clearer message than the number parser would at the end of the script.
    if (item.kind == Token::Kind::End) Fail(item, "END expected");
    if (item.kind == Token::Kind::String) {
      Next();
      if (item.wide) {
        // A wide string is stored as little-endian UTF-16 units. No terminating NUL is added to
        // either kind of string; a script that needs one must write it.
        for (char16_t c : item.string) PutWord(data, c);
      } else {
        // Narrow strings were converted to UTF-16 when they were tokenized, so they are turned
        // back into ANSI bytes here.
        const std::string bytes = ombrix::WideToAnsi(item.string);
        data.insert(data.end(), bytes.begin(), bytes.end());
      }
    } else {
      // Read before Number moves on. The list 1, 2L gives 01 00 02 00 00 00.
      const bool isLong = item.isLong;
      const auto value = static_cast<DWORD>(Number());
      if (isLong) PutDword(data, value);
      else PutWord(data, static_cast<WORD>(value));
    }
    // Commas between the items are optional, and one before END is accepted.
    AcceptComma();
  }
  Next();
  Add(at, type, name, std::move(data));
}

}  // namespace ombrix::rc
