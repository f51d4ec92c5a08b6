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
