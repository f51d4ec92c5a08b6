// Character tests and prefix comparisons the highlighter's state machines share. Texts are
// NUL-terminated, so a comparison with a literal stops at the end of the text by itself.
#pragma once

#include <array>
#include <string_view>

#include "platform/base/types.h"

namespace source_highlighter {

// The ASCII characters that end a word; the end of the text (NUL) ends one too.
inline constexpr std::array<bool, 128> kDelimiters = [] {
  std::array<bool, 128> table{};
  for (char c : std::string_view(" \t\r\n:;.,'\"\\=<>+-*/!|&?~(){}[]^")) table[static_cast<unsigned char>(c)] = true;
  table[0] = true;
  return table;
}();

inline bool IsRtfDelimiter(WCHAR c) { return c < kDelimiters.size() && kDelimiters[c]; }

// The characters a state writes as they are and that leave the state as it is, so that runs of
// them are copied without a look at each one's rules. Only code units from 1 to 255 qualify.
class PlainSet {
 public:
  // Every character from 1 to 255 but those listed.
  static constexpr PlainSet AllBut(std::u16string_view excluded) {
    PlainSet set;
    for (std::size_t c = 1; c < set.m_plain.size(); ++c) set.m_plain[c] = true;
    return set.Without(excluded);
  }
  // The characters that are not delimiters.
  static constexpr PlainSet WordCharacters() {
    PlainSet set = AllBut({});
    for (std::size_t c = 0; c < kDelimiters.size(); ++c) set.m_plain[c] = !kDelimiters[c];
    return set;
  }
  // The delimiters but those listed.
  static constexpr PlainSet DelimitersBut(std::u16string_view excluded) {
    PlainSet set;
    for (std::size_t c = 1; c < kDelimiters.size(); ++c) set.m_plain[c] = kDelimiters[c];
    return set.Without(excluded);
  }
  static constexpr PlainSet None() { return PlainSet(); }

  bool operator()(WCHAR c) const { return c < m_plain.size() && m_plain[c]; }

 private:
  constexpr PlainSet Without(std::u16string_view excluded) const {
    PlainSet set = *this;
    for (WCHAR c : excluded) set.m_plain[c] = false;
    return set;
  }

  std::array<bool, 256> m_plain{};
};

// A-Z equal to a-z, nothing else folded.
constexpr WCHAR FoldCase(WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c + (u'a' - u'A')) : c; }

inline bool StartsWith(const WCHAR* text, std::u16string_view prefix) {
  for (WCHAR p : prefix) {
    if (*text++ != p) return false;
  }
  return true;
}

inline bool StartsWithNoCase(const WCHAR* text, std::u16string_view prefix) {
  for (WCHAR p : prefix) {
    if (FoldCase(*text++) != FoldCase(p)) return false;
  }
  return true;
}

}  // namespace source_highlighter
