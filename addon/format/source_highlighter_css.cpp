/*
 * Walks a style sheet once, from selector to property name to value and back, and writes a colour
 * change wherever the kind of text changes. Each round of the loop in FormatCss copies the run of
 * characters that mean nothing special in the current state, then handles the one that stopped it
 * and commits that step. A comment remembers the state it interrupts and gives it back; a string
 * returns to the value around it. Inside a page the walk ends at the closing style tag and hands
 * control back to the page formatter.
 */
#include "addon/format/source_highlighter_formatters.h"

namespace source_highlighter {
namespace {

enum class State { Selector, Property, Value, Comment, SingleQuoted, DoubleQuoted };

// The characters each state copies as they are.
constexpr PlainSet kSelector = PlainSet::AllBut(u"\r\n\\{}/<");
// A ":" ends a run only here; in a selector it is ordinary text, as in "a:hover".
constexpr PlainSet kProperty = PlainSet::AllBut(u"\r\n\\{}/<:");
constexpr PlainSet kValue = PlainSet::AllBut(u"\r\n\\{}/<'\";");
// Each state stops at "<", comments and strings included, so that a closing style tag is noticed
// wherever it stands.
constexpr PlainSet kComment = PlainSet::AllBut(u"\r\n\\{}<*");
constexpr PlainSet kSingleQuoted = PlainSet::AllBut(u"\r\n\\{}<'");
constexpr PlainSet kDoubleQuoted = PlainSet::AllBut(u"\r\n\\{}<\"");

void CopyPlain(State state, const WCHAR*& in, const WCHAR* end, RtfOutput& out) {
  switch (state) {
    case State::Selector:
      return out.CopyPlain<kSelector>(in, end);
    case State::Property:
      return out.CopyPlain<kProperty>(in, end);
    case State::Value:
      return out.CopyPlain<kValue>(in, end);
    case State::Comment:
      return out.CopyPlain<kComment>(in, end);
    case State::SingleQuoted:
      return out.CopyPlain<kSingleQuoted>(in, end);
    case State::DoubleQuoted:
      return out.CopyPlain<kDoubleQuoted>(in, end);
  }
}

// Asked for the state a comment interrupted, which is rule text, so the default stands for
// Selector alone.
std::u16string_view ColorOf(State state) {
  switch (state) {
    case State::Property:
      return color::Name;
    case State::Value:
      return color::CssValue;
    default:
      return color::Selector;
  }
}

bool IsRuleText(State state) { return state == State::Selector || state == State::Property || state == State::Value; }

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

void FormatCss(const WCHAR*& in, const WCHAR* end, RtfOutput& out, bool nested) {
  State state = State::Selector;
  State beforeComment = State::Selector;
  WCHAR* const start = out.Position();
  out.Put(color::Selector);
  EndStep(in, end, out, start);

  while (true) {
    CopyPlain(state, in, end, out);
    if (in == end) break;
    WCHAR* const step = out.Position();
    const WCHAR c = *in;
    switch (c) {
      case u'/':
        if (IsRuleText(state) && in[1] == u'*') {
          beforeComment = state;
          out.Put(color::Comment);
          out.Put(u"/*");
          ++in;
          state = State::Comment;
        } else {
          out.Put(c);
        }
        break;
      case u'*':
        if (state == State::Comment && in[1] == u'/') {
          out.Put(u"*/");
          out.Put(ColorOf(beforeComment));
          ++in;
          state = beforeComment;
        } else {
          out.Put(c);
        }
        break;
      case u'\'':
      case u'"': {
        const State quoted = c == u'\'' ? State::SingleQuoted : State::DoubleQuoted;
        if (state == State::Value) {
          out.Put(color::String);
          out.Put(c);
          state = quoted;
        } else if (state == quoted) {
          out.Put(c);
          out.Put(color::CssValue);
          state = State::Value;
        } else {
          out.Put(c);
        }
        break;
      }
      case u'\n':
        out.Put(kLineBreak);
        break;
      case u'\r':
        break;
      case u'\\':
        if (state == State::SingleQuoted || state == State::DoubleQuoted) {
          EmitStringBackslash(in, state == State::SingleQuoted ? u'\'' : u'"', out);
        } else {
          EmitEscaped(out, c);
        }
        break;
      case u'{':
        EmitEscaped(out, c);
        if (state == State::Selector) {
          out.Put(color::Name);
          state = State::Property;
        }
        break;
      case u'}':
        // Ends a rule from a value or an unclosed string as well. Braces are not counted: one is
        // enough to return to selectors.
        if (state != State::Comment) {
          out.Put(color::Selector);
          state = State::Selector;
        }
        EmitEscaped(out, c);
        break;
      case u':':
        out.Put(c);
        if (state == State::Property) {
          out.Put(color::CssValue);
          state = State::Value;
        }
        break;
      case u';':
        out.Put(c);
        if (state == State::Value) {
          // Each further declaration on its own line, indented by one tab.
          out.Put(color::Name);
          out.Put(kLineBreak);
          out.Put(u'\t');
          while (IsBlank(in[1])) ++in;
          // in now stands on the ";" or the last blank after it, which the common ++in passes:
          // "a:b;  c:d" goes on at "c".
          state = State::Property;
        }
        break;
      case u'<':
        if (nested && AtClosingTag(in, out, u"</STYLE>")) {
          out.Put(color::Code);
          // in stays on the "<", since the page formatter colours the tag itself; at the limit it
          // becomes end instead.
          EndStep(in, end, out, step);
          return;
        }
        out.Put(c);
        break;
      default:
        EmitRtfChar(out, c);
    }
    ++in;
    EndStep(in, end, out, step);
  }
}

}  // namespace source_highlighter
