/*
 * Turns rich text source into formatted runs in one forward pass. Reader takes the input from mark
 * to mark and keeps the current group's formatting and destination in m_state, which decides
 * whether a character reaches m_out, ends a colour entry or vanishes. Entering a group saves that
 * state whole and leaving it restores it, so formatting set inside a group ends with it. Colour
 * numbers are resolved as they are read, so the colour table has to come before the text that uses
 * it.
 */
#include "platform/controls/rich_edit_rtf.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/text_conversion.h"

namespace ombrix::controls::rich {
namespace {

enum class Destination { Text, ColorTable, Skipped };

// Everything a closing brace undoes. A setting that should outlive its group must not be kept
// here; the colours read so far, for example, are members of Reader.
struct GroupState {
  CharFormat format;
  Destination destination = Destination::Text;
  int fallbackCount = 1;  // \ucN
};

struct ControlWord {
  std::u16string_view name;  // within the text read
  std::optional<long> parameter;
};

// Byte 0x80, for example, becomes the euro sign U+20AC. If the conversion fails, the byte's own
// value serves as the character.
char16_t FromWindows1252(unsigned byte) {
  const char narrow = static_cast<char>(byte);
  WCHAR wide = 0;
  return MultiByteToWideChar(CP_WINDOWS_1252, 0, &narrow, 1, &wide, 1) == 1 ? wide : static_cast<char16_t>(byte);
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

class Reader {
 public:
  Reader(std::u16string_view rtf, const CharFormat& base) : m_in(rtf), m_base(base) { m_state.format = base; }

  // Good for one call per Reader, since the result is moved out and the position stays at the end.
  RichText Read() {
    while (m_at < m_in.size() && !m_done) Step();
    return std::move(m_out);
  }

 private:
  void Step() {
    const char16_t c = m_in[m_at++];
    switch (c) {
      case u'{': Open(); break;
      case u'}': Close(); break;
      case u'\\': Escape(); break;
      case u'\r':
      // Line ends in the source only wrap it; paragraph breaks come from \par or from a backslash
      // before the line end.
      case u'\n': break;
      default: EmitPlain(); break;
    }
  }

  // The characters up to the next mark, added at once in text (one at a time elsewhere).
  void EmitPlain() {
    // Step has already consumed the first character of the run, hence the step back.
    const std::size_t from = m_at - 1;
    while (m_at < m_in.size() && !IsMark(m_in[m_at])) ++m_at;
    if (m_state.destination == Destination::Text) {
      m_out.Append(m_in.substr(from, m_at - from), m_state.format);
      return;
    }
    // The colour table needs each character looked at, because a semicolon anywhere in the run
    // ends an entry.
    for (std::size_t at = from; at < m_at; ++at) Emit(m_in[at]);
  }

  static bool IsMark(char16_t c) { return c == u'{' || c == u'}' || c == u'\\' || c == u'\r' || c == u'\n'; }

  void Open() {
    m_stack.push_back(m_state);
    // The outer state is saved first, so only the new group is skipped. The \* itself is left in
    // the input and passes through Escape without effect.
    if (m_at + 1 < m_in.size() && m_in[m_at] == u'\\' && m_in[m_at + 1] == u'*') m_state.destination = Destination::Skipped;
  }

  void Close() {
    // A last colour entry may lack its semicolon. It has to be ended before the outer state is
    // restored, while the destination still says colour table.
    if (m_state.destination == Destination::ColorTable && (m_red >= 0 || m_green >= 0 || m_blue >= 0)) EndColor();
    if (m_stack.empty()) {
      m_done = true;
      return;
    }
    m_state = m_stack.back();
    m_stack.pop_back();
    if (m_stack.empty()) m_done = true;
  }

  void Escape() {
    if (m_at >= m_in.size()) return;
    const char16_t c = m_in[m_at];
    // ReadWord moves past the whole word itself, so the single-character step below must not run
    // as well.
    if (IsLetter(c)) return Word(ReadWord());
    ++m_at;
    switch (c) {
      case u'\\':
      case u'{':
      case u'}': Emit(c); break;
      case u'~': Emit(u'\u00A0'); break;
      case u'_': Emit(u'\u2011'); break;
      case u'\'': Hex(); break;
      case u'\r':
      case u'\n': Emit(u'\r'); break;  // a backslash before a line end stands for \par
      default: break;                  // \*, \-, \| and the rest mark nothing visible
    }
  }

  // Reads a name of at most 32 letters, an optional signed number and one delimiting space. "\b0
  // x" gives the name "b", parameter 0 and leaves "x" to be read as text.
  ControlWord ReadWord() {
    ControlWord word;
    const std::size_t nameAt = m_at;
    while (m_at < m_in.size() && IsLetter(m_in[m_at]) && m_at - nameAt < 32) ++m_at;
    word.name = m_in.substr(nameAt, m_at - nameAt);
    // A hyphen counts as a sign only when a digit follows; otherwise it stays in the input as
    // text.
    const bool negative = m_at < m_in.size() && m_in[m_at] == u'-';
    std::size_t digitsAt = m_at + (negative ? 1 : 0);
    if (digitsAt < m_in.size() && IsDigit(m_in[digitsAt])) {
      long value = 0;
      int digits = 0;
      while (digitsAt < m_in.size() && IsDigit(m_in[digitsAt])) {
        // Digits after the tenth are consumed but no longer change the value, so they do not show
        // up as text.
        if (digits++ < 10) value = value * 10 + (m_in[digitsAt] - u'0');
        ++digitsAt;
      }
      word.parameter = negative ? -value : value;
      m_at = digitsAt;
    }
    // Just one space belongs to the word; a second one is text.
    if (m_at < m_in.size() && m_in[m_at] == u' ') ++m_at;
    return word;
  }

  // Takes up to two hex digits: \'e9 gives 14 * 16 + 9 = 233, which is U+00E9. With no digit after
  // the quote nothing is emitted.
  void Hex() {
    int value = 0, digits = 0;
    for (; digits < 2; ++digits) {
      const int digit = m_at < m_in.size() ? HexValue(m_in[m_at]) : -1;
      if (digit < 0) break;
      value = value * 16 + digit;
      ++m_at;
    }
    if (digits == 0) return;
    Emit(FromWindows1252(static_cast<unsigned>(value)));
  }

  void Word(const ControlWord& word) {
    const std::u16string_view name = word.name;
    const long parameter = word.parameter.value_or(1);
    // A switch without a number turns its format on, and 0 turns it off: \b starts bold, \b0 ends
    // it.
    const bool on = !word.parameter || *word.parameter != 0;
    CharFormat& format = m_state.format;
    if (name == u"par") Emit(u'\r');
    else if (name == u"line") Emit(u'\v');
    else if (name == u"tab") Emit(u'\t');
    else if (name == u"u") Unicode(parameter);
    else if (name == u"uc") m_state.fallbackCount = static_cast<int>(std::clamp(parameter, 0L, 16L));
    else if (name == u"b") format.bold = on;
    else if (name == u"i") format.italic = on;
    else if (name == u"ul") format.underline = on;
    else if (name == u"ulnone") format.underline = false;
    else if (name == u"plain") format = m_base;
    else if (name == u"cf") SetColor(parameter, format.autoColor, format.color, m_base.autoColor, m_base.color);
    else if (name == u"cb" || name == u"highlight") SetColor(parameter, format.autoBack, format.back, m_base.autoBack, m_base.back);
    else if (name == u"colortbl") m_state.destination = Destination::ColorTable;
    else if (name == u"red") m_red = static_cast<int>(std::clamp(parameter, 0L, 255L));
    else if (name == u"green") m_green = static_cast<int>(std::clamp(parameter, 0L, 255L));
    else if (name == u"blue") m_blue = static_cast<int>(std::clamp(parameter, 0L, 255L));
    else if (name == u"fonttbl" || name == u"stylesheet" || name == u"info" || name == u"pict" || name == u"object")
      m_state.destination = Destination::Skipped;
  }

  // Falls back to the base colour for index 0 or below, for an index past the table and for an
  // automatic entry. With the table ";\red255\green0\blue0;" entry 0 is automatic and entry 1 is
  // red, so \cf1 gives red and \cf0 the base colour.
  void SetColor(long index, bool& isAuto, COLORREF& color, bool baseAuto, COLORREF baseColor) {
    if (index <= 0 || static_cast<std::size_t>(index) >= m_colors.size() || !m_colors[static_cast<std::size_t>(index)]) {
      isAuto = baseAuto;
      color = baseColor;
      return;
    }
    isAuto = false;
    color = *m_colors[static_cast<std::size_t>(index)];
  }

  void Unicode(long value) {
    Emit(static_cast<char16_t>(static_cast<std::uint16_t>(value < 0 ? value + 65536 : value)));
    SkipFallback(m_state.fallbackCount);
  }

  // The fallback characters after \uN: a \'hh, a control word or symbol, or a character each.
  void SkipFallback(int count) {
    for (; count > 0 && m_at < m_in.size(); --count) {
      const char16_t c = m_in[m_at];
      // A brace ends the fallback early; consuming it would unbalance the group stack.
      if (c == u'{' || c == u'}') return;
      ++m_at;
      if (c != u'\\' || m_at >= m_in.size()) continue;
      // The word is read only to get past it and has no effect on the formatting.
      if (IsLetter(m_in[m_at])) ReadWord();
      else if (m_in[m_at++] == u'\'') m_at = std::min(m_at + 2, m_in.size());
    }
  }

  void Emit(char16_t c) {
    switch (m_state.destination) {
      case Destination::Text: m_out.Append(std::u16string_view(&c, 1), m_state.format); break;
      case Destination::ColorTable:
        if (c == u';') EndColor();
        break;
      case Destination::Skipped: break;
    }
  }

  static BYTE Component(int value) { return static_cast<BYTE>(std::max(value, 0)); }

  // Ends one colour table entry; an entry without components is the automatic colour.
  void EndColor() {
    // -1 marks a component that was not given. If at least one was, the others count as 0.
    if (m_red < 0 && m_green < 0 && m_blue < 0) m_colors.push_back(std::nullopt);
    else m_colors.push_back(RGB(Component(m_red), Component(m_green), Component(m_blue)));
    m_red = m_green = m_blue = -1;
  }

  std::u16string_view m_in;
  std::size_t m_at = 0;
  CharFormat m_base;
  GroupState m_state;
  std::vector<GroupState> m_stack;
  std::vector<std::optional<COLORREF>> m_colors;
  int m_red = -1, m_green = -1, m_blue = -1;
  bool m_done = false;
  RichText m_out;
};

}  // namespace

bool IsRichText(std::u16string_view text) { return text.starts_with(u"{\\rtf"); }

RichText ReadRtf(std::u16string_view rtf, const CharFormat& base) { return Reader(rtf, base).Read(); }

// "a\r\nb" becomes "a\rb": the '\r' of a pair is passed over and the '\n' turned into the mark. A
// lone '\r' stays as it is.
RichText PlainText(std::u16string_view text, const CharFormat& format) {
  std::u16string converted;
  converted.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    converted += text[i] == u'\n' ? u'\r' : text[i];
  }
  RichText out;
  out.Append(converted, format);
  return out;
}

}  // namespace ombrix::controls::rich
