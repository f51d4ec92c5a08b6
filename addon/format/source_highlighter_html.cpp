/*
 * Colours a page in one pass: tags, attribute values and comments each get their colour, and
 * ordinary text goes back to the code colour. PageFormatter keeps the state between characters;
 * its loop copies a plain run, handles one special character and commits the result. While a
 * script or style tag is being read, flags note which language its content needs, and once the tag
 * closes that formatter takes over the same input and output until the closing tag. FormatHtml
 * first tries to take off a zoom wrapper and, if there was one, formats the unwrapped copy in
 * place of the input.
 */
#include <optional>
#include <string>

#include "addon/format/source_highlighter_formatters.h"
#include "addon/format/source_highlighter_zoom_wrapper.h"

namespace source_highlighter {
namespace {

enum class State {
  Text,
  TagName,
  InsideTag,
  AttributeName,
  UnquotedValue,
  SingleQuotedValue,
  DoubleQuotedValue,
  Comment
};

// The characters each state copies as they are.
constexpr PlainSet kText = PlainSet::AllBut(u"\r\n\\{}<");
constexpr PlainSet kTagName = PlainSet::AllBut(u"\r\n\\{}> ");
// A space does not end a name, so in "<input checked type=text>" the run "checked type" counts as
// one name up to the "=".
constexpr PlainSet kAttributeName = PlainSet::AllBut(u"\r\n\\{}>=");
constexpr PlainSet kUnquotedValue = PlainSet::AllBut(u"\r\n\\{}> ");
constexpr PlainSet kSingleQuotedValue = PlainSet::AllBut(u"\r\n\\{}'");
constexpr PlainSet kDoubleQuotedValue = PlainSet::AllBut(u"\r\n\\{}\"");
constexpr PlainSet kComment = PlainSet::AllBut(u"\r\n\\{}-");

void CopyPlain(State state, const WCHAR*& in, const WCHAR* end, RtfOutput& out) {
  switch (state) {
    case State::Text:
      return out.CopyPlain<kText>(in, end);
    case State::TagName:
      return out.CopyPlain<kTagName>(in, end);
    case State::InsideTag:  // every character but a few names an attribute
      return;
    case State::AttributeName:
      return out.CopyPlain<kAttributeName>(in, end);
    case State::UnquotedValue:
      return out.CopyPlain<kUnquotedValue>(in, end);
    case State::SingleQuotedValue:
      return out.CopyPlain<kSingleQuotedValue>(in, end);
    case State::DoubleQuotedValue:
      return out.CopyPlain<kDoubleQuotedValue>(in, end);
    case State::Comment:
      return out.CopyPlain<kComment>(in, end);
  }
}

// The states in which ">" closes the tag.
bool IsTagMarkup(State state) {
  return state == State::TagName || state == State::InsideTag || state == State::AttributeName ||
         state == State::UnquotedValue;
}

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// After the "l" of a script tag's language attribute.
bool NamesVbScript(const WCHAR* text) {
  // The prefixes end at "vbs", so "VBScript" matches as well as "vbs".
  return StartsWithNoCase(text, u"anguage=vbs") || StartsWithNoCase(text, u"anguage='vbs") ||
         StartsWithNoCase(text, u"anguage=\"vbs");
}

class PageFormatter {
 public:
  explicit PageFormatter(RtfOutput& out) : m_out(out) {}

  void Format(const WCHAR*& in, const WCHAR* end) {
    while (true) {
      CopyPlain(m_state, in, end, m_out);
      if (in == end) break;
      WCHAR* const step = m_out.Position();
      // Only a ">" that ends a tag gives true. The block is formatted after that ">" is passed and
      // committed, so the inner formatter starts at the first character of the content.
      const bool tagClosed = FormatChar(in);
      ++in;
      if (!m_out.Commit(step)) {
        in = end;
        return;
      }
      if (tagClosed) FormatBlock(in, end);
    }
  }

 private:
  // Writes what c makes; true when it closed a tag.
  bool FormatChar(const WCHAR*& in) {
    const WCHAR c = *in;
    switch (c) {
      case u'<':
        OpenTag(in);
        break;
      case u'-':
        // OpenTag wrote only the "<", so the dashes of "<!--" are read here too, and "<!-->" is a
        // whole comment.
        if (m_state == State::Comment && StartsWith(in + 1, u"->")) {
          m_out.Put(u"-->");
          m_out.Put(color::Code);
          in += 2;
          m_state = State::Text;
        } else {
          m_out.Put(c);
        }
        break;
      case u'>':
        if (!IsTagMarkup(m_state)) {
          m_out.Put(c);
          break;
        }
        // An attribute value may have changed the colour, so it is set again for the ">".
        m_out.Put(color::Tag);
        m_out.Put(c);
        m_out.Put(color::Code);
        m_state = State::Text;
        return true;
      case u'=':
        m_out.Put(c);
        if (m_state == State::AttributeName) OpenValue(in);
        break;
      case u'\'':
        CloseValue(c, State::SingleQuotedValue);
        break;
      case u'"':
        CloseValue(c, State::DoubleQuotedValue);
        break;
      case u' ':
        m_out.Put(c);
        if (m_state == State::TagName) {
          m_state = State::InsideTag;
        } else if (m_state == State::UnquotedValue) {
          m_out.Put(color::Tag);
          m_state = State::InsideTag;
        }
        break;
      case u'\n':
        m_out.Put(kLineBreak);
        [[fallthrough]];
      case u'\r':
        // A line break ends a tag name as a space does; the "\r" itself writes nothing.
        if (m_state == State::TagName) m_state = State::InsideTag;
        break;
      case u'l':
      case u'L':
        // The last character written tells whether this "l" begins a word. If the test fails, the
        // state stays InsideTag and the next ordinary character starts the attribute name.
        if (m_state == State::InsideTag && m_scriptTag && IsBlank(m_out.Last())) {
          if (NamesVbScript(in + 1)) m_vbScript = true;
          m_state = State::AttributeName;
        }
        m_out.Put(c);
        break;
      case u'\\':
      case u'{':
      case u'}':
        EmitEscaped(m_out, c);
        break;
      default:
        if (m_state == State::InsideTag) m_state = State::AttributeName;
        EmitRtfChar(m_out, c);
    }
    return false;
  }

  void OpenTag(const WCHAR* in) {
    if (m_state != State::Text) {
      m_out.Put(u'<');
    } else if (StartsWith(in + 1, u"!--")) {
      m_out.Put(color::Comment);
      m_out.Put(u'<');
      m_state = State::Comment;
    } else {
      m_out.Put(color::Tag);
      m_out.Put(u'<');
      m_state = State::TagName;
      // A closing tag does not match, as its "/" comes first, so no block is started after
      // "</SCRIPT>".
      if (StartsWithNoCase(in + 1, u"SCRIPT")) {
        m_scriptTag = true;
        m_vbScript = false;
      } else if (StartsWithNoCase(in + 1, u"STYLE")) {
        m_styleTag = true;
      }
    }
  }

  // After the "=" of an attribute: its value, quoted or not, in colour 4.
  void OpenValue(const WCHAR*& in) {
    m_out.Put(color::Name);
    const WCHAR next = in[1];
    if (next == u'"' || next == u'\'') {
      m_out.Put(next);
      // Steps onto the opening quote, so that it is not read again as the closing one.
      ++in;
      m_state = next == u'"' ? State::DoubleQuotedValue : State::SingleQuotedValue;
    } else {
      m_state = State::UnquotedValue;
    }
  }

  void CloseValue(WCHAR quote, State quoted) {
    m_out.Put(quote);
    if (m_state == quoted) {
      m_out.Put(color::Tag);
      m_state = State::InsideTag;
    }
  }

  // The content of a SCRIPT or STYLE element whose opening tag has just closed.
  void FormatBlock(const WCHAR*& in, const WCHAR* end) {
    // At most one of the two flags is set, since each is cleared here as soon as its tag has
    // closed. When the inner formatter returns, in is at end or on the closing tag, which the page
    // then reads like other tags.
    if (m_scriptTag) {
      if (m_vbScript) {
        FormatVbScript(in, end, m_out, true);
      } else {
        FormatJavaScript(in, end, m_out, true);
      }
      m_scriptTag = m_vbScript = false;
    } else if (m_styleTag) {
      FormatCss(in, end, m_out, true);
      m_styleTag = false;
    }
  }

  RtfOutput& m_out;
  State m_state = State::Text;
  bool m_scriptTag = false;
  bool m_styleTag = false;
  bool m_vbScript = false;
};

}  // namespace

void FormatHtml(const WCHAR*& in, const WCHAR* end, RtfOutput& out) {
  PageFormatter page(out);
  // The copy ends at its own NUL, which lookahead at the last character needs, and it lives until
  // the formatting is done.
  if (const std::optional<std::u16string> unwrapped = WithoutZoomWrapper(std::u16string_view(in, end))) {
    const WCHAR* copy = unwrapped->c_str();
    page.Format(copy, copy + unwrapped->size());
  } else {
    page.Format(in, end);
  }
  in = end;
}

}  // namespace source_highlighter
