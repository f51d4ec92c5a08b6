/*
 * Decides whether a keyword from one sorted group stands at the text and ends at a delimiter, with
 * case folding chosen once per call.
 */
#include "format/source_highlighter_keywords.h"

namespace source_highlighter {
namespace {

template <bool kIgnoreCase>
bool Walk(const WCHAR* text, std::span<const std::u16string_view> group) {
  const auto fold = [](WCHAR c) { return kIgnoreCase ? FoldCase(c) : c; };
  for (std::u16string_view entry : group) {
    // The first character is not compared; the caller's group must already share it with the text.
    std::size_t i = 1;
    while (i < entry.size() && fold(text[i]) == fold(entry[i])) ++i;
    if (i == entry.size()) {
      if (IsRtfDelimiter(text[i])) return true;
    } else if (fold(text[i]) < fold(entry[i])) {
      return false;
    }
  }
  return false;
}

}  // namespace

bool MatchKeywordGroup(const WCHAR* text, std::span<const std::u16string_view> group, bool ignoreCase) {
  return ignoreCase ? Walk<true>(text, group) : Walk<false>(text, group);
}

}  // namespace source_highlighter
