// JavaScript and VBScript share one state machine; they differ in their comments, their
// strings and their name tables.
#include <array>

#include "format/source_highlighter_formatters.h"
#include "format/source_highlighter_keywords.h"

namespace source_highlighter {
namespace {

// The values index each rule set's kPlain, so their order must match the entries there, and
// kStateCount their number.
enum class State { Code, Word, Keyword, LineComment, BlockComment, SingleQuoted, DoubleQuoted };
constexpr std::size_t kStateCount = 7;

// What every line and every state has to watch for: line ends, escapes and the closing tag.
constexpr std::u16string_view kAlwaysSpecial = u"\r\n\\{}<";

struct JavaScriptRules {
  static constexpr bool kSlashComments = true;        // "//" and "/* */"
  static constexpr bool kApostropheComments = false;  // "'" opens a string instead
  // The table lookups run only when the filter lets the text through, so a refusal by the filter
  // is final.
  static bool IsName(const WCHAR* text) {
    static constexpr NameFilter kFilter(JsKeywords, JsFunctions, JsObjects);
    return kFilter.MayMatch(text) &&
           (MatchKeyword(text, JsKeywords) || MatchKeyword(text, JsFunctions) || MatchKeyword(text, JsObjects));
  }
  // Characters in a state's set are copied without reaching the switch in FormatScript, so each
  // one that needs handling in that state must be left out. That is why BlockComment leaves out
  // the star and the word states leave out delimiters.
  static constexpr std::array<PlainSet, kStateCount> kPlain = {
      PlainSet::DelimitersBut(u"\r\n\\{}</'\""),  // Code
      PlainSet::WordCharacters(),                 // Word
      PlainSet::WordCharacters(),                 // Keyword
      PlainSet::AllBut(kAlwaysSpecial),           // LineComment
      PlainSet::AllBut(u"\r\n\\{}<*"),            // BlockComment
      PlainSet::AllBut(u"\r\n\\{}<'"),            // SingleQuoted
      PlainSet::AllBut(u"\r\n\\{}<\""),           // DoubleQuoted
  };
};

struct VbScriptRules {
  static constexpr bool kSlashComments = false;
  static constexpr bool kApostropheComments = true;  // to the end of the line
  static bool IsName(const WCHAR* text) {
    static constexpr NameFilter kFilter(VbsKeywords, VbsFunctions);
    return kFilter.MayMatch(text) && (MatchKeyword(text, VbsKeywords) || MatchKeyword(text, VbsFunctions));
  }
  // BlockComment and SingleQuoted are never entered under these rules; their empty sets keep the
  // later entries at the right index.
  static constexpr std::array<PlainSet, kStateCount> kPlain = {
      PlainSet::DelimitersBut(u"\r\n\\{}<'\""),  // Code
      PlainSet::WordCharacters(),                // Word
      PlainSet::WordCharacters(),                // Keyword
      PlainSet::AllBut(kAlwaysSpecial),          // LineComment
      PlainSet::None(),                          // BlockComment
      PlainSet::None(),                          // SingleQuoted
      PlainSet::AllBut(u"\r\n\\{}<\""),          // DoubleQuoted
  };
};

bool IsQuoted(State state) { return state == State::SingleQuoted || state == State::DoubleQuoted; }
bool IsCommentOrQuoted(State state) {
  return state == State::LineComment || state == State::BlockComment || IsQuoted(state);
}

// Works on its own cursor and writes the caller's back only on return: at the end of the text, or
// at the closing tag when nested.
template <typename Rules>
void FormatScript(const WCHAR*& input, const WCHAR* end, RtfOutput& out, bool nested) {
  const WCHAR* in = input;  // a local cursor the compiler can keep in a register
  State state = State::Code;
  // A character with no rule of its own; names are looked up only where a word starts.
  const auto emitOther = [&](WCHAR c) {
    // Only the first character is written here. For parseInt the output is the name colour and
    // "p"; the rest is then copied as word characters in the Keyword state, and the delimiter
    // after it restores the code colour.
    if (state == State::Code && Rules::IsName(in)) {
      out.Put(color::Name);
      out.Put(c);
      state = State::Keyword;
      return;
    }
    EmitRtfChar(out, c);
    // Moving to Word stops a lookup in the middle of a word, so a listed name at the tail of a
    // longer one is not coloured.
    if (state == State::Code && !IsRtfDelimiter(c)) state = State::Word;
  };
  // A quote closes the string it opened and opens one in code; inside a comment or the other kind
  // of string it is ordinary text.
  const auto emitQuote = [&](WCHAR c, State quoted) {
    if (state == quoted) {
      out.Put(c);
      out.Put(color::Code);
      state = State::Code;
    } else if (state == State::Code) {
      out.Put(color::String);
      out.Put(c);
      state = quoted;
    } else {
      out.Put(c);
    }
  };

  while (true) {
    // The copy also stops where the output must next be checked, so even a plain character can
    // arrive at the switch, which has to give the same result for it.
    out.CopyPlain(in, end, Rules::kPlain[std::size_t(state)]);
    if (in == end) break;
    WCHAR* const step = out.Position();
    const WCHAR c = *in;
    // The word is closed before its delimiter is handled, so the switch sees Code and a quote or
    // slash right after a word can open a string or comment.
    if ((state == State::Word || state == State::Keyword) && IsRtfDelimiter(c)) {
      out.Put(color::Code);
      state = State::Code;
    }
    switch (c) {
      case u'/':
        if (!Rules::kSlashComments) {
          emitOther(c);
        } else if (state == State::Code && in[1] == u'*') {
          out.Put(color::Comment);
          out.Put(u"/*");
          ++in;
          state = State::BlockComment;
        } else if (state == State::Code && in[1] == u'/') {
          out.Put(color::Comment);
          // The second slash is left for the next round, where it is plain text of the comment.
          out.Put(c);
          state = State::LineComment;
        } else {
          out.Put(c);
        }
        break;
      case u'*':
        if (!Rules::kSlashComments) {
          emitOther(c);
        } else if (state == State::BlockComment && in[1] == u'/') {
          out.Put(u"*/");
          out.Put(color::Code);
          ++in;
          state = State::Code;
        } else {
          out.Put(c);
        }
        break;
      case u'\'':
        if (!Rules::kApostropheComments) {
          emitQuote(c, State::SingleQuoted);
        } else if (IsCommentOrQuoted(state)) {
          out.Put(c);
        } else {
          out.Put(color::Comment);
          out.Put(c);
          state = State::LineComment;
        }
        break;
      case u'"':
        emitQuote(c, State::DoubleQuoted);
        break;
      case u'\n':
        // A line end closes only a line comment; block comments and strings keep their state and
        // colour on the next line.
        if (state == State::LineComment) {
          out.Put(color::Code);
          state = State::Code;
        }
        out.Put(kLineBreak);
        break;
      // Dropped, so that a CR LF pair makes one line break, from its LF.
      case u'\r':
        break;
      case u'\\':
        if (IsQuoted(state)) {
          // This may step over a second character itself, so an escaped quote never reaches the
          // switch to close the string.
          EmitStringBackslash(in, state == State::SingleQuoted ? u'\'' : u'"', out);
        } else {
          EmitEscaped(out, c);
        }
        break;
      case u'{':
      case u'}':
        EmitEscaped(out, c);
        break;
      case u'<':
        // Checked in every state, so the tag ends a nested script even inside a string or comment.
        // This path finishes its step itself and returns without the increment below.
        if (nested && AtClosingTag(in, out, u"</SCRIPT>")) {
          out.Put(color::Code);
          EndStep(in, end, out, step);
          input = in;
          return;
        }
        out.Put(c);
        break;
      default:
        emitOther(c);
    }
    ++in;
    EndStep(in, end, out, step);
  }
  input = in;
}

}  // namespace

// FormatSourceRtf passes nested as false, which makes a closing tag in a script document ordinary
// text.
void FormatJavaScript(const WCHAR*& in, const WCHAR* end, RtfOutput& out, bool nested) {
  FormatScript<JavaScriptRules>(in, end, out, nested);
}

void FormatVbScript(const WCHAR*& in, const WCHAR* end, RtfOutput& out, bool nested) {
  FormatScript<VbScriptRules>(in, end, out, nested);
}

}  // namespace source_highlighter
