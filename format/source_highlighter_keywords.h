// The names the highlighter colours: five ordered tables and the lookup at a word's start.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "format/source_highlighter_text.h"
#include "platform/base/types.h"

namespace source_highlighter {

// Entries sorted ascending under the table's comparison (code units, or A-Z folded to a-z).
// For each ASCII first character the entries that begin with it, so that the walk through
// the table starts where the first entries not below the text begin.
class KeywordTable {
 public:
  constexpr KeywordTable(std::span<const std::u16string_view> entries, bool ignoreCase)
      : m_entries(entries), m_ignoreCase(ignoreCase) {
    for (std::size_t i = m_entries.size(); i-- > 0;) {
      const WCHAR first = Fold(m_entries[i][0]);
      m_groupBegin[first] = std::uint8_t(i);
      if (m_groupEnd[first] == 0) m_groupEnd[first] = std::uint8_t(i + 1);
    }
  }

  std::span<const std::u16string_view> Entries() const { return m_entries; }
  bool IgnoresCase() const { return m_ignoreCase; }
  constexpr WCHAR Fold(WCHAR c) const { return m_ignoreCase ? FoldCase(c) : c; }

  // The entries that begin with c (already folded); empty for a character no entry begins with.
  std::span<const std::u16string_view> Group(WCHAR folded) const {
    if (folded >= m_groupBegin.size()) return {};
    return m_entries.subspan(m_groupBegin[folded], std::size_t(m_groupEnd[folded] - m_groupBegin[folded]));
  }

 private:
  std::span<const std::u16string_view> m_entries;
  bool m_ignoreCase;
  std::array<std::uint8_t, 128> m_groupBegin{};
  std::array<std::uint8_t, 128> m_groupEnd{};
};

extern const KeywordTable JsKeywords;
extern const KeywordTable JsFunctions;
extern const KeywordTable JsObjects;
extern const KeywordTable VbsKeywords;
extern const KeywordTable VbsFunctions;

// Whether an entry of table stands at text and is followed by a delimiter. The walk stops at
// the first entry that sorts above the text; a shorter entry that only begins the word does
// not stop it ("parse" fails, "parseInt" matches).
inline bool MatchKeyword(const WCHAR* text, const KeywordTable& table) {
  for (std::u16string_view entry : table.Group(table.Fold(*text))) {
    std::size_t i = 1;
    while (i < entry.size() && table.Fold(text[i]) == table.Fold(entry[i])) ++i;
    if (i == entry.size()) {
      if (IsRtfDelimiter(text[i])) return true;
    } else if (table.Fold(text[i]) < table.Fold(entry[i])) {
      return false;
    }
  }
  return false;
}

}  // namespace source_highlighter
