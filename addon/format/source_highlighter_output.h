// The body of a highlighted document as it is written: a cursor into the caller's string and
// the writing rules every formatter shares (colour switches, escapes, the character rule).
//
// A step is what one input character makes, at most kMaxStepLength characters. Steps write
// through a plain pointer; the string's length is kept ahead of the cursor in large strides,
// inside the one allocation made at the start (not filled first where the library allows it,
// else filled once, just ahead of the writing). Runs of several steps look at the limit once
// for all they can write (Reserve). The body ends at its limit: Commit reports when the limit
// is reached, and a step that went past it is taken back whole, so the document never exceeds
// its capacity and never ends inside an escape.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#include "addon/format/source_highlighter_plain_set.h"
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

// Writing at a cursor, what every step is made of. A loop that writes a lot keeps a copy of the
// output's writer, so that its cursor can stay in a register: a store through memcpy may reach
// any object, the output's own cursor included, which would then be read back after each.
class BodyWriter {
 public:
  explicit BodyWriter(WCHAR* position) : m_pos(position) {}

  WCHAR* Position() const { return m_pos; }
  WCHAR Last() const { return m_pos[-1]; }

  void Put(WCHAR c) { *m_pos++ = c; }
  void Put(std::u16string_view text) { m_pos = std::copy(text.begin(), text.end(), m_pos); }

  // text when condition holds, without a branch.
  void PutIf(bool condition, std::u16string_view text) {
    WCHAR* const at = m_pos;
    Put(text);
    m_pos = condition ? m_pos : at;
  }

  // Writes the first length characters from text, storing all kStored of them.
  template <std::size_t kStored>
  void PutPrefix(const WCHAR* text, std::size_t length) {
    __builtin_memcpy(m_pos, text, kStored * sizeof(WCHAR));
    m_pos += length;
  }

  // The characters PutRun may store for count: whole lane groups.
  static constexpr std::size_t WholeLaneGroups(std::size_t count) {
    return (count + kLaneCount - 1) / kLaneCount * kLaneCount;
  }

  // Writes count characters from run, which can be read up to end; whole lane groups where they
  // can be read, the part of the last beyond count landing past the cursor, to be written over.
  void PutRun(const WCHAR* run, std::size_t count, const WCHAR* end) {
    if (std::size_t(end - run) >= WholeLaneGroups(count)) {
      for (std::size_t i = 0; i < count; i += kLaneCount) __builtin_memcpy(m_pos + i, run + i, sizeof(Lanes));
    } else {
      std::copy(run, run + count, m_pos);
    }
    m_pos += count;
  }

 protected:
  WCHAR* m_pos;
};

class RtfOutput : public BodyWriter {
 public:
  static constexpr std::size_t kMaxStepLength = 16;

  // Writes after the document's current content; the document may grow to limit characters.
  RtfOutput(std::u16string& document, std::size_t limit);
  // Leaves the document holding exactly what was written.
  ~RtfOutput();
  RtfOutput(const RtfOutput&) = delete;
  RtfOutput& operator=(const RtfOutput&) = delete;

  // Characters left before the limit (negative while a step is past it).
  std::ptrdiff_t Room() const { return m_limit - m_pos; }
  // Characters that may be written before the next step must look at the limit.
  std::ptrdiff_t Span() const { return m_mark - m_pos; }

  // A copy of the cursor to write through, and taking its position back.
  BodyWriter Writer() const { return BodyWriter(m_pos); }
  void Continue(const BodyWriter& writer) { m_pos = writer.Position(); }

  // Copies the characters from in that kPlain accepts as they are, up to the first other one,
  // to end, or to where the body must next be checked: each of them a step of its own. The set
  // is a template argument, so that each set's test is compiled for it. Whole lane groups are
  // stored even when fewer are accepted: those land below the mark and are written over next.
  template <const PlainSet& kPlain>
  void CopyPlain(const WCHAR*& in, const WCHAR* end) {
    const WCHAR* const stop = in + std::min(end - in, m_mark - m_pos);
    const WCHAR* from = in;
    WCHAR* to = m_pos;
#if defined(__SSSE3__)
    if constexpr (kPlain.IsAllBut()) {
      constexpr std::ptrdiff_t kWidth = 2 * kLaneCount;
      // The cursors move on by a constant while all are accepted, so that the next loads need
      // not wait for the test of these.
      for (; stop - from >= kWidth; from += kWidth, to += kWidth) {
        __builtin_memcpy(to, from, kWidth * sizeof(WCHAR));
        const unsigned accepted = kPlain.AcceptsSixteen(from);
        if (accepted != 0xFFFFu) {
          const std::size_t count = std::size_t(std::countr_one(accepted));
          in = from + count;
          m_pos = to + count;
          return;
        }
      }
    }
#endif
    for (; stop - from >= std::ptrdiff_t(kLaneCount); from += kLaneCount, to += kLaneCount) {
      Lanes lanes;
      __builtin_memcpy(&lanes, from, sizeof lanes);
      __builtin_memcpy(to, &lanes, sizeof lanes);
      const std::size_t accepted = AcceptedPrefix(kPlain, lanes);
      if (accepted < kLaneCount) {
        from += accepted;
        to += accepted;
        break;
      }
    }
    while (from < stop && kPlain(*from)) *to++ = *from++;
    in = from;
    m_pos = to;
  }

  // Whether count characters can be written before the next look at the limit, the stretch
  // extended when the limit is further.
  bool Reserve(std::ptrdiff_t count) { return Span() >= count || Widen(count); }

  // Ends the step that began at stepStart; false once the limit is reached, and from then on.
  bool Commit(WCHAR* stepStart) { return m_pos < m_mark || Settle(stepStart); }

 private:
  bool Settle(WCHAR* stepStart);
  bool Widen(std::ptrdiff_t count);
  void Extend();

  std::u16string& m_document;
  WCHAR* m_base;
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
