// The body of a highlighted document as it is written: a cursor into the caller's string and
// the writing rules every formatter shares (colour switches, escapes, the character rule).
//
// A step is what one input character makes, at most kMaxStepLength characters. Steps write
// through a plain pointer; the string's length is kept ahead of the cursor in large strides,
// inside the one allocation made at the start, so nothing is filled twice. The body ends at
// its limit: Commit reports when the limit is reached, and a step that went past it is taken
// back whole, so the document never exceeds its capacity and never ends inside an escape.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace source_highlighter {

// Colour switches: "\cf" with the colour table index and one space.
namespace color {
inline constexpr std::u16string_view Code = u"\\cf1 ";
inline constexpr std::u16string_view Name = u"\\cf4 ";
inline constexpr std::u16string_view CssValue = u"\\cf5 ";
inline constexpr std::u16string_view Tag = u"\\cf6 ";
inline constexpr std::u16string_view Comment = u"\\cf7 ";
inline constexpr std::u16string_view String = u"\\cf8 ";
inline constexpr std::u16string_view Selector = u"\\cf9 ";
}  // namespace color

inline constexpr std::u16string_view kLineBreak = u"\\par ";

class RtfOutput {
 public:
  static constexpr std::size_t kMaxStepLength = 16;

  // Writes after the document's current content; the document may grow to limit characters.
  RtfOutput(std::u16string& document, std::size_t limit);
  // Leaves the document holding exactly what was written.
  ~RtfOutput();
  RtfOutput(const RtfOutput&) = delete;
  RtfOutput& operator=(const RtfOutput&) = delete;

  WCHAR* Position() const { return m_pos; }
  // Characters left before the limit (negative while a step is past it).
  std::ptrdiff_t Room() const { return m_limit - m_pos; }
  WCHAR Last() const { return m_pos[-1]; }

  void Put(WCHAR c) { *m_pos++ = c; }
  void Put(std::u16string_view text) { m_pos = std::copy(text.begin(), text.end(), m_pos); }

  // Copies the characters from in that plain accepts as they are, up to the first other one,
  // to end, or to where the body must next be checked: each of them a step of its own.
  template <typename Plain>
  void CopyPlain(const WCHAR*& in, const WCHAR* end, const Plain& plain) {
    const WCHAR* const stop = in + std::min(end - in, m_mark - m_pos);
    const WCHAR* from = in;
    WCHAR* to = m_pos;
    // Four at a time while all four are plain, which is most of the time.
    while (stop - from >= 4 && plain(from[0]) && plain(from[1]) && plain(from[2]) && plain(from[3])) {
      to = std::copy_n(from, 4, to);
      from += 4;
    }
    while (from < stop && plain(*from)) *to++ = *from++;
    in = from;
    m_pos = to;
  }

  // Ends the step that began at stepStart; false once the limit is reached, and from then on.
  bool Commit(WCHAR* stepStart) { return m_pos < m_mark || Settle(stepStart); }

 private:
  bool Settle(WCHAR* stepStart);
  void Extend();

  std::u16string& m_document;
  WCHAR* m_base;
  WCHAR* m_pos;
  WCHAR* m_mark;  // below it a step needs no look at the limit or the string's length
  WCHAR* m_limit;
};

// The character rule: code units up to 255 as they are, others as "\u<decimal>?".
inline void EmitRtfChar(RtfOutput& out, WCHAR c) {
  if (c <= 0xFF) {
    out.Put(c);
    return;
  }
  WCHAR digits[5];
  WCHAR* first = std::end(digits);
  for (unsigned value = c; value != 0; value /= 10) *--first = WCHAR(u'0' + value % 10);
  out.Put(u"\\u");
  out.Put(std::u16string_view(first, std::end(digits)));
  out.Put(u'?');
}

// A backslash or brace, which RTF reserves.
inline void EmitEscaped(RtfOutput& out, WCHAR c) {
  out.Put(u'\\');
  out.Put(c);
}

// A backslash inside a string closed by quote: before that quote or before a second backslash
// the two characters are taken together, so the string goes on.
inline void EmitStringBackslash(const WCHAR*& in, WCHAR quote, RtfOutput& out) {
  EmitEscaped(out, u'\\');
  const WCHAR next = in[1];
  if (next == quote) {
    out.Put(quote);
    ++in;
  } else if (next == u'\\') {
    EmitEscaped(out, u'\\');
    ++in;
  }
}

}  // namespace source_highlighter
